#pragma once

#include "projectfiles/tagdatabase/tagdatabaseitemmodel.h"
#include "projectfiles/tagdatabase/tagrecordstore.h"

#include <QHash>
#include <QIcon>

// The cells of each kind of tag database row, made from the store's records
// (columns in tagdatabasecolumns.h): decimal texts, the channel's colours,
// tooltip and protocol icon, the tag's enabled icon. Cells 0 and 1 of
// channel, tag and alarm rows and the class cell are not editable.
// The icons the cells show, each read from its file the first time a cell
// asks for it: a load whose models no view paints reads none.
class TagDatabaseIcons
{
public:
    QIcon icon(const QString &path) const;

private:
    mutable QHash<QString, QIcon> m_icons;
};

class ChannelRowSource : public TagDatabaseRowSource
{
public:
    explicit ChannelRowSource(const TagRecordStore *store);
    int columnCount() const override;
    QVariant cell(quint32 record, int column, int role) const override;
    bool isEditable(quint32 record, int column) const override;

private:
    const TagRecordStore *m_store;
    TagDatabaseIcons m_icons;
};

class TagRowSource : public TagDatabaseRowSource
{
public:
    explicit TagRowSource(const TagRecordStore *store);
    int columnCount() const override;
    QVariant cell(quint32 record, int column, int role) const override;
    bool isEditable(quint32 record, int column) const override;

private:
    const TagRecordStore *m_store;
    TagDatabaseIcons m_icons;
};

// Alarm rows of the store's project alarms, or of the user's alarms together
// with the rows copied as texts (record numbers with copyFlag set).
class AlarmRowSource : public TagDatabaseRowSource
{
public:
    static constexpr quint32 copyFlag = 0x80000000u;
    AlarmRowSource(const TagRecordStore *store, bool userAlarms);
    int columnCount() const override;
    QVariant cell(quint32 record, int column, int role) const override;
    bool isEditable(quint32 record, int column) const override;

private:
    const TagRecordStore *m_store;
    bool m_user;
};

// A class row: its name in column 0, the other columns empty.
class AlarmClassRowSource : public TagDatabaseRowSource
{
public:
    AlarmClassRowSource(const TagRecordStore *store, bool userClasses);
    int columnCount() const override;
    QVariant cell(quint32 record, int column, int role) const override;
    bool isEditable(quint32 record, int column) const override;

private:
    const TagRecordStore *m_store;
    bool m_user;
    TagDatabaseIcons m_icons;
};

class AlarmLogRowSource : public TagDatabaseRowSource
{
public:
    explicit AlarmLogRowSource(const TagRecordStore *store);
    int columnCount() const override;
    QVariant cell(quint32 record, int column, int role) const override;
    bool isEditable(quint32 record, int column) const override;

private:
    const TagRecordStore *m_store;
};
