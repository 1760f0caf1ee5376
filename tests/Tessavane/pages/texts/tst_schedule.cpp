/*
 * Checks schedules packed into 32-bit tag values, from the codec through the editor line and the
 * dialog to the scene item that opens the dialog and draws a clock. In the write tests a click on
 * the item reads the tags into dialog lines, a dialog runner answers for the operator, and a tap
 * on Comm records the outgoing frames, which writtenIds() turns back into tag ids. Comm, the
 * runner and the clock are shared between tests: initTestCase() installs the tap first, init()
 * clears the record and the runner before every test, and the clock tests remove their own clock.
 */
#include "support/fakesession.h"
#include "support/tagtestenv.h"

#include "pages/scadascene.h"
#include "pages/texts/scheduleentry.h"
#include "pages/texts/scheduleitem.h"
#include "pages/texts/scheduleitemdialog.h"
#include "pages/texts/scheduleitemline.h"

#include "QorvexApi/user/datawriterequestmessage.h"
#include "support/fieldclick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

using namespace vorn::ruvo;

// The editors of one line, found by their names in its form.
struct LineParts
{
    // The pointers are borrowed from the line, which must outlive this object. findChild() gives
    // null for a name that is not in the form, so renaming an editor there breaks the tests at run
    // time and not at compile time.
    explicit LineParts(QWidget *line)
        : checkBox_active(line->findChild<QCheckBox *>(QStringLiteral("checkBox_active")))
        , widget_container(line->findChild<QWidget *>(QStringLiteral("widget_container")))
        , widget_days(line->findChild<QWidget *>(QStringLiteral("widget_days")))
        , comboBox_type(line->findChild<QComboBox *>(QStringLiteral("comboBox_type")))
        , timeEdit_startTime(line->findChild<QTimeEdit *>(QStringLiteral("timeEdit_startTime")))
        , dateEdit_startDate(line->findChild<QDateEdit *>(QStringLiteral("dateEdit_startDate")))
        , dateEdit_endDate(line->findChild<QDateEdit *>(QStringLiteral("dateEdit_endDate")))
    {}
    // Lets a local LineParts be used as ui->name, although it is an object and not a pointer.
    LineParts *operator->() { return this; }
    QCheckBox *checkBox_active;
    QWidget *widget_container;
    QWidget *widget_days;
    QComboBox *comboBox_type;
    QTimeEdit *timeEdit_startTime;
    QDateEdit *dateEdit_startDate;
    QDateEdit *dateEdit_endDate;
};

class TstSchedule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void entryCodec_data();
    void entryCodec();
    void lineShowsEntry_data();
    void lineShowsEntry();
    void inactiveLineTickedToDate();
    void dialogLines();
    void typingReplacesWhatAFieldShows_data();
    void typingReplacesWhatAFieldShows();
    void clickWritesEntries();
    void entriesWithoutValueStayUnwritten();
    void cancelWritesNothing();
    void refusalToldByItsWidestReason();
    void clockFace();
    void clockHandsFollowTime();
    void clockRepaintsOnlyANewFace();

private:
    QList<int> writtenIds() const;

    std::unique_ptr<tvtest::TagTestEnv> m_env;
    // Message id and raw frame of each message seen by the tap, in the order sent.
    QList<std::pair<int, QByteArray>> m_sent;
};

void TstSchedule::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    // The buffer pointer belongs to the local copy, which is gone when the tap returns, so the
    // bytes are copied into a QByteArray.
    Comm::instance()->setMessageTap([this](const msg::Message &m) {
        msg::Message copy(m);
        m_sent.append({m.getMsgId(), QByteArray(copy.getBuffer(), copy.getBufferSize())});
    });
    fakeLoggedIn(Comm::instance()); // writes go out
}

void TstSchedule::init()
{
    m_sent.clear();
    // A runner may have captured local variables of the test that set it, as in
    // clickWritesEntries(). It must not be called once that test has returned.
    ScheduleItem::setDialogRunner(nullptr);
}

// Skips other kinds of message, rebuilds each recorded write from its bytes and reads the tag id
// from it. The ids keep the order of sending, and a tag written twice appears twice.
QList<int> TstSchedule::writtenIds() const
{
    QList<int> ids;
    for (const auto &s : m_sent) {
        if (s.first != user::DataWriteRequestMessage::MessageId)
            continue;
        msg::Message frame;
        frame.setBuffer(s.second.constData(), s.second.size());
        ids << user::DataWriteRequestMessage(frame).getTagID();
    }
    return ids;
}

void TstSchedule::entryCodec_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("written");
    // The low two bits hold the type, here 1. The weekdays follow from bit 2, the start hour from
    // bit 10, its minute from bit 15, the end hour from bit 21 and its minute from bit 26: 1 +
    // (0x11 << 2) + (8 << 10) + (30 << 15) + (17 << 21) + (45 << 26) = 3056541765.
    QTest::newRow("weekly Mon+Fri 08:30-17:45") << 3056541765u << int(ScheduleEntry::Weekly) << 3056541765u;
    // Type 2, with years counted from 2000. Start day, month and year begin at bits 2, 7 and 11,
    // the end date at bits 17, 22 and 26: 2 + (15 << 2) + (3 << 7) + (24 << 11) + (31 << 17) + (12
    // << 22) + (24 << 26) = 1665057214.
    QTest::newRow("dates 15.03.2024-31.12.2024")
        << 1665057214u << int(ScheduleEntry::DateRange) << 1665057214u;
    // Inactive entries are written as 0, so an unknown type does not survive a round trip.
    QTest::newRow("type 3 is inactive") << 3u << int(ScheduleEntry::Inactive) << 0u;
    QTest::newRow("zero") << 0u << int(ScheduleEntry::Inactive) << 0u;
}

void TstSchedule::entryCodec()
{
    QFETCH(quint32, value);
    QFETCH(int, kind);
    QFETCH(quint32, written);
    const ScheduleEntry e = ScheduleEntry::decode(value);
    QCOMPARE(int(e.kind), kind);
    QCOMPARE(e.encode(), written);
    if (value == 3056541765u) {
        // Bit 0 is Monday and bit 4 is Friday, which gives 0x01 + 0x10 = 0x11.
        QCOMPARE(int(e.weekdays), 0x11);
        QCOMPARE(QTime(e.startHour, e.startMinute), QTime(8, 30));
        QCOMPARE(QTime(e.endHour, e.endMinute), QTime(17, 45));
    } else if (value == 1665057214u) {
        QCOMPARE(e.startDate, QDate(2024, 3, 15));
        QCOMPARE(e.endDate, QDate(2024, 12, 31));
    }
}

void TstSchedule::lineShowsEntry_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("datesShown");
    QTest::addColumn<quint32>("produced");
    QTest::newRow("weekly") << 3056541765u << true << false << 3056541765u;
    QTest::newRow("dates") << 1665057214u << true << true << 1665057214u;
    QTest::newRow("type 3") << 3u << false << false << 0u;
    // Hour 31 and month 0 leave the editors as they were.
    QTest::newRow("impossible time") << (1u | (31u << 10) | (31u << 21)) << true << false << 1u;
}

void TstSchedule::lineShowsEntry()
{
    QFETCH(quint32, value);
    QFETCH(bool, active);
    QFETCH(bool, datesShown);
    QFETCH(quint32, produced);
    ScheduleItemLine line;
    // Needed for the checks below, since isVisible() is false for any child of a window that is
    // not shown.
    line.show();
    line.setValue(value);
    LineParts ui(&line);
    QCOMPARE(ui->checkBox_active->isChecked(), active);
    QCOMPARE(ui->widget_container->isEnabled(), active);
    QCOMPARE(ui->dateEdit_startDate->isVisible(), datesShown);
    QCOMPARE(ui->timeEdit_startTime->isVisible(), !datesShown);
    QCOMPARE(ui->widget_days->isVisible(), !datesShown);
    QCOMPARE(quint32(line.getValue()), produced);
}

void TstSchedule::inactiveLineTickedToDate()
{
    ScheduleItemLine line;
    line.show();
    line.setValue(0);
    LineParts ui(&line);
    QTest::mouseClick(ui->checkBox_active, Qt::LeftButton);
    QVERIFY(ui->widget_container->isEnabled());
    // Index 1 is the date range and index 0 the weekly schedule, one less than the type stored in
    // the entry.
    ui->comboBox_type->setCurrentIndex(1);
    QVERIFY(ui->dateEdit_startDate->isVisible());
    QVERIFY(!ui->widget_days->isVisible());
    // Typed as an operator types a date: a click on the day, then the digits.
    tvtest::clickCharacter(ui->dateEdit_startDate->findChild<QLineEdit *>(), 1);
    QTest::keyClicks(ui->dateEdit_startDate, QStringLiteral("01062030"));
    // Enter makes the editor take over the typed text as its date before getValue() reads it.
    QTest::keyClick(ui->dateEdit_startDate, Qt::Key_Enter);
    ui->dateEdit_endDate->setDate(QDate(2030, 6, 30));
    const ScheduleEntry e = ScheduleEntry::decode(quint32(line.getValue()));
    QCOMPARE(int(e.kind), int(ScheduleEntry::DateRange));
    QCOMPARE(e.startDate, QDate(2030, 6, 1));
    QCOMPARE(e.endDate, QDate(2030, 6, 30));
    // Years the entry cannot hold are not offered.
    ui->dateEdit_endDate->setDate(QDate(2100, 1, 1));
    QCOMPARE(ui->dateEdit_endDate->date().year(), ScheduleEntry::LastYear);
}

void TstSchedule::dialogLines()
{
    // The dialog keeps hold of this list and updateValues() writes into it, so the list is
    // declared first and outlives the dialog.
    QList<unsigned long> values{3056541765u, 3u, 1665057214u};
    ScheduleItemDialog dialog;
    dialog.setTagValues(values);
    QCOMPARE(dialog.lines().size(), 3);
    dialog.updateValues();
    // The line that came in as type 3 is written back as 0, while the other two return unchanged.
    QCOMPARE(values, (QList<unsigned long>{3056541765u, 0u, 1665057214u}));

    // A new line goes directly below the line given, so it lands at index 1; with null it goes to
    // the top.
    ScheduleItemLine *added = dialog.addNewLine(dialog.lines().at(0));
    QCOMPARE(dialog.lines().indexOf(added), 1);
    ScheduleItemLine *top = dialog.addNewLine(nullptr);
    QCOMPARE(dialog.lines().indexOf(top), 0);
    dialog.deleteLine(top);
    dialog.deleteLine(added);
    QCOMPARE(dialog.lines().size(), 3);
    // The last remaining line stays unless forced.
    while (dialog.lines().size() > 1)
        dialog.deleteLine(dialog.lines().last());
    dialog.deleteLine(dialog.lines().first());
    QCOMPARE(dialog.lines().size(), 1);
    dialog.deleteLine(dialog.lines().first(), true);
    QVERIFY(dialog.lines().isEmpty());
}

// In the shown dialog, digits typed into a time or date replace what the
// field shows, however the operator came to it: a click on a part of it, or
// the Tab key.
void TstSchedule::typingReplacesWhatAFieldShows_data()
{
    QTest::addColumn<int>("line"); // 0: Mon and Fri 08:30-17:45, 1: 15.03.2024-31.12.2024
    QTest::addColumn<QString>("field");
    // An index into the displayed text, separators included. In 08:30 character 4 is in the
    // minutes, so typing 05 gives 08:05; in 31.12.2024 character 8 is in the year, so only the
    // year changes.
    QTest::addColumn<int>("clicked"); // the character clicked; -1: tabbed into
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start time, hour clicked") << 0 << "timeEdit_startTime" << 0 << "0615"
                                              << "06:15";
    QTest::newRow("start time, minute clicked") << 0 << "timeEdit_startTime" << 4 << "05"
                                                << "08:05";
    QTest::newRow("end time, tabbed into") << 0 << "timeEdit_endTime" << -1 << "1900"
                                           << "19:00";
    QTest::newRow("start date, day clicked") << 1 << "dateEdit_startDate" << 0 << "20042024"
                                             << "20.04.2024";
    QTest::newRow("end date, year clicked") << 1 << "dateEdit_endDate" << 8 << "2025"
                                            << "31.12.2025";
    QTest::newRow("end date, tabbed into") << 1 << "dateEdit_endDate" << -1 << "01022025"
                                           << "01.02.2025";
}

void TstSchedule::typingReplacesWhatAFieldShows()
{
    QFETCH(int, line);
    QFETCH(QString, field);
    QFETCH(int, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QList<unsigned long> values{3056541765u, 1665057214u};
    ScheduleItemDialog dialog;
    dialog.setTagValues(values);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *edit = dialog.lines().at(line)->findChild<QDateTimeEdit *>(field);
    QVERIFY(edit && edit->isVisible());
    auto *text = edit->findChild<QLineEdit *>();
    if (clicked < 0) {
        // A widget gets keyboard focus only in the active window, and activation may arrive late,
        // hence the wait below.
        dialog.activateWindow();
        edit->setFocus(Qt::TabFocusReason); // as the Tab key gives it
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    } else {
        tvtest::clickCharacter(text, clicked);
    }
    QTest::keyClicks(edit, keys);
    // Compared without pressing Enter, so the digits must already appear in the field as they are
    // typed.
    QCOMPARE(text->text(), shown);
}

// A scene and a schedule object with three tags, the second -1.
struct ScheduleFixture
{
    RootScadaData root;
    ScheduleItemLoadData_t data;
    ScadaScene scene{nullptr, nullptr, nullptr};
    ScheduleItem *item = nullptr;
    ScheduleFixture()
    {
        root.W = 100;
        root.H = 50;
        data.rootData = &root;
        data.tagIds = {21, -1, 22};
        item = new ScheduleItem(&scene, &data);
        scene.addItem(item);
    }
};

void TstSchedule::clickWritesEntries()
{
    Comm::instance()->defineTag(21, 3);
    Comm::instance()->defineTag(22, 3);
    tvtest::TagTestEnv::setUInt32(21, 3056541765u);
    tvtest::TagTestEnv::setUInt32(22, 1665057214u);
    ScheduleFixture f;
    int lines = -1;
    // Stands in for running the dialog: it sees the lines already filled and returns the result
    // the operator would have given.
    ScheduleItem::setDialogRunner([&lines](ScheduleItemDialog *dialog) {
        lines = dialog->lines().size();
        return int(QDialog::Accepted);
    });
    m_sent.clear();
    f.item->scadaobj_event_Clicked();
    // The tag id of -1 still gets a line, so positions in the dialog match those in tagIds, but
    // nothing is written for it. The two real tags are written although no line was edited.
    QCOMPARE(lines, 3);
    QCOMPARE(writtenIds(), (QList<int>{21, 22}));
}

void TstSchedule::entriesWithoutValueStayUnwritten()
{
    // With no value read, the line for tag 21 shows a default and not the plant's state. Accepting
    // the dialog must not write that default over the unknown value.
    tvtest::TagTestEnv::setStatus(21, TagValueTable::NoValueStatus, 3);
    tvtest::TagTestEnv::setUInt32(22, 1665057214u);
    ScheduleFixture f;
    ScheduleItem::setDialogRunner([](ScheduleItemDialog *) { return int(QDialog::Accepted); });
    m_sent.clear();
    f.item->scadaobj_event_Clicked();
    QCOMPARE(writtenIds(), (QList<int>{22}));

    // Once the operator changes that line, it is written.
    ScheduleItem::setDialogRunner([](ScheduleItemDialog *dialog) {
        // The first line belongs to tag 21, the first entry of tagIds.
        LineParts ui(dialog->lines().first());
        ui->checkBox_active->setChecked(true);
        ui->comboBox_type->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    m_sent.clear();
    f.item->scadaobj_event_Clicked();
    QCOMPARE(writtenIds(), (QList<int>{21, 22}));
}

void TstSchedule::cancelWritesNothing()
{
    tvtest::TagTestEnv::setUInt32(21, 3056541765u);
    ScheduleFixture f;
    ScheduleItem::setDialogRunner([](ScheduleItemDialog *) { return int(QDialog::Rejected); });
    m_sent.clear();
    f.item->scadaobj_event_Clicked();
    QVERIFY(writtenIds().isEmpty());
}

// Entries held back for different reasons are told the reason that holds
// for every write (here the version band's) rather than one tag's.
void TstSchedule::refusalToldByItsWidestReason()
{
    Comm *comm = Comm::instance();
    comm->defineTag(22, 3);
    tvtest::TagTestEnv::setUInt32(22, 1665057214u);
    // An id next to the environment's undefined tag, used here as a tag with a reason of its own
    // for being refused.
    const quint32 undefined = TestTags::UndefinedTag + 1;
    tvtest::TagTestEnv::setUInt32(undefined, 3056541765u);
    ScheduleFixture f;
    f.data.tagIds = {int(undefined), 22};
    QList<bool> known;
    // Read before the project is marked as behind, so that only the writing is affected by it.
    const QList<unsigned long> entries = f.item->readEntries(&known);
    // Comm is shared by the whole run, and a failing QCOMPARE returns from the function early. The
    // guard clears the flag on either path, as later writes would otherwise be held back too.
    const auto restore = qScopeGuard([comm] { comm->setProjectBehind(false); });
    comm->setProjectBehind(true);
    m_sent.clear();
    // Starts as success, so the check below passes only if writeEntries() really sets the reason.
    Comm::WriteResult why = Comm::WriteSent;
    // The result counts the entries held back, here both, although each was refused for a
    // different reason.
    QCOMPARE(f.item->writeEntries(entries, entries, known, &why), 2);
    QCOMPARE(why, Comm::WriteProjectBehind);
    QVERIFY(writtenIds().isEmpty());
}

void TstSchedule::clockFace()
{
    ScheduleFixture f;
    // Larger than the 100 x 50 item on both sides, so that paint outside its bounds would show up.
    QImage canvas(120, 70, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    f.item->paint(&painter, nullptr, nullptr);
    painter.end();
    // An ellipse of 100 x 50: outline in the hour colour at its ends, white
    // inside, nothing outside.
    const auto isHourColour = [](const QColor &c) {
        // The outline is near (127, 0, 127). The tolerance of 30 allows for blending at the
        // smoothed edge.
        return qAbs(c.red() - 127) < 30 && c.green() < 30 && qAbs(c.blue() - 127) < 30 && c.alpha() > 200;
    };
    QVERIFY(isHourColour(canvas.pixelColor(0, 25)));
    QVERIFY(isHourColour(canvas.pixelColor(50, 0)));
    QVERIFY(isHourColour(canvas.pixelColor(99, 25)));
    QVERIFY(!isHourColour(canvas.pixelColor(102, 25)));
    QCOMPARE(canvas.pixelColor(20, 25), QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(110, 60).alpha(), 0);
    // Inside the bounding rectangle but outside the ellipse: (48/50)² + (23/25)² is about 1.77,
    // more than 1.
    QCOMPARE(canvas.pixelColor(2, 2).alpha(), 0);
}

void TstSchedule::clockHandsFollowTime()
{
    // Shown as on screen, where the item's cached picture is used.
    ScheduleFixture f;
    f.root.W = 200;
    f.root.H = 200;
    f.item->scadaobj_update();
    f.scene.setSceneRect(0, 0, 200, 200);
    QGraphicsView view(&f.scene);
    // Without frame or scroll bars, a 200 x 200 view on a scene of the same size shows scene point
    // (x, y) at pixel (x, y), which the pixel checks below depend on.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTime now(10, 0, 0);
    // The clock reads the local variable by reference, so the test moves time by assigning to it.
    // The clock is removed at the end, before the variable goes away.
    ScheduleItem::setClock([&now] { return now; });
    f.item->scadaobj_update();
    QCoreApplication::processEvents();
    const QImage ten = view.grab().toImage();

    // A minute of fake time and one engine refresh later the hands moved.
    now = now.addSecs(60);
    f.item->scadaobj_update();
    QCoreApplication::processEvents();
    const QImage later = view.grab().toImage();
    QVERIFY(later != ten);

    // What the refresh shows is the face of that time.
    QImage fresh(200, 200, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(Qt::white);
    {
        QPainter painter(&fresh);
        f.item->paint(&painter, nullptr, nullptr);
    }
    // On the minute hand, 30 units out at 6 degrees past twelve.
    QCOMPARE(later.pixelColor(103, 70), fresh.pixelColor(103, 70));
    QVERIFY(fresh.pixelColor(103, 70) != QColor(Qt::white));
    ScheduleItem::setClock(nullptr);
}

void TstSchedule::clockRepaintsOnlyANewFace()
{
    // The face shows the time to the second: passes within one second
    // repaint nothing, the first pass of the next second repaints it.
    ScheduleFixture f;
    QTime now(10, 0, 0);
    ScheduleItem::setClock([&now] { return now; });
    f.item->scadaobj_update();
    // Delivers the changes still queued from building the scene, so the spy created next counts
    // only what follows.
    QCoreApplication::processEvents();
    QSignalSpy changed(&f.scene, &QGraphicsScene::changed);
    now = now.addMSecs(400);
    f.item->scadaobj_update();
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    // 400 ms and 600 ms together reach 10:00:01.000, the first moment of the next second.
    now = now.addMSecs(600);
    f.item->scadaobj_update();
    // The scene collects its changes and emits changed() from the event loop, so without this call
    // the count would still be 0.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    ScheduleItem::setClock(nullptr);
}

QTEST_MAIN(TstSchedule)
#include "tst_schedule.moc"
