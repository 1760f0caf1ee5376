#include "mainwindowtestenv.h"

#include "alarms/alarmmonitor.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "charts/table/tableitem.h"
#include "core/coreapp.h"
#include "pages/texts/scheduleitemdialog.h"
#include "reports/engine/reportproxymodel.h"
#include "reports/reportengine.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/interfacelocale.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Every text a widget tree shows: labels, buttons, actions, menus, tool tips,
// placeholders and window titles.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts{root->windowTitle(), root->toolTip()};
    QList<const QWidget *> widgets{root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : qAsConst(widgets)) {
        texts << w->toolTip() << w->windowTitle();
        if (auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        if (auto *edit = qobject_cast<const QLineEdit *>(w))
            texts << edit->placeholderText();
        if (auto *menu = qobject_cast<const QMenu *>(w))
            texts << menu->title();
        if (auto *tabs = qobject_cast<const QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
    }
    for (const QAction *a : root->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Choosing Turkish, then starting again as the program does, shows the
// operator's screens in Turkish.
class TstTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void turkishAfterRestart();
    void englishNeedsNoFile();

private:
    std::unique_ptr<MainWindowTestEnv> m_env;
    const QLocale m_localeBefore;
};

void TstTranslations::initTestCase()
{
    m_env = std::make_unique<MainWindowTestEnv>();
    // The program looks beside its executable; put the built file there.
    const QString langDir = QCoreApplication::applicationDirPath() + QStringLiteral("/lang");
    QVERIFY(QDir().mkpath(langDir));
    QFile::remove(langDir + QStringLiteral("/tessavane_tr.qm"));
    QVERIFY(QFile::copy(QStringLiteral(TV_BINARY_DIR "/lang/tessavane_tr.qm"),
                        langDir + QStringLiteral("/tessavane_tr.qm")));
}

// A failed check leaves the test function early: later tests still start in
// English.
void TstTranslations::cleanup()
{
    QLocale::setDefault(m_localeBefore);
    InterfaceLocale::clear();
    ProjectSettings::instance()->setLocale(QStringLiteral("en"));
    ProjectSettings::instance()->writeSettings();
}

void TstTranslations::turkishAfterRestart()
{
    {
        // Settings ▸ Language ▸ Turkish, as the operator chooses it.
        MainWindow window(nullptr, {QStringLiteral("tessavane")});
        whenModal<QMessageBox>([](QMessageBox *box) { box->accept(); });
        window.findChild<QAction *>(QStringLiteral("actionTurkish"))->trigger();
        ProjectSettings::instance()->writeSettings();
    }
    QCOMPARE(storedLanguage(), QStringLiteral("tr"));

    QTranslator translator;
    installTranslation(&translator, storedLanguage());
    QVERIFY2(!translator.isEmpty(), "the Turkish translation did not load");
    // Qt's own texts too: the standard buttons of the acknowledge and value
    // dialogs, the file dialog of the exports.
    QTranslator qtTranslator;
    installQtTranslation(&qtTranslator, storedLanguage());
    QVERIFY2(!qtTranslator.isEmpty(), "Qt's Turkish translation did not load");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));

    struct Screen
    {
        const char *name;
        QWidget *widget;
        QStringList turkish;
        QStringList english;
    };
    MainWindow window(nullptr, {QStringLiteral("tessavane")});
    ReportWidget reports;
    // Numbers keep the system's form: with no locale named in reporter.ini the
    // report window leaves the system's locale the default one.
    QCOMPARE(QLocale().name(), QLocale::system().name());
    const QList<Screen> screens = {
        {"main window",
         &window,
         {"Uygulama", "Oturum Aç", "Kullanıcıyı Hatırla", "Tam Ekran"},
         {"Application", "Log In", "Remember User"}},
        {"alarm page",
         AlarmMonitor::instance(),
         {"Alarmları Süz", "Alarm Sesini Kapat", "Html Olarak Dışa Aktar"},
         {"Filter Alarms", "Disable Alarm Sound"}},
        {"report window",
         &reports,
         {"Raporlamayı Başlat", "Geri", "Geçmiş raporları"},
         {"Start Reporting", "History reports"}},
    };
    for (const Screen &screen : screens) {
        const QStringList texts = shownTexts(screen.widget);
        for (const QString &t : screen.turkish)
            QVERIFY2(texts.contains(t),
                     qPrintable(QStringLiteral("%1: \"%2\" not shown").arg(screen.name, t)));
        for (const QString &t : screen.english)
            QVERIFY2(!texts.contains(t),
                     qPrintable(QStringLiteral("%1: \"%2\" still English").arg(screen.name, t)));
    }

    // A report answer's column headers stay as the server names them: they are the names
    // its exports carry, which other programs read.
    QStandardItemModel answer(0, 3);
    answer.setHorizontalHeaderLabels({"Time", "Tag", "Value"});
    ReportProxyModel result;
    result.setModels(nullptr, &answer);
    QStringList headers;
    for (int column = 0; column < result.columnCount(); ++column)
        headers << result.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{"Time", "Tag", "Value"}));

    // Texts made while the client runs, long after start-up: a table's formula
    // errors, shown where the cell is.
    const QStringList formulas{QStringLiteral("=2/0"), QStringLiteral("=1+"), QStringLiteral("=A3"),
                               QStringLiteral("=FOO(1)")};
    RootScadaData root;
    root.W = 400;
    root.H = 100;
    TableItemLoadData_t table;
    table.rootData = &root;
    for (const QString &text : formulas) {
        TableCellData cell;
        cell.text = text;
        table.rows.append({cell});
    }
    TableItem cells(nullptr, &table);
    const QStringList shown{QStringLiteral("Hata: Sıfıra bölme"),
                            QStringLiteral("Sözdizimi hatası (konum 4)"),
                            QStringLiteral("Hata: Bu formül sonsuz bir döngü oluşturuyor"),
                            QStringLiteral("Sözdizimi Hatası: Bilinmeyen işlev FOO (konum 2)")};
    for (int row = 0; row < formulas.size(); ++row)
        QCOMPARE(cells.getItemText(row, 0, Qt::DisplayRole), shown.at(row));

    // Calendars name their months in Turkish: the report window's date fields
    // and a schedule's date range (15.03.2024 to 31.12.2024).
    const QStringList months{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                             "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    ScheduleItemDialog schedule;
    QList<unsigned long> entries{1665057214ul};
    schedule.setTagValues(entries);
    int calendars = 0;
    for (QDateTimeEdit *edit :
         reports.findChildren<QDateTimeEdit *>() + schedule.findChildren<QDateTimeEdit *>()) {
        if (!edit->calendarPopup())
            continue;
        ++calendars;
        auto *month =
            edit->calendarWidget()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QVERIFY2(months.contains(month->text()), qPrintable(edit->objectName() + ": " + month->text()));
    }
    QVERIFY(calendars >= 3);

    // The export's file types, as the report window's save dialog offers them.
    QCOMPARE(ReportEngine::fileFilter(ModelExporter::Html), QStringLiteral("HTML Dosyası (*.html)"));

    // A server's information message, under the demo server's title.
    CoreApp::instance()->showInformationMessage(QStringLiteral("Server information"), QStringLiteral("42"));
    QString title;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<StatusMesageDialog *>(top);
        auto *label = dialog && dialog->isVisible()
                          ? dialog->findChild<QLabel *>(QStringLiteral("label_title"))
                          : nullptr;
        if (label) {
            title = label->text();
            top->close();
        }
    }
    QCOMPARE(title, QStringLiteral("Sentrova İstemcisi  -  Sunucu bilgisi"));

    QCoreApplication::removeTranslator(&qtTranslator);
    QCoreApplication::removeTranslator(&translator);
}

void TstTranslations::englishNeedsNoFile()
{
    QTranslator translator;
    installTranslation(&translator, QStringLiteral("en"));
    QVERIFY(translator.isEmpty());
    // A code that is no language never becomes a file name.
    installTranslation(&translator, QStringLiteral("../tr"));
    QVERIFY(translator.isEmpty());
    installQtTranslation(&translator, QStringLiteral("en"));
    QVERIFY(translator.isEmpty());
    installQtTranslation(&translator, QStringLiteral("../tr"));
    QVERIFY(translator.isEmpty());
}

QTEST_MAIN(TstTranslations)
#include "tst_translations.moc"
