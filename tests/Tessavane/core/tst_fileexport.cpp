#include "core/fileexport.h"
#include "widgets/kit/nestedloop.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

// An export that wrote nothing says so, whatever ended it; one that wrote its file
// says nothing.
class TestFileExport : public QObject
{
    Q_OBJECT

private slots:
    void failureIsTold_data();
    void failureIsTold();
};

void TestFileExport::failureIsTold_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("teardown");
    QTest::newRow("written") << true << false;
    QTest::newRow("not written") << false << false;
    // A project unloaded while the export ran: the export ends as cancelled, and the
    // unload waits for the nested loops of the window, which must not swallow the word.
    QTest::newRow("ended by a teardown") << false << true;
}

void TestFileExport::failureIsTold()
{
    QFETCH(bool, written);
    QFETCH(bool, teardown);
    QWidget window;
    auto *list = new QWidget(&window);
    window.show();
    bool tornDown = false;
    QStringList told;
    // Messages are read and closed, whether they block the export or not.
    const auto readMessages = [&told] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                told << box->text();
                box->done(QMessageBox::Ok);
            }
        }
    };
    QTimer reader;
    connect(&reader, &QTimer::timeout, this, readMessages);
    reader.start(10);
    const QString file = QStringLiteral("/nowhere/export.csv");
    const bool result = FileExport::writeAndTell(list, list, file, [&](const QString &name) {
        // The unload is asked for at a progress point, where the export lets events run.
        if (teardown) {
            QTimer::singleShot(0, list,
                               [&] { NestedLoop::tearDown(list, [&tornDown] { tornDown = true; }); });
            NestedLoop::processEvents(list);
        }
        return name == file && written;
    });
    readMessages();
    QTRY_VERIFY(!teardown || tornDown);
    readMessages();
    QCOMPARE(result, written);
    QCOMPARE(told.size(), written ? 0 : 1);
    if (!written)
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(file)), qPrintable(told.first()));
}

QTEST_MAIN(TestFileExport)
#include "tst_fileexport.moc"
