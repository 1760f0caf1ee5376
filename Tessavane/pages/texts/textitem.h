#pragma once

#include "pages/items/rootitem.h"
#include "pages/texts/plaintextlayout.h"
#include "pages/texts/tagtext.h"
#include "projectfiles/scafiledata.h"

#include <QBrush>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QVector>

#include "QorvexApi/user/petiketitem.h"

class QAction;
class ScadaScene;

// A free text on the page whose template, with tag placeholders and
// expressions, is expanded anew on every engine tick.
//
// A text that is only shown costs what a shown text costs: it is laid out and
// drawn from its plain text alone, with the pixels and size its document
// would give. The text control with its document is made when something needs
// it (editing, the editor's setters, a caller of document()), and the
// editor's actions when editorActions() is first asked for; from then on the
// document shows the text.
class TextItem : public QGraphicsTextItem, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = QGraphicsItem::UserType + 6
    };
    static constexpr int DefaultPixelSize = 14;

    // What the document holds once built: the template, or (for the page
    // engine, whose first pass follows before anything is painted) the
    // template expanded at once, which spares laying out the template only
    // to replace it.
    enum class FirstText
    {
        Template,
        Expanded
    };

    TextItem(TextItemLoadData_t *data, ScadaScene *scene, FirstText first = FirstText::Template);
    ~TextItem() override;

    // One refresh: the template expanded and shown. True when the shown
    // text changed, so that the item is painted anew.
    bool object_update();
    QString noteText() const;
    QString templateText() const { return m_template; }
    // Whether the template reads tags or computes expressions.
    bool showsTagValues() const;
    // The text's document, made with the text control on the first call and
    // given the text. (These hide the base class's: called through a
    // QGraphicsTextItem pointer, it would make an empty document.)
    QTextDocument *document() const;
    bool hasDocument() const { return m_documentMade; }
    // What the base class answers from the document, without making one.
    QColor defaultTextColor() const;
    QFont font() const;
    QString toPlainText() const { return noteText(); }
    // Bold, Larger, Smaller and Draw Paper, made on the first call.
    QList<QAction *> editorActions();
    TextItemLoadData_t *loadData() const { return m_data; }
    const TagTextExpander &expander() const { return m_expander; }

    // Editor-side setters and getters.
    void setNoteText(const QString &text);
    QFont noteFont() const { return font(); }
    void setNoteFont(const QFont &font);
    QColor noteTextColor() const { return defaultTextColor(); }
    void setNoteTextColor(const QColor &color);
    QBrush backgroundBrush() const { return m_background; }
    void setBackgroundBrush(const QBrush &brush);
    bool drawPaper() const { return m_data->DrawPaper; }
    void setDrawPaper(bool on);
    void updatePosData();
    void confirmAndDeleteSelf();

    // Rot as stored counts quarter turns; the angle kept inside (-360, 360).
    static qreal quarterTurnsToDegrees(int quarterTurns);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;

signals:
    void noteTextChanged();
    void noteRectChanged();
    void noteTextEdited();
    void deleteMe(QGraphicsItem *item);

public slots:
    void on_actionIncreaseSize();
    void on_actionDecreaseSize();
    void on_actionFontSize(int pixelSize);
    void on_boldActionTriggered(bool on);
    void on_actionDrawPaperTriggered(bool on);
    void textChanged();
    void SetTextInteraction(bool on, bool selectAll = false);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    TextItemLoadData_t *m_data;
    ScadaScene *m_scene;
    // Whether the tags the template reads are as at the last expansion;
    // takes their present state for the next call.
    bool tagsUnchanged();
    // Shows the text: laid out on its own while it has no document and the
    // document would show it alike, else in the document. False when it
    // was shown already.
    bool show(const QString &text);
    void makeDocument();

    QString m_template;
    TagTextExpander m_expander; // this text's expressions and their variables
    // The tags the template reads and what their slots held when it was last
    // expanded: a pass in which none changed expands nothing.
    QString m_watchedTemplate;
    QVector<int> m_watchedIds;
    QVector<pEtiketItem_t> m_watchedStates;
    bool m_expanded = false;
    bool m_changesByItself = false; // expanded on every pass, values changed or not
    bool m_showsTagValues = false;
    QBrush m_background;
    QFont m_font;
    QColor m_textColor;
    // The shown text and its layout while the item has no document.
    QString m_shown;
    PlainTextLayout m_layout;
    bool m_documentMade = false;
    QAction *m_boldAction = nullptr;
    QAction *m_largerAction = nullptr;
    QAction *m_smallerAction = nullptr;
    QAction *m_paperAction = nullptr;
};
