#pragma once

#include "projectfiles/scafiledata.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QTimer>
#include <QTransform>
#include <QWidget>

// The scrolling text line along the bottom of a page's view: the page's
// entries, some with live tag values, move from right to left with faded ends.
class ScrollText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator)
public:
    static constexpr int ScrollIntervalMs = 50;
    static constexpr int DataIntervalMs = 3000;
    static constexpr int FadeWidth = 64;
    static constexpr int StartPosition = -64;
    static constexpr int StepPixels = 2;

    explicit ScrollText(QWidget *parent = nullptr);
    ~ScrollText() override;

    void setScrollingTextList(const QList<ScrollingText> &entries);
    // The joined text of the entries with their current tag values.
    static QString buildText(const QList<ScrollingText> &entries);

    int scrollPosition() const { return m_scrollPos; }
    QSize period() const { return m_period; }
    int leftMargin() const { return m_leftMargin; }
    QString staticText() const { return m_staticText.text(); }
    const QImage &fadeMask() const { return m_alphaChannel; }
    QTimer *scrollTimer() { return &m_scrollTimer; }
    QTimer *dataTimer() { return &m_dataTimer; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateWidgetGeometry();
    void updateData();
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString separator() const { return m_separator; }
    void setSeparator(const QString &separator);
    virtual void timer_timeout();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The strip scrolls only while it is on screen: a step of a hidden strip would wake
    // the event loop 20 times a second for nothing to see.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What lies beneath the strip and decides the backdrop: a page view's
    // background and scale, with no page item under the strip.
    struct BackdropKey
    {
        QRect geometry;
        QSize parentSize;
        QTransform transform;
        QPoint scroll;
        QRectF sceneRect;
        QBrush background;
        qint64 pictureKey = 0;
        bool operator==(const BackdropKey &other) const;
    };

    // A glyph may reach a little left of the place it is drawn at: a tile
    // begins this far before its copy of the text, whose separator leaves
    // room at its end.
    static constexpr int TileLead = 8;
    static QColor bandColour() { return QColor(10, 10, 255, 200); }

    void restartScrolling();
    // True while the page view beneath is being built: its busy indicator shown, or its paint held.
    bool underPageBeingBuilt() const;
    void makeFadeMask();
    // One period of the band with one copy of the text.
    const QImage &textTile(int step);
    void watchParent(QWidget *parent);
    // The page beneath the strip, as its parent and the widgets below the
    // strip draw it there.
    const QImage &backdrop();
    bool backdropKey(BackdropKey *key) const;
    void renderBackdrop();

    QString m_text;
    QString m_separator;
    QStaticText m_staticText;
    QSize m_period;
    int m_leftMargin = 0;
    int m_scrollPos = StartPosition;
    QImage m_alphaChannel;
    QImage m_buffer;
    QImage m_tile;
    QString m_tileKey;
    QImage m_backdrop;
    BackdropKey m_backdropKey;
    bool m_backdropKept = false;
    QTimer m_scrollTimer;
    QTimer m_dataTimer;
    QList<ScrollingText> m_entries;
    QPointer<QWidget> m_parent;
};
