/*
 * Looks cell sizes up by text, measuring through the base delegate on a miss.
 */
#include "alarmlistdelegate.h"

QSize AlarmListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Sizes fit one font; at 8192 entries even a held text is measured again.
    if (option.font != m_font || m_sizes.size() >= MostTexts) {
        m_sizes.clear();
        m_font = option.font;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto found = m_sizes.constFind(text);
    if (found != m_sizes.constEnd())
        return found.value();
    const QSize size = GridDelegate::sizeHint(option, index);
    m_sizes.insert(text, size);
    return size;
}
