/*
 * Reads each column's header text and kind into lists when the models are set, then lets data()
 * choose the form of a cell by the kind of its column. Plain cells go straight through, the others
 * are turned into names or a local time for display. setModels marks all columns plain, so data()
 * returns what the source gives.
 */
#include "reportproxymodel.h"

#include "QorvexApi/message/servertime.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QDateTime>

ReportProxyModel::ReportProxyModel()
    : m_dateFormat(QStringLiteral("yyyy.MM.dd hh:mm:ss "))
{}

void ReportProxyModel::setModels(TagChannelItemModel *tagModel, QAbstractItemModel *source)
{
    m_tagModel = tagModel;
    m_headerNames.clear();
    m_columnKinds.clear();
    if (source) {
        for (int c = 0; c < source->columnCount(); ++c) {
            m_headerNames.append(source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            m_columnKinds.append(ColumnPlain);
        }
    }
    // The lists are filled first because setting the source resets the proxy, and views may then
    // ask data(), which reads m_columnKinds.
    setSourceModel(source);
}

QVariant ReportProxyModel::data(const QModelIndex &index, int role) const
{
    // A column outside the list, such as -1 of an invalid index, counts as plain.
    const ColumnItemType kind = m_columnKinds.value(index.column(), ColumnPlain);
    if (kind == ColumnPlain || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    const QVariant value = QIdentityProxyModel::data(index, Qt::DisplayRole);
    switch (kind) {
    case ColumnTagId:
        return m_tagModel ? m_tagModel->getTagNameWithID(value.toInt()) : value;
    case ColumnAlarmId:
        return m_tagModel ? m_tagModel->getAlarmNameWithId(value.toInt()) : value;
    case ColumnTimeMs: {
        // -1 is no time and shows as sent; so does a count no calendar
        // reaches. Times before 1970 are times.
        const qint64 ms = value.toLongLong();
        if (ms == vorn::ruvo::msg::NoTimeMs || !vorn::ruvo::msg::isSpanMs(ms))
            return value;
        return QDateTime::fromMSecsSinceEpoch(ms).toString(m_dateFormat);
    }
    default:
        return value;
    }
}
