#pragma once

#include "widgets/kit/griddelegate.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>

// The grid delegate of the alarm lists, measuring each text once. A list fits its columns
// to the rows in sight after every change of the table; its cells hold texts and a
// background and nothing that sizes a cell otherwise, so a cell's size follows from the
// view's font and its text alone.
class AlarmListDelegate : public GridDelegate
{
public:
    using GridDelegate::GridDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Enough for the texts a list shows at a time many times over; beyond it the sizes are
    // measured afresh.
    static constexpr int MostTexts = 8192;
    mutable QHash<QString, QSize> m_sizes;
    mutable QFont m_font;
};
