#pragma once

#include <QWidget>

// Base of the translucent overlays: keeps itself above the parent's other children and
// follows the parent's size.
class OverlayWidget : public QWidget
{
public:
    explicit OverlayWidget(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    bool event(QEvent *event) override;

    // Called when the parent is resized; the default covers the whole parent.
    virtual void parentResized(const QSize &size);
    // Paints the grey band with a centred caption across the overlay's top 50 pixels.
    void paintBand(const QString &text, int pointSize, const QColor &textColor);
    // The same across the given rectangle, the caption kept the margin from
    // its sides and wrapped at word ends.
    void paintBand(const QString &text, int pointSize, const QColor &textColor, const QRect &band,
                   int margin);

public:
    // The font of a band's caption.
    static QFont bandFont(int pointSize);

private:
    void attachToParent();
};
