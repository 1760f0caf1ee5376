#include "plaintextlayout.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

namespace {

// A document's default margin around its root frame.
constexpr qreal Margin = 4;
// Its default tab stop distance.
constexpr qreal TabStop = 80;

// A paragraph's direction as a document finds it: that of its first strong
// character, left to right when it has none.
Qt::LayoutDirection directionOf(const QString &text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        uint ucs4 = text.at(i).unicode();
        if (QChar::isHighSurrogate(ucs4) && i + 1 < to && text.at(i + 1).isLowSurrogate())
            ucs4 = QChar::surrogateToUcs4(ushort(ucs4), text.at(++i).unicode());
        switch (QChar::direction(ucs4)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

} // namespace

PlainTextLayout::PlainTextLayout() = default;
PlainTextLayout::~PlainTextLayout() = default;
PlainTextLayout::PlainTextLayout(PlainTextLayout &&) noexcept = default;
PlainTextLayout &PlainTextLayout::operator=(PlainTextLayout &&) noexcept = default;

bool PlainTextLayout::handles(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
        case u'\t':
        case 0x00a0: // no-break space
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
        case 0xfdd0: // frame start
        case 0xfdd1: // frame end
        case 0xfffc: // object replacement
            return false;
        default:
            break;
        }
    }
    return true;
}

void PlainTextLayout::clear()
{
    m_lines.clear();
    m_rect = QRectF();
}

void PlainTextLayout::setText(const QString &text, const QFont &font, int alignment)
{
    clear();
    // At text width -1 a document's root frame is 2 margins narrower than
    // nothing: every line is set to that width, found too wide, set to it
    // again and then to its natural width, the steps taken here alike.
    constexpr qreal NoRoom = -2 * Margin;
    qreal y = Margin;
    qreal width = 0;
    int start = 0;
    for (;;) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        auto layout = std::make_unique<QTextLayout>(text.mid(start, end - start), font);
        // Keeps the shaped glyphs: each text is drawn after it is laid out
        // (into its cached picture), which would otherwise shape it again.
        layout->setCacheEnabled(true);
        const Qt::LayoutDirection direction = directionOf(text, start, end);
        QTextOption option;
        option.setTabStopDistance(TabStop);
        option.setTextDirection(direction);
        option.setAlignment(QStyle::visualAlignment(direction, Qt::Alignment(alignment)));
        option.setWrapMode(QTextOption::ManualWrap);
        layout->setTextOption(option);
        layout->setPosition(QPointF(Margin, y));
        const qreal top = y;
        qreal bottom = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(NoRoom);
            if (line.naturalTextWidth() > NoRoom) {
                line.setLineWidth(NoRoom);
                line.setLineWidth(qMax(line.naturalTextWidth(), NoRoom));
            }
            line.setPosition(QPointF(0, y - top));
            bottom = y + line.height();
            y += qCeil(line.ascent() + line.descent() + line.leading());
            width = qMax(width, line.x() + line.naturalTextWidth());
        }
        layout->endLayout();
        y = qMax(y, bottom);
        m_lines.push_back(std::move(layout));
        if (end == text.size())
            break;
        start = end + 1;
    }
    m_rect = QRectF(0, 0, width + 2 * Margin, y + Margin);
}

void PlainTextLayout::draw(QPainter *painter, const QColor &color, const QRectF &exposed) const
{
    painter->save();
    if (exposed.isValid())
        painter->setClipRect(exposed, Qt::IntersectClip);
    painter->setPen(color);
    for (const auto &line : m_lines)
        line->draw(painter, QPointF());
    painter->restore();
}
