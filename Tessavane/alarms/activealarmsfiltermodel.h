#pragma once

#include <QIdentityProxyModel>

class QAbstractItemModel;
class TagChannelItemModel;

// Shows an active-alarm table that keeps raw values (the state number in
// column 0, the event time in ms since 1970 in column 11) with the texts and
// colours of the live table.
class ActiveAlarmsFilterModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit ActiveAlarmsFilterModel(QObject *parent = nullptr);

    void setModels(TagChannelItemModel *tagDatabase, QAbstractItemModel *table);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    TagChannelItemModel *m_tagDatabase = nullptr; // kept, not used for display
    QString m_timeFormat;
};
