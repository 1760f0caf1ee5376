/*
 * Drives date and time fields the way an operator does, with one click into a part of the text,
 * then digits and Enter, and checks the value the field ends up with. Each typing test builds a
 * fresh fixture, waits until its window is exposed, clicks a character, sends keys and compares
 * the result with the fixture's starting value altered only in the parts typed. A separate test
 * covers installing the typing helper on a whole form of fields.
 */
#include "widgets/kit/datetimetyping.h"

#include "support/fieldclick.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

// A field shown alone, one click and some digits as an operator types them.
class TypingFixture
{
public:
    explicit TypingFixture(const QString &format)
    {
        edit.setDisplayFormat(format);
        edit.setCalendarPopup(true);
        // Parts that a test doesn't type must keep these values, so the expected results in the
        // data rows depend on them.
        edit.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        DateTimeTyping::install(&edit);
        edit.resize(edit.sizeHint().width() + 40, edit.sizeHint().height());
        edit.show();
    }

    // Clicks inside the given character of the text.
    void clickCharacter(int position) { tvtest::clickCharacter(edit.findChild<QLineEdit *>(), position); }

    QDateTimeEdit edit;
};

class TstDateTimeTyping : public QObject
{
    Q_OBJECT
private slots:
    void clickThenDigits_data();
    void clickThenDigits();
    void installedOnceOnEveryField();
    void unfinishedEntryKeepsPreviousValue();
};

void TstDateTimeTyping::clickThenDigits_data()
{
    QTest::addColumn<QString>("format");
    // The first case-sensitive match in the format is clicked, so "MM" finds the month and not the
    // minutes "mm". For "yyyy" in "dd.MM.yyyy" that is 6 + 4 / 2 = character 8.
    QTest::addColumn<QString>("clickOn"); // a part of the format, clicked in its middle
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDateTime>("expected");
    // Same date and time as the fixture starts with; change them together.
    const QDate d(2026, 12, 14);
    const QTime t(10, 30);
    QTest::newRow("year") << "dd.MM.yyyy"
                          << "yyyy"
                          << "2025" << QDateTime(QDate(2025, 12, 14), t);
    QTest::newRow("day") << "dd.MM.yyyy"
                         << "dd"
                         << "05" << QDateTime(QDate(2026, 12, 5), t);
    QTest::newRow("day then month") << "dd.MM.yyyy"
                                    << "dd"
                                    << "0503" << QDateTime(QDate(2026, 3, 5), t);
    // No day starts with 5 as its first of two digits, so 5 is complete as the day and 3 goes to
    // the month.
    QTest::newRow("one digit day moves on") << "dd.MM.yyyy"
                                            << "dd"
                                            << "53" << QDateTime(QDate(2026, 3, 5), t);
    QTest::newRow("whole date") << "dd.MM.yyyy"
                                << "dd"
                                << "01022024" << QDateTime(QDate(2024, 2, 1), t);
    // A first 1 could still become 10, 11 or 12, so the month has to wait for the second digit.
    QTest::newRow("month of two digits") << "dd.MM.yyyy"
                                         << "MM"
                                         << "11" << QDateTime(QDate(2026, 11, 14), t);
    QTest::newRow("time") << "dd.MM.yyyy hh:mm"
                          << "hh"
                          << "0845" << QDateTime(d, QTime(8, 45));
    QTest::newRow("date and time") << "dd.MM.yyyy hh:mm"
                                   << "dd"
                                   << "020320250715" << QDateTime(QDate(2025, 3, 2), QTime(7, 15));
    QTest::newRow("hour first") << "hh:mm / dd.MM.yyyy"
                                << "hh"
                                << "2359" << QDateTime(d, QTime(23, 59));
    QTest::newRow("year of hour first") << "hh:mm / dd.MM.yyyy"
                                        << "yyyy"
                                        << "1999" << QDateTime(QDate(1999, 12, 14), t);
    // 7 can't begin a two-digit hour, so it stands for 07 and 30 fills the minutes.
    QTest::newRow("time field") << "hh:mm"
                                << "hh"
                                << "730" << QDateTime(d, QTime(7, 30));
    // 3 completes the month and 2024 goes to the year; the day, which isn't displayed, stays 14.
    QTest::newRow("month picker") << "MM-yyyy"
                                  << "MM"
                                  << "32024" << QDateTime(QDate(2024, 3, 14), t);
    QTest::newRow("year picker") << "yyyy"
                                 << "yyyy"
                                 << "2020" << QDateTime(QDate(2020, 12, 14), t);
}

void TstDateTimeTyping::clickThenDigits()
{
    QFETCH(QString, format);
    QFETCH(QString, clickOn);
    QFETCH(QString, keys);
    QFETCH(QDateTime, expected);
    TypingFixture f(format);
    QVERIFY(QTest::qWaitForWindowExposed(&f.edit));
    // Numeric parts are as wide in the text as in the format.
    f.clickCharacter(format.indexOf(clickOn) + clickOn.size() / 2);
    QTest::keyClicks(&f.edit, keys);
    QTest::keyClick(&f.edit, Qt::Key_Enter);
    QCOMPARE(f.edit.dateTime(), expected);
}

void TstDateTimeTyping::installedOnceOnEveryField()
{
    QWidget form;
    auto *date = new QDateEdit(&form);
    auto *time = new QTimeEdit(&form);
    auto *both = new QDateTimeEdit(&form);
    DateTimeTyping::installAll(&form);
    // The repeated call must leave the one helper each field already has.
    DateTimeTyping::installAll(&form);
    for (QDateTimeEdit *edit :
         {static_cast<QDateTimeEdit *>(date), static_cast<QDateTimeEdit *>(time), both}) {
        QVERIFY(DateTimeTyping::isInstalled(edit));
        // Counting children works because the helper is a child object of its field.
        QCOMPARE(edit->findChildren<DateTimeTyping *>().size(), 1);
    }
}

void TstDateTimeTyping::unfinishedEntryKeepsPreviousValue()
{
    // A year left at two digits is no date: the field returns to the last one
    // rather than to its minimum or year 20.
    TypingFixture f(QStringLiteral("dd.MM.yyyy"));
    QVERIFY(QTest::qWaitForWindowExposed(&f.edit));
    // Character 7 of "14.12.2026" lies in the year, which spans 6 to 9.
    f.clickCharacter(7);
    QTest::keyClicks(&f.edit, QStringLiteral("20"));
    QTest::keyClick(&f.edit, Qt::Key_Enter);
    QCOMPARE(f.edit.date(), QDate(2026, 12, 14));
}

QTEST_MAIN(TstDateTimeTyping)
#include "tst_datetimetyping.moc"
