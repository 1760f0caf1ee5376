#include "widgets/kit/dialoghost.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

// The window each dialog belongs to, and the watch over dialogs shown without one.
class TstDialogHost : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openerGivesItsWindow_data();
    void openerGivesItsWindow();
    void ownMessageDialogStaysAWindowOverItsParent();
    void dialogWithoutParentGoesOverTheMainWindow_data();
    void dialogWithoutParentGoesOverTheMainWindow();

private:
    // The main window at the screen's top left, and a second window (a popup
    // page) showing a page with a text and an embedded button.
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<QWidget> m_popup;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsTextItem *m_text = nullptr;
    QPushButton *m_embedded = nullptr;
    QPushButton *m_mainButton = nullptr;
};

namespace {
bool centredOver(const QWidget *shown, const QWidget *window)
{
    return (shown->frameGeometry().center() - window->frameGeometry().center()).manhattanLength() <= 1;
}
} // namespace

void TstDialogHost::init()
{
    if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 800, 600))
        QSKIP("needs the offscreen platform's screen");
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(0, 0, 420, 320);
    m_mainButton = new QPushButton(m_main.get());
    m_popup = std::make_unique<QWidget>();
    m_popup->setGeometry(160, 240, 640, 360);
    m_scene = new QGraphicsScene(m_popup.get());
    m_text = m_scene->addText(QStringLiteral("page"));
    m_embedded = new QPushButton;
    m_scene->addWidget(m_embedded);
    (new QGraphicsView(m_scene, m_popup.get()))->resize(m_popup->size());
    m_main->show();
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));
    DialogHost::setMainWindow(m_main.get());
}

void TstDialogHost::cleanup()
{
    DialogHost::setMainWindow(nullptr);
    m_popup.reset();
    m_main.reset();
}

void TstDialogHost::openerGivesItsWindow_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("popup"); // else the main window
    QTest::newRow("a widget of the main window") << "main button" << false;
    QTest::newRow("a page item") << "text" << true;
    QTest::newRow("a widget embedded in a page") << "embedded" << true;
    QTest::newRow("an object of no window") << "object" << false;
    QTest::newRow("nothing") << "none" << false;
}

void TstDialogHost::openerGivesItsWindow()
{
    QFETCH(QString, opener);
    QFETCH(bool, popup);
    QObject plain;
    const QHash<QString, const QObject *> openers{{"main button", m_mainButton},
                                                  {"text", m_text},
                                                  {"embedded", m_embedded},
                                                  {"object", &plain},
                                                  {"none", nullptr}};
    QWidget *expected = popup ? m_popup.get() : m_main.get();
    QCOMPARE(DialogHost::windowFor(openers.value(opener)), expected);
    // A dialog its code would make on the embedded widget goes to the window instead,
    // not into the page.
    QCOMPARE(DialogHost::parentFor(m_embedded, nullptr), m_popup.get());
    QCOMPARE(DialogHost::parentFor(m_mainButton, nullptr), m_mainButton);
}

// The client's own message box, made on a window, is a window of its own over it.
void TstDialogHost::ownMessageDialogStaysAWindowOverItsParent()
{
    StatusMesageDialog dialog(StatusMessage, DialogHost::windowFor(m_text));
    dialog.showDialog(QStringLiteral("Write refused."), QStringLiteral("Client"), IconWarning,
                      QMessageBox::Ok);
    QVERIFY(dialog.isWindow());
    QCOMPARE(dialog.parentWidget(), m_popup.get());
    QVERIFY(dialog.isVisible());
    QVERIFY2(centredOver(&dialog, m_popup.get()), "over the window of the page that asked");
}

void TstDialogHost::dialogWithoutParentGoesOverTheMainWindow_data()
{
    QTest::addColumn<bool>("ownPlace");
    QTest::newRow("placed by Qt") << false;
    QTest::newRow("placed by its own code") << true;
}

// A dialog that missed its window is not centred on the screen, beside the
// main window: it goes over the main window, and the log says so.
void TstDialogHost::dialogWithoutParentGoesOverTheMainWindow()
{
    QFETCH(bool, ownPlace);
    QDialog dialog;
    dialog.setFixedSize(200, 100);
    if (ownPlace)
        dialog.move(500, 20);
    else
        QTest::ignoreMessage(QtWarningMsg,
                             "QDialog opened without the window it belongs to: placed over the main window");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (ownPlace)
        QCOMPARE(dialog.frameGeometry().topLeft(), QPoint(500, 20));
    else
        QVERIFY2(centredOver(&dialog, m_main.get()), "over the main window, not the screen's middle");
}

QTEST_MAIN(TstDialogHost)
#include "tst_dialoghost.moc"
