/*
 * Sets up a process for tests that read tag values and feeds those values in. The constructor
 * points settings and data at a temporary folder, puts a memory-backed credential store in place
 * and defines the tags, so it has to run before a value is set. Each setter then builds one item
 * and passes it to the shared Comm instance, the entry point for received tag items.
 */
#pragma once

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "core/tagvaluetable.h"
#include "support/testtags.h"

#include "QorvexApi/user/petiketitem.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

namespace tvtest {

// Settings of a test run in a temporary folder, and tag values put into the
// client's tag table as the server's answers would.
class TagTestEnv
{
public:
    TagTestEnv()
    {
        // QSettings::setPath() does not affect QSettings objects that already exist, so this comes
        // ahead of the client singletons used below.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.path() + QStringLiteral("/config"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
        ProjectSettings::useCredentialStore(new MemoryCredentialStore);
        CoreApp::instance()->setStepInterval(3600 * 1000);
        TestTags::defineAll();
    }
    QString path() const { return m_dir.path(); }

    static void setDouble(quint32 id, double value, qint32 status = 0, quint32 typeCode = 7)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = typeCode;
        item.status = status;
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        // The raw value is big-endian whatever the host is: 1.0 goes in as the bytes 3F F0
        // followed by six zero bytes.
        bits = qToBigEndian(bits);
        std::memcpy(item.rawValue, &bits, sizeof bits);
        Comm::instance()->on_comm_etiket_recv(item);
    }
    static void setUInt32(quint32 id, quint32 value)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = 3;
        const quint32 be = qToBigEndian(value);
        std::memcpy(item.rawValue, &be, sizeof be);
        Comm::instance()->on_comm_etiket_recv(item);
    }
    // A value-less answer: only the state it reports.
    static void setStatus(quint32 id, qint32 status, quint32 typeCode = 7)
    {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = typeCode;
        item.status = status;
        Comm::instance()->on_comm_etiket_recv(item);
    }
    static void setNoValue(quint32 id) { setStatus(id, TagValueTable::NoValueStatus); }

private:
    QTemporaryDir m_dir;
};

} // namespace tvtest
