#pragma once

#include "charts/table/tableitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "support/testtags.h"

#include "QorvexApi/user/petiketitem.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <memory>

// Settings of a test run in a temporary folder, tag values put into the
// client's tag table as the server's answers would, and tables built from
// cell texts.
class TableTestEnv
{
public:
    TableTestEnv()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.path() + QStringLiteral("/config"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
        ProjectSettings::useCredentialStore(new MemoryCredentialStore);
        CoreApp::instance()->setStepInterval(3600 * 1000);
        TestTags::defineAll();
    }

    static void setDouble(quint32 id, double value)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = 7;
        item.status = 0;
        const quint64 bits = qToBigEndian(*reinterpret_cast<const quint64 *>(&value));
        std::memcpy(item.rawValue, &bits, 8);
        Comm::instance()->on_comm_etiket_recv(item);
    }
    static void setNoValue(quint32 id)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = 7;
        item.status = TagValueTable::NoValueStatus;
        Comm::instance()->on_comm_etiket_recv(item);
    }

private:
    QTemporaryDir m_dir;
};

// A table record of the given cell texts, rows of equal or differing length.
class TableFixture
{
public:
    explicit TableFixture(const QList<QStringList> &texts, int width = 300, int height = 200)
    {
        m_root.W = width;
        m_root.H = height;
        m_root.LayerId = 77;
        m_data.rootData = &m_root;
        for (const QStringList &row : texts) {
            QList<TableCellData> cells;
            for (const QString &text : row) {
                TableCellData cell;
                cell.text = text;
                cells.append(cell);
            }
            m_data.rows.append(cells);
        }
    }
    TableItem *build()
    {
        m_item = std::make_unique<TableItem>(nullptr, &m_data);
        return m_item.get();
    }
    TableItemLoadData_t &data() { return m_data; }
    TableItem *item() const { return m_item.get(); }
    QString shown(int row, int column) const { return m_item->getItemText(row, column, Qt::DisplayRole); }

private:
    RootScadaData m_root;
    TableItemLoadData_t m_data;
    std::unique_ptr<TableItem> m_item;
};
