/*
 * Runs the status dialog and the GIF label through the clicks, key presses, timeouts and message
 * floods an operator's session brings, and checks what is left on screen and what exec() returns.
 * showDialog() only opens the dialog, so a test that needs an answer queues its input with a timer
 * first and then blocks in exec(), whose event loop delivers it. The child widgets are found by
 * object name, which ties these tests to the names the dialog gives them. A message handler set up
 * once before the tests filters the log for the whole run.
 */
#include "widgets/kit/giflabel.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMovie>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <limits>

namespace {

// Texts come in the order buttons() gives them, with the mnemonic ampersand left in, so an
// expected text is "&Yes" and not "Yes".
QStringList buttonTexts(const StatusMesageDialog &dialog)
{
    QStringList texts;
    for (QAbstractButton *button : dialog.buttons()) {
        texts << button->text();
    }
    return texts;
}

// Matches the whole text, ampersand included, and gives the first hit or null. Callers click the
// result straight away, so the text they pass must be one the dialog really shows.
QAbstractButton *buttonNamed(const StatusMesageDialog &dialog, const QString &text)
{
    for (QAbstractButton *button : dialog.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// The timer is a child known by its object name. Tests reach it to end the wait early, or to see
// whether the dialog still means to close by itself.
QTimer *autoCloseTimer(const StatusMesageDialog &dialog)
{
    return dialog.findChild<QTimer *>(QStringLiteral("autoCloseTimer"));
}

// The handler in force before initTestCase() put the filter in. dropOpacityWarnings() calls it
// with no null check, so it has to be set whenever the filter is installed.
QtMessageHandler testHandler = nullptr;

// The offscreen platform cannot fade windows and says so on every animation step.
void dropOpacityWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Everything but the opacity notice goes on to the former handler, so real warnings still
    // reach the test log.
    if (!message.contains(QLatin1String("window opacity"))) {
        testHandler(type, context, message);
    }
}

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase() once before
// them. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row.
class TstStatusMesageDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // qInstallMessageHandler() returns the handler it replaces, which is how the filter learns
        // where to pass messages on.
        testHandler = qInstallMessageHandler(dropOpacityWarnings);
        // The spin box reads typed numbers in its locale: the test types them in the C
        // locale's form whatever the locale of the machine.
        QLocale::setDefault(QLocale::c());
    }
    void buttonsInAscendingOrder_data();
    void buttonsInAscendingOrder();
    void execResultByButton_data();
    void execResultByButton();
    void escapeRejects();
    void autoCloseEndsWithZero();
    void selfClosingDialogWithoutExecIsDeleted();
    void okDuringFadeOutAccepts();
    void secondShowAddsButtonsWithoutAutoClose();
    void valueLimitsAndType_data();
    void valueLimitsAndType();
    void clearEmptiesTheBox();
    void groupSeparatorIsNeverRead_data();
    void groupSeparatorIsNeverRead();
    void enterOnNoNumberConfirmsNothing_data();
    void enterOnNoNumberConfirmsNothing();
    void serverTextIsPlain();
    void stepsThroughKeptMessages();
    void keptMessagesAreBounded();
    void gifLabelKeepsOneMovie();
};

// Each row names its flags from the highest value down, while the texts expected go from the
// lowest up: Ok is 0x400 and Cancel 0x400000, so "OK" comes first. The order shown must follow the
// flag values and not the way a caller writes them.
void TstStatusMesageDialog::buttonsInAscendingOrder_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("ok cancel") << int(QMessageBox::Cancel | QMessageBox::Ok) << QStringList({"OK", "Cancel"});
    QTest::newRow("yes no") << int(QMessageBox::No | QMessageBox::Yes) << QStringList({"&Yes", "&No"});
    QTest::newRow("save discard help") << int(QMessageBox::Help | QMessageBox::Discard | QMessageBox::Save)
                                       << QStringList({"Save", "Discard", "Help"});
    // No flags give no buttons at all, not a default OK.
    QTest::newRow("none") << 0 << QStringList();
}

void TstStatusMesageDialog::buttonsInAscendingOrder()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    StatusMesageDialog dialog(StatusMessage);
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconWarning,
                      QMessageBox::StandardButtons(buttons));
    QCOMPARE(buttonTexts(dialog), texts);
    for (QAbstractButton *button : dialog.buttons()) {
        QVERIFY(button->minimumWidth() >= 110);
    }
    if (texts.size() == 2) {
        // Positions mean something only once the window is laid out, so the test waits for it to
        // be exposed before it maps them.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QAbstractButton *> row = dialog.buttons();
        QVERIFY(row[0]->mapTo(&dialog, QPoint()).x() < row[1]->mapTo(&dialog, QPoint()).x());
        // Centred in the button row (whose left margin is 10 pixels wider than its right).
        const int left = row[0]->mapTo(&dialog, QPoint()).x();
        // The gap between the right edge of the second button and the dialog's edge. In a dialog
        // 400 wide with the buttons spanning 80 to 310, left is 80 and right is 90: a difference
        // of 10, within the 20 allowed.
        const int right = dialog.width() - row[1]->mapTo(&dialog, QPoint(row[1]->width(), 0)).x();
        QVERIFY2(qAbs(left - right) <= 20, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
    }
}

// The result expected follows the button's role: 1 for those that accept, 0 for those that reject.
// The -1 is no answer of the dialog's own but the value the test passes to done().
void TstStatusMesageDialog::execResultByButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << int(QMessageBox::Ok) << "OK" << 1;
    QTest::newRow("retry") << int(QMessageBox::Retry) << "Retry" << 1;
    QTest::newRow("yes to all") << int(QMessageBox::YesToAll) << "Yes to &All" << 1;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << "Cancel" << 0;
    QTest::newRow("no") << int(QMessageBox::No) << "&No" << 0;
    QTest::newRow("abort") << int(QMessageBox::Abort) << "Abort" << 0;
    // Buttons of other roles leave the dialog open: the fallback reject ends it.
    QTest::newRow("help") << int(QMessageBox::Help) << "Help" << -1;
    QTest::newRow("apply") << int(QMessageBox::Apply) << "Apply" << -1;
}

void TstStatusMesageDialog::execResultByButton()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QFETCH(int, result);
    StatusMesageDialog dialog(StatusMessage);
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconInformation,
                      QMessageBox::StandardButtons(button));
    bool stillOpen = false;
    // exec() blocks, so the click is queued before it and runs once its event loop turns.
    QTimer::singleShot(0, &dialog, [&] {
        buttonNamed(dialog, text)->click();
        stillOpen = dialog.isVisible();
        // A button that leaves the dialog open would keep exec() waiting for good, so the test
        // ends it with a value no accept or reject gives.
        if (stillOpen) {
            dialog.done(-1);
        }
    });
    QCOMPARE(dialog.exec(), result);
    // The dialog may still be open after the click only in the rows that expect -1, so a Help
    // button that closed it would fail here.
    QCOMPARE(stillOpen, result == -1);
}

void TstStatusMesageDialog::escapeRejects()
{
    StatusMesageDialog dialog(StatusMessage);
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconExit, QMessageBox::Ok);
    // Escape has to give the same 0 as Cancel, even where OK is the only button offered.
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), 0);
}

void TstStatusMesageDialog::autoCloseEndsWithZero()
{
    StatusMesageDialog dialog(StatusMessage);
    // The time is given in seconds and set before showDialog(), which starts the timer: 10 becomes
    // an interval of 10000 ms.
    dialog.setTimered(10);
    dialog.showDialog(QStringLiteral("server says"), QStringLiteral("Info"), IconWarning, QMessageBox::Ok);
    QTimer *timer = autoCloseTimer(dialog);
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    QCOMPARE(timer->interval(), 10000);
    // Let the ten seconds pass at once; the half-second fade-out then closes the dialog.
    timer->start(0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dialog.exec(), 0);
    // The clock starts with the timer already due, so what it measures is the fade. The bound is a
    // little under 500 ms to leave room for timer slack.
    QVERIFY(clock.elapsed() >= 450);
}

void TstStatusMesageDialog::selfClosingDialogWithoutExecIsDeleted()
{
    // With no exec() and no owner, the dialog has to delete itself when its time is up. The
    // QPointer turns null at that moment, and QTRY_VERIFY keeps the event loop running until it
    // does.
    QPointer<StatusMesageDialog> dialog = new StatusMesageDialog(StatusMessage);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTimered(10);
    dialog->showDialog(QStringLiteral("server says"), QStringLiteral("Info"), IconWarning, QMessageBox::Ok);
    autoCloseTimer(*dialog)->start(0);
    QTRY_VERIFY(dialog.isNull());
}

void TstStatusMesageDialog::okDuringFadeOutAccepts()
{
    StatusMesageDialog dialog(StatusMessage);
    dialog.setTimered(10);
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconWarning, QMessageBox::Ok);
    autoCloseTimer(dialog)->start(0);
    // The auto-close falls due at once and its fade takes 500 ms, so a click after 150 ms lands
    // while the dialog is fading but still open.
    QTimer::singleShot(150, &dialog, [&] { buttonNamed(dialog, QStringLiteral("OK"))->click(); });
    QCOMPARE(dialog.exec(), 1);

    // The fade-out still ending afterwards must not turn the answer into a rejection.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    // The spy is created after exec() has returned, so it counts only rejections that come late.
    const auto fades = dialog.findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *fade : fades) {
        // The closing fade is told from other animations by its length. Moving it to its last
        // moment brings on whatever its end would trigger, without waiting for it.
        if (fade->duration() == 500)
            fade->setCurrentTime(fade->duration());
    }
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(dialog.result(), 1);
}

void TstStatusMesageDialog::secondShowAddsButtonsWithoutAutoClose()
{
    StatusMesageDialog dialog(StatusMessage);
    dialog.setTimered(5);
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconWarning, QMessageBox::Ok);
    // Stopped by hand, so that an active timer at the end could only have been started by the
    // second showDialog().
    autoCloseTimer(dialog)->stop();
    dialog.showDialog(QStringLiteral("m"), QStringLiteral("t"), IconWarning, QMessageBox::Ok);
    // Buttons add up from one show to the next: a dialog shown twice with OK has two of them.
    QCOMPARE(buttonTexts(dialog), QStringList({"OK", "OK"}));
    QVERIFY(!autoCloseTimer(dialog)->isActive());
}

void TstStatusMesageDialog::valueLimitsAndType_data()
{
    // What the operator types replaces the initial value (empty: nothing typed).
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withLimits");
    QTest::addColumn<float>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("expected");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("150 typed over 0..100 stays 150, refused")
        << 1 << true << 5.0f << QStringLiteral("150") << 150.0f << false << true;
    QTest::newRow("-3 typed over 0..100 refused")
        << 1 << true << 5.0f << QStringLiteral("-3") << -3.0f << false << true;
    QTest::newRow("100 typed, the upper limit")
        << 1 << true << 5.0f << QStringLiteral("100") << 100.0f << true << true;
    QTest::newRow("42.5 typed within limits")
        << 1 << true << 5.0f << QStringLiteral("42.5") << 42.5f << true << true;
    QTest::newRow("nothing typed: initial 150 shown, refused")
        << 1 << true << 150.0f << QString() << 150.0f << false << true;
    QTest::newRow("nothing typed: initial within")
        << 1 << true << 42.5f << QString() << 42.5f << true << true;
    QTest::newRow("150 without limits")
        << 1 << false << 5.0f << QStringLiteral("150") << 150.0f << true << true;
    // A lone minus may be the start of a number, so value() stays at the 5 from before. Only the
    // disabled OK keeps that old value from being sent.
    QTest::newRow("a lone minus sign is no number")
        << 1 << false << 5.0f << QStringLiteral("-") << 5.0f << false << true;
    // The box keeps four decimals, so 1.234567 comes back as 1.2346.
    QTest::newRow("four decimals") << 1 << false << 1.234567f << QString() << 1.2346f << true << true;
    // This dialog has no value box: value() is 0 and OK is not held back. The -1 only fills the
    // column, as the test sets an initial value for type 1 alone.
    QTest::newRow("message type") << 0 << false << -1.0f << QString() << 0.0f << true << false;
}

void TstStatusMesageDialog::valueLimitsAndType()
{
    QFETCH(int, type);
    QFETCH(bool, withLimits);
    QFETCH(float, initial);
    QFETCH(QString, typed);
    QFETCH(float, expected);
    QFETCH(bool, okEnabled);
    QFETCH(bool, boxShown);
    StatusMesageDialog dialog(static_cast<StatusDialogType>(type));
    // Limits and the initial value go in before showDialog(), so the checks below see the state
    // the dialog opens with.
    if (withLimits) {
        dialog.setLimits(0, 100);
    }
    if (type == 1) {
        dialog.setInitialValue(initial);
    }
    dialog.showDialog(QStringLiteral("value"), QStringLiteral("t"), IconWriteValue,
                      QMessageBox::Ok | QMessageBox::Cancel);
    auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_input"));
    auto *clear = dialog.findChild<QToolButton *>(QStringLiteral("toolButton_clear"));
    if (!typed.isEmpty()) {
        // Typed keys go into the text already there. Without clearing first, "150" would join the
        // initial 5 instead of replacing it.
        clear->click();
        QTest::keyClicks(box, typed);
    }
    // A refused value is still reported as typed: 150 over 0..100 gives 150, not a value pulled
    // back to 100. Refusal shows only in the OK button and the range text.
    QCOMPARE(dialog.value(), expected);
    QCOMPARE(box->isVisible(), boxShown);
    QCOMPARE(clear->isVisible(), boxShown);
    QPushButton *ok = nullptr;
    for (QAbstractButton *b : dialog.buttons()) {
        if (b->text() == QStringLiteral("OK"))
            ok = qobject_cast<QPushButton *>(b);
    }
    QVERIFY(ok);
    QCOMPARE(ok->isEnabled(), okEnabled);
    auto *range = dialog.findChild<QLabel *>(QStringLiteral("label_range"));
    QCOMPARE(range->isVisible(), withLimits);
    if (withLimits) {
        // The range is shown; a refused value says so where the operator looks.
        QVERIFY(range->text().contains(QStringLiteral("0 to 100")));
        // In the rows with limits, OK is disabled only for a value out of range, so the word must
        // appear exactly when OK is off.
        QCOMPARE(range->text().contains(QStringLiteral("outside")), !okEnabled);
    }
}

void TstStatusMesageDialog::groupSeparatorIsNeverRead_data()
{
    QTest::addColumn<bool>("withLimits");
    QTest::newRow("with limits") << true;
    QTest::newRow("without limits") << false;
}

// A decimal written with the separator the box does not read ("," where "."
// is the decimal point) stays as typed and is explained; neither OK nor Enter
// takes a value from it, which would be 105 or the value before it.
void TstStatusMesageDialog::groupSeparatorIsNeverRead()
{
    QFETCH(bool, withLimits);
    StatusMesageDialog dialog(StatusValueInput);
    // 105, the number "10,5" would become if the comma were skipped, lies within 0 to 1000. The
    // range check alone would let it through, so the text itself has to be refused.
    if (withLimits)
        dialog.setLimits(0, 1000);
    dialog.setInitialValue(5);
    dialog.showDialog(QStringLiteral("value"), QStringLiteral("t"), IconWriteValue,
                      QMessageBox::Ok | QMessageBox::Cancel);
    auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_input"));
    auto *range = dialog.findChild<QLabel *>(QStringLiteral("label_range"));
    // OK has the lower flag value and so comes first. value(0) gives null for an empty list, which
    // the check below catches.
    QAbstractButton *ok = dialog.buttons().value(0);
    QVERIFY(box && range && ok && ok->text() == QStringLiteral("OK"));
    // The flags start at the values that fail, so the test cannot pass if the queued input never
    // runs.
    bool openAfterEnter = false;
    bool okEnabled = true;
    QString shown;
    bool told = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(box, QStringLiteral("10,5"));
        okEnabled = ok->isEnabled();
        QTest::keyClick(box, Qt::Key_Return);
        // State is read before reject(), since closing hides the dialog and its labels. This flag
        // is also what proves Enter confirmed nothing: reject() runs in either case and leaves
        // exec() returning 0.
        openAfterEnter = dialog.isVisible();
        shown = box->text();
        told = range->isVisible();
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(openAfterEnter);
    QVERIFY(!okEnabled);
    QCOMPARE(shown, QStringLiteral("10,5"));
    QVERIFY(told);
    // The notice quotes the text as typed and names the decimal sign to use, so the operator can
    // see what to correct.
    QVERIFY2(range->text().contains(QStringLiteral("10,5 is not a number: write decimals with \".\"")),
             qPrintable(range->text()));
}

void TstStatusMesageDialog::enterOnNoNumberConfirmsNothing_data()
{
    QTest::addColumn<double>("initial");
    QTest::addColumn<QString>("typed"); // after the whole text is selected
    // With no initial value the box is already empty, and Enter is pressed on it untouched.
    QTest::newRow("no value, nothing typed") << qQNaN() << QString();
    // "\b" marks a press of Backspace, which the test sends as a key and not as text.
    QTest::newRow("value, box emptied") << 5.0 << QStringLiteral("\b");
    QTest::newRow("a lone minus") << 5.0 << QStringLiteral("-");
    QTest::newRow("a lone point") << 5.0 << QStringLiteral(".");
}

// Enter on a box that holds no number would put the value before it back and
// confirm it: the dialog stays open instead.
void TstStatusMesageDialog::enterOnNoNumberConfirmsNothing()
{
    QFETCH(double, initial);
    QFETCH(QString, typed);
    StatusMesageDialog dialog(StatusValueInput);
    dialog.setInitialValue(initial);
    dialog.showDialog(QStringLiteral("value"), QStringLiteral("t"), IconWriteValue,
                      QMessageBox::Ok | QMessageBox::Cancel);
    auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_input"));
    QVERIFY(box);
    bool openAfterEnter = false;
    QTimer::singleShot(0, &dialog, [&] {
        // With everything selected, the first key replaces the initial 5. Otherwise a minus or a
        // point would be typed next to it and might still leave a number.
        box->selectAll();
        if (typed == QStringLiteral("\b"))
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (!typed.isEmpty())
            QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        openAfterEnter = dialog.isVisible();
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(openAfterEnter);
}

void TstStatusMesageDialog::clearEmptiesTheBox()
{
    // No current value (NaN): the box starts empty and nothing may be sent
    // until a number is typed.
    {
        // The first dialog has its own scope, so it is gone before the second one opens.
        StatusMesageDialog dialog(StatusValueInput);
        dialog.setInitialValue(std::numeric_limits<float>::quiet_NaN());
        dialog.showDialog(QStringLiteral("value"), QStringLiteral("t"), IconWriteValue, QMessageBox::Ok);
        auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_input"));
        QCOMPARE(box->cleanText(), QString());
        QVERIFY(!dialog.buttons().first()->isEnabled());
        // One digit is enough to turn an empty box into a value and enable OK.
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(dialog.value(), 7.0f);
        QVERIFY(dialog.buttons().first()->isEnabled());
    }

    StatusMesageDialog dialog(StatusValueInput);
    dialog.setInitialValue(12.5f);
    dialog.showDialog(QStringLiteral("value"), QStringLiteral("t"), IconWriteValue, QMessageBox::Ok);
    auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_input"));
    dialog.findChild<QToolButton *>(QStringLiteral("toolButton_clear"))->click();
    // Clearing leaves no text at all rather than a 0, which would be a value that could be sent.
    QCOMPARE(box->cleanText(), QString());
}

namespace {

// A copy of what the operator sees at one moment, where previous and next tell whether those
// buttons are enabled. It does not follow the dialog: take a new one after each step.
struct Paging
{
    QString info;
    QString title;
    QString position;
    bool visible;
    bool previous;
    bool next;
};

// The values are listed in the order of the fields in Paging, so the two must change together.
// isVisibleTo() asks whether the paging row would show if the dialog did, so it does not depend on
// the dialog being on screen.
Paging pagingOf(const StatusMesageDialog &d)
{
    const auto *paging = d.findChild<QWidget *>(QStringLiteral("widget_paging"));
    return {d.findChild<QLabel *>(QStringLiteral("label_info"))->text(),
            d.findChild<QLabel *>(QStringLiteral("label_title"))->text(),
            d.findChild<QLabel *>(QStringLiteral("label_position"))->text(),
            paging->isVisibleTo(&d),
            d.findChild<QToolButton *>(QStringLiteral("toolButton_previous"))->isEnabled(),
            d.findChild<QToolButton *>(QStringLiteral("toolButton_next"))->isEnabled()};
}

// Sends a real mouse click, which a disabled button ignores. A test can therefore click past the
// last message without harm.
void click(const StatusMesageDialog &d, const char *name)
{
    QTest::mouseClick(d.findChild<QToolButton *>(QLatin1String(name)), Qt::LeftButton);
}

} // namespace

// Every message of a flood can be read: the latest is shown as it comes,
// the operator steps back and forth, and a message that comes meanwhile
// does not take the one being read away.
void TstStatusMesageDialog::stepsThroughKeptMessages()
{
    StatusMesageDialog d(StatusMessage);
    d.setTimered(10);
    d.showDialog(QStringLiteral("m1"), QStringLiteral("t1"), IconWarning, QMessageBox::Ok);
    // Showing m1 and adding it count as one message: with the three added below the total is four,
    // not five.
    d.addMessage(QStringLiteral("m1"), QStringLiteral("t1"));
    QVERIFY(!pagingOf(d).visible); // one message: nothing to step through
    for (int i = 2; i <= 4; ++i)
        d.addMessage(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i));
    Paging p = pagingOf(d);
    QCOMPARE(p.info, QStringLiteral("m4"));
    QCOMPARE(p.title, QStringLiteral("t4"));
    QCOMPARE(p.position, QStringLiteral("Message 4 of 4"));
    QVERIFY(p.visible && p.previous && !p.next);
    // Messages that only arrive leave the auto-close running. It is stepping back through them
    // that stops it.
    QVERIFY(autoCloseTimer(d)->isActive());

    for (int i = 0; i < 3; ++i)
        click(d, "toolButton_previous");
    p = pagingOf(d);
    QCOMPARE(p.info, QStringLiteral("m1"));
    QCOMPARE(p.title, QStringLiteral("t1"));
    QVERIFY(!p.previous && p.next);
    QVERIFY(!autoCloseTimer(d)->isActive()); // being read
    d.addMessage(QStringLiteral("m5"), QStringLiteral("t5"));
    p = pagingOf(d);
    QCOMPARE(p.info, QStringLiteral("m1"));
    // Only the total grows. The message being read keeps its place and its text.
    QCOMPARE(p.position, QStringLiteral("Message 1 of 5"));

    click(d, "toolButton_next");
    QCOMPARE(pagingOf(d).info, QStringLiteral("m2"));
    // From m2 three clicks reach m5, and the other seven fall on a disabled button. The position
    // must stop at the end and not wrap round to m1.
    for (int i = 0; i < 10; ++i)
        click(d, "toolButton_next");
    p = pagingOf(d);
    QCOMPARE(p.info, QStringLiteral("m5"));
    QVERIFY(p.previous && !p.next);
    // At the latest again: the next one shows as it comes.
    d.addMessage(QStringLiteral("m6"), QStringLiteral("t6"));
    QCOMPARE(pagingOf(d).info, QStringLiteral("m6"));
}

void TstStatusMesageDialog::keptMessagesAreBounded()
{
    StatusMesageDialog d(StatusMessage);
    const int extra = 3;
    // The messages are numbered from 1, so a text tells which were dropped: with three too many, 1
    // to 3 go and 4 is the oldest kept.
    for (int i = 1; i <= StatusMesageDialog::MaxKeptMessages + extra; ++i)
        d.addMessage(QString::number(i), QString());
    QCOMPARE(d.messageCount(), StatusMesageDialog::MaxKeptMessages);
    Paging p = pagingOf(d);
    QCOMPARE(p.info, QString::number(StatusMesageDialog::MaxKeptMessages + extra));
    // The 3 in this text is the value of extra, so the two must be changed together. The text
    // stops short of the word's ending, which leaves singular or plural open.
    QVERIFY2(p.position.contains(QStringLiteral("(3 older message")), qPrintable(p.position));
    // Places count from 0, the oldest message kept, while the texts here count from 1.
    d.showMessageAt(0);
    QCOMPARE(pagingOf(d).info, QString::number(extra + 1));
    // Reading the oldest while more come: it stays shown until it goes.
    d.addMessage(QStringLiteral("next"), QString());
    // The list is full, yet the new message does not push out the one being read: it is still at
    // place 0 with its text unchanged.
    QCOMPARE(d.shownMessage(), 0);
    QCOMPARE(pagingOf(d).info, QString::number(extra + 1));
}

void TstStatusMesageDialog::serverTextIsPlain()
{
    StatusMesageDialog dialog(StatusMessage);
    const QString text = QStringLiteral("<img src=\"http://example.invalid/x.png\"><b>Pump</b> &amp; valve");
    dialog.showDialog(text, QStringLiteral("<i>Server</i>"), IconWarning, QMessageBox::Ok);
    auto *info = dialog.findChild<QLabel *>(QStringLiteral("label_info"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("label_title"));
    // The format has to be checked by itself: text() gives back the string as it was set even when
    // the label would draw it as rich text.
    QCOMPARE(info->textFormat(), Qt::PlainText);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(info->text(), text);
}

void TstStatusMesageDialog::gifLabelKeepsOneMovie()
{
    GifLabel label;
    label.setGif(QStringLiteral(":/images/warning.gif"));
    // The QPointer shows whether the old movie is really deleted, which a plain pointer could not
    // tell.
    QPointer<QMovie> first = label.gifMovie();
    QVERIFY(first && first->isValid());
    QVERIFY(first->frameCount() > 1);
    QCOMPARE(label.imageWidth(), 64);
    label.setGif(QStringLiteral(":/images/info.gif"));
    // No event loop runs between setGif() and this check, so the old movie must be deleted within
    // the call and not later.
    QVERIFY(first.isNull());
    QCOMPARE(label.findChildren<QMovie *>().size(), 1);
    QCOMPARE(label.movie(), label.gifMovie());

    // A missing image leaves the label empty.
    label.setGif(QStringLiteral(":/images/missing.gif"));
    // Even for a missing image there is a movie object, only an invalid one, so gifMovie() can be
    // asked without a null check here. The width falls back to 0 and does not keep the last
    // image's.
    QVERIFY(!label.gifMovie()->isValid());
    QCOMPARE(label.imageWidth(), 0);
}

QTEST_MAIN(TstStatusMesageDialog)
#include "tst_statusmesagedialog.moc"
