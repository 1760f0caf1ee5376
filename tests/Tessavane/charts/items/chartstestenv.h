#pragma once

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "support/testtags.h"

#include "QorvexApi/user/petiketitem.h"
#include "projectfiles/scafiledata.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

// Settings of a test run in a temporary folder, and tag values put into the
// client's tag table as the server's answers would.
class ChartsTestEnv
{
public:
    ChartsTestEnv()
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
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        bits = qToBigEndian(bits);
        std::memcpy(item.rawValue, &bits, 8);
        Comm::instance()->on_comm_etiket_recv(item);
    }
    static void setNoValue(quint32 id)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = 7;
        item.status = 111111;
        Comm::instance()->on_comm_etiket_recv(item);
    }

private:
    QTemporaryDir m_dir;
};

// The records of one item of each kind, as a loaded page owns them.
struct ItemRecords
{
    RootScadaData root;
    ScadaObjectLoadData_t object;
    TextItemLoadData_t text;
    DbQueryTextItemLoadData_t dbq;
    GaugeItemLoadData_t gauge;
    TableItemLoadData_t table;
    RealTimeChartItemLoadData_t chart;

    explicit ItemRecords(int x = 0, int y = 0)
    {
        root.X = x;
        root.Y = y;
        root.W = 200;
        root.H = 120;
        object.rootData = &root;
        text.rootData = &root;
        dbq.rootData = &root;
        gauge.rootData = &root;
        table.rootData = &root;
        chart.rootData = &root;
    }
};
