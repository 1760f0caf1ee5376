#include "textitem.h"

#include "pages/items/stalelook.h"

#include "pagetextresources.h"
#include "tagtext.h"

#include "core/comm.h"
#include "pages/scadascene.h"
#include "pages/sharedicon.h"
#include "widgets/kit/nestedloop.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <cstring>

TextItem::TextItem(TextItemLoadData_t *data, ScadaScene *scene, FirstText first)
    : QGraphicsTextItem()
    , RootItem(data->rootData)
    , m_data(data)
    , m_scene(scene)
{
    initPageTextResources();
    setParent(scene);
    // The base class asks for the exposed part of every text it paints, which
    // the scene works out over each rectangle the view repaints: a pass that
    // changes many texts leaves a region of as many rectangles, and the cost
    // grows with texts times rectangles. A text is small; it is drawn whole.
    setFlag(ItemUsesExtendedStyleOption, false);

    m_font = QApplication::font();
    m_font.setStyleHint(QFont::Decorative);
    if (m_data->TextPixelSize == 0)
        m_font.setPixelSize(DefaultPixelSize);
    else if (m_data->TextPixelSize > 0)
        m_font.setPixelSize(m_data->TextPixelSize);
    m_font.setWeight(m_data->IsBold ? 75 : 50);
    m_font.setItalic(m_data->IsItalic);
    m_font.setUnderline(m_data->IsUnderlined);
    m_font.setFamily(m_data->Family);

    m_textColor = QColor(m_data->TextColor);
    if (!m_textColor.isValid())
        m_textColor = QColor(Qt::black);
    m_data->TextColor = m_textColor.name();

    // A text the document would give back changed is taken from it, so the
    // template is what the document holds, as when it is typed in.
    const QString &stored = m_data->ItemText;
    if (!PlainTextLayout::handles(stored)) {
        makeDocument();
        document()->setPlainText(stored);
        m_template = noteText();
    } else {
        // The document gives back an empty, not a null text.
        m_template = stored.isNull() ? QString::fromLatin1("") : stored;
        if (first == FirstText::Expanded) {
            tagsUnchanged(); // takes the tags' present state, as a first refresh does
            show(m_expander.expand(m_template));
        } else {
            show(m_template);
        }
    }

    m_showsTagValues = m_template.contains(QLatin1String("${")) || m_template.contains(QLatin1String("#{"));
    m_background = QBrush(QColor(m_data->BgColor));

    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::ItemCoordinateCache);

    setZValue(scadaItemZVal());
    setTransformOriginPoint(0, 0);
    setRotation(quarterTurnsToDegrees(scadaItemRotation()));
}

void TextItem::makeDocument()
{
    if (m_documentMade)
        return;
    // The document's size is the laid-out one; the scene learns of the change
    // of who reports it.
    prepareGeometryChange();
    m_documentMade = true;
    QTextDocument *doc = QGraphicsTextItem::document();
    // A document without a page size is not laid out: none of the settings
    // below lays it out on its own, the text width at the end does so once.
    doc->setPageSize(QSizeF(0, 0));
    doc->setDefaultFont(m_font);
    QGraphicsTextItem::setDefaultTextColor(m_textColor);
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(Qt::Alignment(m_data->Alignment));
    doc->setDefaultTextOption(option);
    doc->setPlainText(m_shown);
    // The natural width, lines broken only at line breaks. Sizing the text to
    // an ideal width first would be undone by this at once, and costs several
    // layouts of the text per item.
    setTextWidth(-1);
    setTextInteractionFlags(Qt::NoTextInteraction);
    connect(doc, &QTextDocument::contentsChanged, this, &TextItem::noteTextChanged);
    connect(doc, &QTextDocument::contentsChanged, this, &TextItem::textChanged);
    m_layout.clear();
    m_shown.clear();
    update();
}

QTextDocument *TextItem::document() const
{
    const_cast<TextItem *>(this)->makeDocument();
    return QGraphicsTextItem::document();
}

QColor TextItem::defaultTextColor() const
{
    return m_documentMade ? QGraphicsTextItem::defaultTextColor() : m_textColor;
}

QFont TextItem::font() const
{
    return m_documentMade ? QGraphicsTextItem::font() : m_font;
}

QList<QAction *> TextItem::editorActions()
{
    if (!m_boldAction) {
        m_boldAction = new QAction(tr("Bold"), this);
        m_boldAction->setCheckable(true);
        m_boldAction->setChecked(m_data->IsBold);
        connect(m_boldAction, &QAction::triggered, this, &TextItem::on_boldActionTriggered);
        m_largerAction =
            new QAction(sharedIcon(QStringLiteral(":/images/font-size-more.png")), tr("Larger"), this);
        connect(m_largerAction, &QAction::triggered, this, &TextItem::on_actionIncreaseSize);
        m_smallerAction =
            new QAction(sharedIcon(QStringLiteral(":/images/font-size-less.png")), tr("Smaller"), this);
        connect(m_smallerAction, &QAction::triggered, this, &TextItem::on_actionDecreaseSize);
        m_paperAction = new QAction(tr("Draw Paper"), this);
        m_paperAction->setCheckable(true);
        m_paperAction->setChecked(m_data->DrawPaper);
        connect(m_paperAction, &QAction::triggered, this, &TextItem::on_actionDrawPaperTriggered);
    }
    return {m_boldAction, m_largerAction, m_smallerAction, m_paperAction};
}

bool TextItem::show(const QString &text)
{
    if (!m_documentMade && PlainTextLayout::handles(text)) {
        if (!m_layout.isEmpty() && text == m_shown)
            return false;
        PlainTextLayout next;
        next.setText(text, m_font, m_data->Alignment);
        if (next.boundingRect() != m_layout.boundingRect())
            prepareGeometryChange();
        m_layout = std::move(next);
        m_shown = text;
        update();
        emit noteTextChanged(); // as the document's change would
        return true;
    }
    // Setting the text lays the document out anew: skipped while it stays what is shown.
    QTextDocument *doc = document();
    if (text == doc->toPlainText())
        return false;
    doc->setPlainText(text);
    update();
    return true;
}

TextItem::~TextItem()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

qreal TextItem::quarterTurnsToDegrees(int quarterTurns)
{
    // Reduced first so a huge stored count cannot overflow the product.
    qint64 degrees = (qint64(quarterTurns) % 4) * 90;
    while (degrees <= -360)
        degrees += 360;
    while (degrees >= 360)
        degrees -= 360;
    return qreal(degrees);
}

bool TextItem::tagsUnchanged()
{
    Comm *comm = Comm::instance();
    // An equal template is shared with the watched one, so that a pass tells
    // them the same without comparing their characters.
    if (m_expanded && !m_watchedTemplate.isSharedWith(m_template) && m_watchedTemplate == m_template)
        m_watchedTemplate = m_template;
    if (!m_expanded || !m_watchedTemplate.isSharedWith(m_template)) {
        m_watchedTemplate = m_template;
        m_watchedIds = TagText::tagIdsOf(m_template).toVector();
        m_watchedStates.fill(pEtiketItem_t{}, m_watchedIds.size());
        m_changesByItself = TagText::changesByItself(m_template);
        m_expanded = true;
        for (int i = 0; i < m_watchedIds.size(); ++i) {
            if (const pEtiketItem_t *slot =
                    comm->bus_get_etiket(static_cast<unsigned long>(m_watchedIds.at(i))))
                m_watchedStates[i] = *slot;
        }
        return false;
    }
    // The value text follows the type word, the status and the raw value;
    // the update time alone changes nothing shown. Reading the slot keeps
    // the tag polled, as reading its value does.
    bool same = true;
    for (int i = 0; i < m_watchedIds.size(); ++i) {
        const pEtiketItem_t *slot = comm->bus_get_etiket(static_cast<unsigned long>(m_watchedIds.at(i)));
        if (!slot)
            continue;
        pEtiketItem_t &seen = m_watchedStates[i];
        if (slot->typeCode != seen.typeCode || slot->status != seen.status ||
            std::memcmp(slot->rawValue, seen.rawValue, sizeof seen.rawValue) != 0) {
            same = false;
            seen = *slot;
        }
    }
    return same;
}

bool TextItem::object_update()
{
    // Nothing to expand while no tag the text reads changed (tagsUnchanged()
    // also keeps them polled); a random draw is new on every pass, and so is
    // a text still waiting for the expression worker.
    if (tagsUnchanged() && !m_changesByItself && !m_expander.waitsForWorker())
        return false;
    // The record keeps the template: the page's items are built from it
    // again on every visit, and an expanded text there would freeze.
    return show(m_expander.expand(m_template));
}

QString TextItem::noteText() const
{
    return m_documentMade ? QGraphicsTextItem::document()->toPlainText() : m_shown;
}

void TextItem::setNoteText(const QString &text)
{
    document()->setPlainText(text);
}

void TextItem::setNoteFont(const QFont &font)
{
    m_font = font;
    document()->setDefaultFont(font);
    m_data->TextPixelSize = font.pixelSize();
    m_data->Family = font.family();
    m_data->IsBold = font.bold();
    m_data->IsItalic = font.italic();
    m_data->IsUnderlined = font.underline();
    adjustSize();
    emit noteRectChanged();
}

void TextItem::setNoteTextColor(const QColor &color)
{
    m_textColor = color;
    if (m_documentMade)
        QGraphicsTextItem::setDefaultTextColor(color);
    else
        update();
    m_data->TextColor = color.name();
}

void TextItem::setBackgroundBrush(const QBrush &brush)
{
    m_background = brush;
    m_data->BgColor = brush.color().name();
    update();
}

void TextItem::setDrawPaper(bool on)
{
    m_data->DrawPaper = on;
    update();
}

void TextItem::updatePosData()
{
    setScadaItemX(int(pos().x()));
    setScadaItemY(int(pos().y()));
}

void TextItem::confirmAndDeleteSelf()
{
    if (NestedLoop::message(this, QMessageBox::Question, nullptr, tr("Delete Note Confirmation"),
                            tr("Are you sure you want to delete this note?"),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        emit deleteMe(this);
}

bool TextItem::eventFilter(QObject *watched, QEvent *event)
{
    // A press aimed elsewhere ends the scene's text editing.
    if (event->type() == QEvent::MouseButtonPress && m_scene)
        m_scene->setTextEditingState(false);
    return QGraphicsTextItem::eventFilter(watched, event);
}

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (m_data->DrawPaper && m_background.style() != Qt::NoBrush) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_background);
        painter->drawRect(boundingRect());
    }
    if (!m_documentMade)
        m_layout.draw(painter, m_textColor, option->exposedRect);
    // The document, once there is one, and the selection's outline.
    QGraphicsTextItem::paint(painter, option, widget);
    // Only a text built from tag values goes stale.
    if (StaleLook::active() && showsTagValues())
        StaleLook::paintOver(painter, boundingRect());
}

bool TextItem::showsTagValues() const
{
    return m_showsTagValues;
}

QRectF TextItem::boundingRect() const
{
    return m_documentMade ? QGraphicsTextItem::boundingRect() : m_layout.boundingRect();
}

QPainterPath TextItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

bool TextItem::contains(const QPointF &point) const
{
    return boundingRect().contains(point);
}

void TextItem::on_actionIncreaseSize()
{
    on_actionFontSize(noteFont().pixelSize() + 1);
}

void TextItem::on_actionDecreaseSize()
{
    on_actionFontSize(qMax(1, noteFont().pixelSize() - 1));
}

void TextItem::on_actionFontSize(int pixelSize)
{
    if (pixelSize <= 0)
        return;
    QFont font = noteFont();
    font.setPixelSize(pixelSize);
    setNoteFont(font);
}

void TextItem::on_boldActionTriggered(bool on)
{
    QFont font = noteFont();
    font.setWeight(on ? 75 : 50);
    setNoteFont(font);
}

void TextItem::on_actionDrawPaperTriggered(bool on)
{
    setDrawPaper(on);
}

void TextItem::textChanged()
{
    // Only an edit by hand changes the template; refreshes never do.
    if (textInteractionFlags() != Qt::NoTextInteraction)
        m_data->ItemText = document()->toPlainText();
}

void TextItem::SetTextInteraction(bool on, bool selectAll)
{
    if (on) {
        makeDocument();
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setFocus(Qt::MouseFocusReason);
        if (selectAll) {
            QTextCursor cursor = textCursor();
            cursor.select(QTextCursor::Document);
            setTextCursor(cursor);
        }
        if (m_scene)
            m_scene->setTextEditingState(true);
        if (qApp)
            qApp->installEventFilter(this);
    } else {
        if (m_documentMade) {
            setTextInteractionFlags(Qt::NoTextInteraction);
            QTextCursor cursor = textCursor();
            cursor.clearSelection();
            setTextCursor(cursor);
        }
        clearFocus();
        if (qApp)
            qApp->removeEventFilter(this);
        emit noteTextEdited();
    }
}

void TextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Without a document the text takes no input: the plain item's handling,
    // which the text item's own comes to in that case too.
    if (m_documentMade)
        QGraphicsTextItem::mousePressEvent(event);
    else
        QGraphicsItem::mousePressEvent(event);
}

void TextItem::mouseMoveEvent(QGraphicsSceneMouseEvent *) {}

void TextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *) {}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *) {}

void TextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

void TextItem::keyPressEvent(QKeyEvent *event)
{
    QGraphicsTextItem::keyPressEvent(event);
}

void TextItem::hoverEnterEvent(QGraphicsSceneHoverEvent *) {}

void TextItem::hoverMoveEvent(QGraphicsSceneHoverEvent *) {}

void TextItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *) {}

QVariant TextItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        qDebug("itemChange '%s', selected=%s", qPrintable(noteText().left(20)),
               value.toBool() ? "true" : "false");
        if (!value.toBool() && textInteractionFlags() != Qt::NoTextInteraction)
            SetTextInteraction(false);
    } else if (change == ItemZValueHasChanged && scene()) {
        setScadaItemZVal(int(value.toReal()));
    }
    return QGraphicsTextItem::itemChange(change, value);
}
