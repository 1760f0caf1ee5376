#include "labelline.h"

#include "pages/texts/plaintextlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Wider than any label: the line is never wrapped.
constexpr qreal Unbounded = 1e6;

// A frame, table or cell that draws no border and no background.
bool drawsNothing(const QTextFrameFormat &format)
{
    return (format.border() <= 0 || format.borderStyle() == QTextFrameFormat::BorderStyle_None) &&
           format.background().style() == Qt::NoBrush;
}

bool drawsNothing(const QTextTableCellFormat &format)
{
    return format.background().style() == Qt::NoBrush && format.topBorder() <= 0 &&
           format.bottomBorder() <= 0 && format.leftBorder() <= 0 && format.rightBorder() <= 0;
}

// Characters drawn in their font and colour alone: no lines, marks, outline,
// background, raised or lowered text, link or object.
bool plainLook(const QTextCharFormat &format)
{
    const Qt::BrushStyle foreground = format.foreground().style();
    return !format.fontUnderline() && format.underlineStyle() == QTextCharFormat::NoUnderline &&
           !format.fontOverline() && !format.fontStrikeOut() && format.background().style() == Qt::NoBrush &&
           format.verticalAlignment() == QTextCharFormat::AlignNormal && !format.isAnchor() &&
           format.textOutline().style() == Qt::NoPen && format.objectType() == QTextFormat::NoObject &&
           (foreground == Qt::NoBrush || foreground == Qt::SolidPattern);
}

// A line whose place in its block does not follow its text: left aligned, and
// no fixed or least line height, which sets the baseline by the text's glyphs
// (another font's for characters the label's font lacks).
bool steadyLine(const QTextBlock &block)
{
    const int height = block.blockFormat().lineHeightType();
    return height == QTextBlockFormat::SingleHeight || height == QTextBlockFormat::ProportionalHeight;
}

bool leftAligned(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    return horizontal == 0 || horizontal == Qt::AlignLeft ||
           horizontal == (Qt::AlignLeft | Qt::AlignAbsolute);
}

bool leftAligned(const QTextBlock &block)
{
    return block.textDirection() == Qt::LeftToRight && leftAligned(block.blockFormat().alignment());
}

// The one block of a 1 x 1 table, the root frame's only child, when nothing
// else in the document draws; an invalid block otherwise.
QTextBlock onlyCellBlock(const QTextDocument &document)
{
    const QTextFrame *root = document.rootFrame();
    const QList<QTextFrame *> frames = root->childFrames();
    auto *table = frames.size() == 1 ? qobject_cast<QTextTable *>(frames.first()) : nullptr;
    // A floating, centred or right-aligned table is placed by its width,
    // which follows the text.
    if (!drawsNothing(root->frameFormat()) || !table || table->rows() != 1 || table->columns() != 1 ||
        !drawsNothing(table->format()) || table->format().position() != QTextFrameFormat::InFlow ||
        !leftAligned(table->format().alignment()))
        return QTextBlock();
    const QTextTableCell cell = table->cellAt(0, 0);
    if (!drawsNothing(cell.format().toTableCellFormat()))
        return QTextBlock();
    QTextBlock found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().background().style() != Qt::NoBrush)
            return QTextBlock();
        if (block.position() >= cell.firstPosition() && block.position() <= cell.lastPosition()) {
            if (found.isValid())
                return QTextBlock();
            found = block;
        } else if (block.length() > 1) {
            return QTextBlock();
        }
    }
    return found;
}

} // namespace

bool LabelLine::readsAsItsHtml(const QString &text)
{
    // Markup, entities and runs of white space read differently as HTML.
    return !text.isEmpty() && text == text.simplified() && !text.contains(QLatin1Char('<')) &&
           !text.contains(QLatin1Char('&'));
}

bool LabelLine::fits(const QString &text)
{
    return readsAsItsHtml(text) && !text.isRightToLeft() && PlainTextLayout::handles(text);
}

bool LabelLine::takeFrom(QTextDocument &document, const QRectF &covered)
{
    m_taken = false;
    const QTextBlock block = onlyCellBlock(document);
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() != 1 || !leftAligned(block) ||
        !steadyLine(block))
        return false;
    QTextCharFormat format;
    bool first = true;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        if (first)
            format = fragment.charFormat();
        else if (fragment.charFormat() != format)
            return false;
        first = false;
    }
    if (first || !plainLook(format))
        return false;
    const QTextLine line = block.layout()->lineAt(0);
    // Where the document places the block; the line lies at its own offset
    // from there (an indent, a fixed line height).
    m_blockPos = document.documentLayout()->blockBoundingRect(block).topLeft();
    m_linePos = line.position();
    m_leadingIncluded = line.leadingIncluded();
    m_foreground = format.foreground();
    m_takenBounds = covered;
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    m_layout.setFont(format.font().resolve(document.defaultFont()));
    // Keeps the shaped glyphs for the draw that follows each new text.
    m_layout.setCacheEnabled(true);
    m_layout.setText(block.text());
    layOut();
    m_takenWidth = m_layout.lineAt(0).naturalTextWidth();
    m_taken = true;
    return true;
}

void LabelLine::setText(const QString &text)
{
    m_layout.setText(text);
    layOut();
}

void LabelLine::layOut()
{
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(m_leadingIncluded);
        line.setLineWidth(Unbounded);
        line.setPosition(m_linePos);
    }
    m_layout.endLayout();
}

QRectF LabelLine::bounds() const
{
    if (!m_taken || m_layout.lineCount() == 0)
        return m_takenBounds;
    const QTextLine line = m_layout.lineAt(0);
    // The document's table grows and shrinks with its text, its right edge
    // keeping its distance from the text's end.
    QRectF covered = m_takenBounds;
    covered.setRight(covered.right() + line.naturalTextWidth() - m_takenWidth);
    // Glyphs may reach a little past their advance (slanted or smoothed
    // edges); the document's table leaves room for that too.
    const QRectF text(m_blockPos + m_linePos, QSizeF(line.naturalTextWidth(), line.height()));
    return covered | text.adjusted(-2, -2, 2, 2);
}

void LabelLine::draw(QPainter *painter) const
{
    if (!m_taken)
        return;
    const QPen pen = painter->pen();
    // Text without a colour of its own takes the text colour of the palette
    // the document's drawing starts from: the application's.
    if (m_foreground.style() != Qt::NoBrush)
        painter->setPen(QPen(m_foreground, 0));
    else
        painter->setPen(QPalette().color(QPalette::Text));
    m_layout.draw(painter, m_blockPos);
    painter->setPen(pen);
}
