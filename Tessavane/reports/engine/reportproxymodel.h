#pragma once

#include <QIdentityProxyModel>
#include <QList>
#include <QStringList>

class TagChannelItemModel;

// Stands between the engine's report model and the tag-log table. Every column
// is plain: the table shows exactly the texts of the answer.
class ReportProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    enum ColumnItemType
    {
        ColumnTagId = 0,
        ColumnAlarmId = 1,
        ColumnTimeMs = 2,
        ColumnPlain = 3
    };

    ReportProxyModel();

    void setModels(TagChannelItemModel *tagModel, QAbstractItemModel *source);
    QVariant data(const QModelIndex &index, int role) const override;

    QStringList headerNames() const { return m_headerNames; }
    QList<ColumnItemType> columnKinds() const { return m_columnKinds; }

private:
    TagChannelItemModel *m_tagModel = nullptr;
    QString m_dateFormat;
    QStringList m_headerNames;
    QList<ColumnItemType> m_columnKinds;
};
