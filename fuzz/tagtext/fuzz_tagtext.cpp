// Page texts come from the server's page files: expanding any of them must
// end quickly with a bounded result and never crash.
#include "pages/texts/expressionscript.h"
#include "pages/texts/expressionworker.h"
#include "pages/texts/tagtext.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void putValue(quint32 id, double value, qint32 status)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 7;
    item.status = status;
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    bits = qToBigEndian(bits);
    std::memcpy(item.rawValue, &bits, 8);
    Comm::instance()->on_comm_etiket_recv(item);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    CoreApp::instance()->setStepInterval(3600 * 1000);
    putValue(1, 12, 0);
    putValue(2, -3.5, 0);
    putValue(3, 0, -1);
    putValue(4, 1e300, 0);
    // The expression worker started and ready before the first input, and
    // each input's expressions evaluated, not left waiting for a worker.
    ExpressionWorker::forThisThread()->setWaitsForStart(true);
    ExpressionScript().evaluate(QStringLiteral("x = 1"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString result = TagText::getResultString(text);
    // Each placeholder gives a bounded text; nothing can grow without limit.
    if (result.size() > text.size() * 400 + 1024)
        std::abort();
    return 0;
}
