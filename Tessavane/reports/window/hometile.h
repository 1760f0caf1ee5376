#pragma once

#include <QToolButton>

// A home tile: at least 190 x 150, and never narrower than its text, so a
// longer translation widens the tile (and the page scrolls) instead of being
// cut to "Etike...tları". A fixed least size would hide the text's need from
// the layout.
class HomeTile : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // Qt's hint adds a blank's width on either side of the text; the least
    // width is the text with the tile's padding and border alone.
    QSize minimumSizeHint() const override
    {
        const QSize text =
            QToolButton::sizeHint() - QSize(2 * fontMetrics().horizontalAdvance(QLatin1Char(' ')), 0);
        return text.expandedTo(QSize(190, 150));
    }
    QSize sizeHint() const override { return QToolButton::sizeHint().expandedTo(QSize(190, 150)); }
};
