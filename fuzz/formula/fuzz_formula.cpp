// Table cells come from the server's page files: working out any of them
// must end with a text and never crash, loop or exhaust the stack.
#include "charts/table/tableitem.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the web engine's exit routines must not run after the
    // thread storage is gone.
    static QApplication *app = new QApplication(*argc, *argv);
    Q_UNUSED(app)
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    CoreApp::instance()->setStepInterval(3600 * 1000);
    Comm::instance();
    return 0;
}

// Input: up to nine cell texts separated by line feeds, filling a 3 x 3 table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    text.replace(QLatin1String("#{"), QLatin1String("#(")); // script expressions are fuzzed elsewhere
    const QStringList cells = text.split(QLatin1Char('\n'));
    RootScadaData root;
    root.W = 90;
    root.H = 90;
    TableItemLoadData_t record;
    record.rootData = &root;
    for (int r = 0; r < 3; ++r) {
        QList<TableCellData> row;
        for (int c = 0; c < 3; ++c) {
            TableCellData cell;
            cell.text = cells.value(r * 3 + c);
            row.append(cell);
        }
        record.rows.append(row);
    }
    TableItem item(nullptr, &record);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (item.getItemText(r, c, Qt::DisplayRole).size() > 100000)
                std::abort();
        }
    }
    item.readTagValues();
    return 0;
}
