/*
 * Follows saved report queries from the server's joined text, through the panel that lists,
 * filters, applies, saves and removes them, to the files they are written to. Panel tests hand the
 * panel a list the test owns and then check both that list and the rows, because a row points at
 * its list entry instead of holding a copy. FakeWindow takes the place of the server side and can
 * refuse requests. Message boxes go to `shown` through a presenter set before each test, so a test
 * can count them and nothing blocks on a dialog.
 */
#include "reports/queries/messagehandler.h"
#include "reports/queries/savedfilters.h"
#include "reports/queries/savedqueries.h"
#include "reports/window/navbar.h"
#include "support/clippedby.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

// Records what a panel asks of its report window; `reachable` false plays a
// window whose requests do not reach the server.
struct FakeWindow : SavedFilterHost
{
    // Accepted requests in the order they came; a refused one leaves no trace here.
    QList<ReportQueryData> saved;
    QStringList deleted;
    // Read on each request, and also the answer the panel gets back.
    bool reachable = true;
    bool saveFilter(ReportQueryData query) override
    {
        if (reachable)
            saved.append(query);
        return reachable;
    }
    bool deleteFilter(const QString &name) override
    {
        if (reachable)
            deleted.append(name);
        return reachable;
    }
};

// The single tag id matters: a tag query without tags is refused with a warning, as the "{}" row
// of linkedQueries_data shows. The content number decides which kind of list shows the query.
static ReportQueryData named(const QString &name, int content = 0)
{
    ReportQueryData q;
    q.queryname = name;
    q.contentType = content;
    q.tagfilter.itemIdList = {1};
    return q;
}

class TstSavedQueries : public QObject
{
    Q_OBJECT

    QList<MessageHandler::Box> shown;

    // Walks the layout and not the child list, because new rows go in at the top and creation
    // order is therefore not display order. Layout items that hold no row widget fail the cast and
    // are skipped. Take a new list after a removal, since the pointers of removed rows die with
    // them.
    static QList<QuerLinkWidget *> rows(SavedFilters &panel)
    {
        // Rows top to bottom as the layout holds them.
        QList<QuerLinkWidget *> result;
        QLayout *layout = panel.findChild<QWidget *>("widget_filterLines")->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto *row = qobject_cast<QuerLinkWidget *>(layout->itemAt(i)->widget()))
                result.append(row);
        return result;
    }
    // The panel in one of its two places: the tag page's column, or the
    // event page's navigation bar as that page sets it up.
    static void place(QBoxLayout *layout, SavedFilters *panel, bool inNavBar)
    {
        if (!inNavBar) {
            // The panel is created without a parent; adding it here gives it to the layout's
            // widget, which then frees it.
            layout->addWidget(panel);
            return;
        }
        auto *bar = new NavBar;
        bar->addPage(panel, QStringLiteral("Saved Filters"), QIcon());
        // A style sheet also applies to the widgets inside the bar, so the contrast test judges
        // the names in the colours they have there.
        bar->setStyleSheet(NavBar::loadStyle(QStringLiteral("office2007silver")));
        bar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        layout->addWidget(bar);
    }
    // Reads names through each row's entry pointer and not from its label. The list must still be
    // alive, and a row left on a stale entry would show up here.
    static QStringList rowNames(SavedFilters &panel)
    {
        QStringList names;
        for (QuerLinkWidget *row : rows(panel))
            names << row->getRepDat()->queryname;
        return names;
    }

private slots:
    void init()
    {
        // Qt Test runs this before every data row too, so box counts start from zero each time.
        shown.clear();
        MessageHandler::setPresenter([this](const MessageHandler::Box &box) { shown.append(box); });
    }
    // The presenter captures this object, so it is taken out again before the object can go away.
    void cleanup() { MessageHandler::setPresenter(nullptr); }

    // `names` holds one item per part expected from the split, with an empty string where a part
    // did not load as a query.
    void serverList_data()
    {
        const QString a = named("A", 3).toJsonString();
        const QString b = named("B", 0).toJsonString();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("warnings");
        QTest::newRow("empty") << QString() << QStringList() << 0;
        QTest::newRow("separator only") << ":::::" << QStringList() << 0;
        // The separator at the end must not produce a third, empty part.
        QTest::newRow("two with trailing separator")
            << a + ":::::" + b + ":::::" << QStringList{"A", "B"} << 0;
        // Ten colons are two separators with nothing between them; that empty part is dropped.
        QTest::newRow("doubled separator") << a + "::::::::::" + b << QStringList{"A", "B"} << 0;
        // A part that is no JSON object stays a fresh record: listed and
        // invalid, but never a message box (the list arrives during the load).
        QTest::newRow("malformed entry") << a + ":::::{broken:::::" + b << QStringList{"A", "", "B"} << 0;
        // Well-formed JSON, but an array and not an object, so it ends as a blank record like
        // broken text does.
        QTest::newRow("json array entry") << "[1,2]" << QStringList{""} << 0;
        // Half of the text lacks the closing brace, so it cannot parse; it still counts as one
        // part.
        QTest::newRow("cut inside an entry") << a.left(a.size() / 2) << QStringList{""} << 0;
    }
    // Splits the text and loads each part in turn. An empty name marks a part that failed to load,
    // and such a record must be invalid and still carry its starting values, 2 and -1.0.
    void serverList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(int, warnings);
        QStringList got;
        for (const QString &part : SavedQueries::splitServerList(text)) {
            const ReportQueryData q = SavedQueries::loadFilter(part);
            got << q.queryname;
            if (q.queryname.isEmpty()) {
                QVERIFY(!q.valid);
                QCOMPARE(q.timeinterval.intervaltip, 2);
                QCOMPARE(q.reservedVal, -1.0);
            } else
                QVERIFY(q.valid);
        }
        QCOMPARE(got, names);
        QCOMPARE(shown.size(), warnings);
    }

    // `runs` is expected both as the return value and as the query's valid flag. An empty
    // `warning` means that no box may appear, which separates text that does not parse (silent)
    // from a query that parses but lacks tags (one box).
    void linkedQueries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("warning");
        QTest::newRow("tag query") << named("L").toJsonString() << true << "";
        QTest::newRow("empty object has no tags") << "{}" << false << "No tags selected ! ";
        QTest::newRow("broken json") << "{\"queryname\": " << false << "";
        QTest::newRow("array") << "[{}]" << false << "";
        // Content 2 is accepted without tags, unlike the "{}" row above.
        QTest::newRow("events need nothing") << "{\"contentType\": 2}" << true << "";
    }
    void linkedQueries()
    {
        QFETCH(QString, text);
        QFETCH(bool, runs);
        QFETCH(QString, warning);
        ReportQueryData q;
        QCOMPARE(SavedQueries::linkedQuery(text, &q), runs);
        QCOMPARE(q.valid, runs);
        QCOMPARE(shown.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(shown.first().text, warning);
    }

    // A saved query's name reads clearly where the panel stands: alone on the tag
    // page and as a page of the event page's navigation bar with its style.
    void namesReadable_data()
    {
        QTest::addColumn<bool>("inNavBar");
        QTest::newRow("tag page") << false;
        QTest::newRow("navigation bar") << true;
    }
    // Renders the link for real and measures the contrast of its pixels, so colours from the
    // palette, the style sheet and the rich text are all covered.
    void namesReadable()
    {
        QFETCH(bool, inNavBar);
        // Declared before the window, so it is destroyed after the panel whose rows point into it.
        QList<ReportQueryData> list{named("Nightly tank levels", 0)};
        QWidget window;
        auto *panel = new SavedFilters;
        place(new QVBoxLayout(&window), panel, inNavBar);
        panel->setSavedQueries(RC_TAGLOGS, &list);
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QuerLink *link = panel->findChild<QuerLink *>();
        QVERIFY(link);
        // Inside the bar the link may become visible only after some events have run.
        QTRY_VERIFY(link->isVisible());
        // The colour farthest from the background is the text's.
        const QImage image = window.grab(QRect(link->mapTo(&window, QPoint()), link->size())).toImage();
        // Relative luminance from 0 for black to 1 for white. Each channel is scaled to 0..1 and
        // made linear before weighting, and the weights add up to 1.
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
        };
        // Takes the corner pixel as background, which holds as long as no letter reaches the
        // corner of the link.
        const double background = luminance(image.pixelColor(0, 0));
        double text = background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Smoothed letter edges lie between the two colours; keeping the extreme value
                // makes them irrelevant.
                const double l = luminance(image.pixelColor(x, y));
                if (std::abs(l - background) > std::abs(text - background))
                    text = l;
            }
        // Max over min makes the ratio work for light text on dark as well. Black on white gives
        // 1.05 / 0.05 = 21; text equal to its background gives 1 and fails.
        const double contrast = (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(contrast)));
    }

    // A panel as narrow as its place lets it be, in either of its places, with
    // a name longer than the panel is wide: the search box is shown whole.
    void searchBoxWholeInNarrowPanel_data() { namesReadable_data(); }
    void searchBoxWholeInNarrowPanel()
    {
        QFETCH(bool, inNavBar);
        QList<ReportQueryData> list{
            named("Tank level and temperature over the last hour for the morning shift")};
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *panel = new SavedFilters;
        place(layout, panel, inNavBar);
        auto *rest = new QWidget;
        // The expanding neighbour takes the spare width, so the panel is not stretched beyond what
        // it asks for.
        rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(rest);
        panel->setSavedQueries(RC_TAGLOGS, &list);
        // Asked for after the list is set, so a long name that widened the panel's minimum would
        // already count.
        window.resize(layout->minimumSize().width(), 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *search = panel->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"));
        QVERIFY(search);
        QTRY_VERIFY(search->isVisible() && panel->findChild<QuerLink *>()->isVisible());
        // Inside every widget it lies in: none of them clips it.
        const QWidget *cut = tvtest::clippedBy(search, &window);
        // The message may be evaluated even when the check passes, so the class name is asked for
        // only if there is a widget.
        QVERIFY2(!cut, cut ? cut->metaObject()->className() : "");
    }

    // Rows of both calls add up: [stat], then [raw1, stat], then [raw2, raw1, stat]. The entry of
    // kind 2 belongs to neither call and gets no row.
    void panelListsByKindNewestFirst()
    {
        QList<ReportQueryData> list{named("raw1", 0), named("stat", 3), named("event", 2), named("raw2", 0)};
        SavedFilters panel;
        panel.setSavedQueries(RC_TAGSTATISTICS, &list);
        panel.setSavedQueries(RC_TAGLOGS, &list);
        // Statistics first, then raw queries, each added at the top.
        QCOMPARE(rowNames(panel), (QStringList{"raw2", "raw1", "stat"}));
        QCOMPARE(panel.savedQueries(), &list);
    }

    // A save is matched by name. "Temperatures" is known, so its entry is overwritten in place and
    // the list stays at one; "Pressure" is new, so it goes to the end of the list but to the top
    // of the rows.
    void saveReplacesOrAppends()
    {
        QList<ReportQueryData> list{named("Temperatures")};
        FakeWindow window;
        SavedFilters panel;
        panel.setParentWin(&window);
        panel.setSavedQueries(RC_TAGLOGS, &list);

        ReportQueryData changed = named("Temperatures");
        changed.limitRowCount = 77;
        panel.addNewSavedFilter(changed);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().limitRowCount, 77);
        QCOMPARE(rowNames(panel), QStringList{"Temperatures"});

        panel.addNewSavedFilter(named("Pressure"));
        QCOMPARE(list.size(), 2);
        // Appending can move the list's storage, and the names are read through the rows'
        // pointers, so this also needs the rows to follow the move.
        QCOMPARE(rowNames(panel), (QStringList{"Pressure", "Temperatures"}));
        QCOMPARE(window.saved.size(), 2); // the server gets the replacement too
        QCOMPARE(window.saved.first().limitRowCount, 77);

        // Saved before the server's list arrived: still sent.
        FakeWindow early;
        SavedFilters fresh;
        fresh.setParentWin(&early);
        QVERIFY(fresh.addNewSavedFilter(named("First")));
        QCOMPARE(early.saved.size(), 1);
    }

    // What did not reach the server is neither listed as saved nor taken off
    // the list: the panel shows what the server holds.
    void requestsNotSentChangeNothing()
    {
        QList<ReportQueryData> list{named("Temperatures")};
        FakeWindow window;
        window.reachable = false;
        SavedFilters panel;
        panel.setParentWin(&window);
        panel.setSavedQueries(RC_TAGLOGS, &list);

        QVERIFY(!panel.addNewSavedFilter(named("Pressure")));
        ReportQueryData changed = named("Temperatures");
        // Differs from the untouched entry's 0, so an overwrite that should not have happened is
        // visible below.
        changed.limitRowCount = 77;
        QVERIFY(!panel.addNewSavedFilter(changed));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().limitRowCount, 0);
        QCOMPARE(rowNames(panel), QStringList{"Temperatures"});

        rows(panel).first()->getLinkRemover()->click();
        // Objects released with deleteLater go only when their event is delivered, and a test body
        // runs no event loop. Without this flush a removed row could still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list.size(), 1);
        QCOMPARE(rowNames(panel), QStringList{"Temperatures"});

        // A panel without a window has nowhere to send to.
        SavedFilters alone;
        alone.setSavedQueries(RC_TAGLOGS, &list);
        QVERIFY(!alone.addNewSavedFilter(named("Flow")));
        QCOMPARE(list.size(), 1);
    }

    // Compares addresses, not contents: the receiver gets a pointer into the caller's list, which
    // stays good only while the list keeps that element in place.
    void linkDeliversTheEntryItself()
    {
        QList<ReportQueryData> list{named("Q")};
        SavedFilters panel;
        panel.setSavedQueries(RC_TAGLOGS, &list);
        QList<ReportQueryData *> applied;
        connect(&panel, &SavedFilters::applyFilter, [&](ReportQueryData *entry) { applied.append(entry); });
        auto *link = rows(panel).first()->findChild<QuerLink *>();
        QVERIFY(link->text().contains(">Q</a>"));
        QVERIFY(!link->text().contains("\"queryname\"")); // the JSON is escaped in the link target
        // The meaningless target shows that the row answers with its own entry and does not read
        // the link text.
        emit link->linkActivated("ignored");
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first(), &list.first());
    }

    // Rows run opposite to the list, as Other, list[1], list[0], so row 1 shows the second "Dup".
    // Its limit of 2 tells it from the first, whose limit is 0.
    void removeDeletesTheRowsOwnEntry()
    {
        // Two entries of one name, as two server lists can bring.
        QList<ReportQueryData> list{named("Dup"), named("Dup"), named("Other")};
        list[1].limitRowCount = 2;
        FakeWindow window;
        SavedFilters panel;
        panel.setParentWin(&window);
        panel.setSavedQueries(RC_TAGLOGS, &list);
        QuerLinkWidget *second = rows(panel).at(1); // shows list[1]
        QCOMPARE(second->getRepDat(), &list[1]);

        second->getLinkRemover()->click();
        QCOMPARE(window.deleted, QStringList{"Dup"});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).queryname, QString("Dup")); // the other entry of that name stays
        QCOMPARE(list.at(0).limitRowCount, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto left = rows(panel);
        QCOMPARE(left.size(), 2);
        // "Other" moved from index 2 to index 1 when the entry was erased, so its row's pointer
        // has to move along with it.
        for (QuerLinkWidget *row : left)
            QVERIFY(row->getRepDat() == &list[0] || row->getRepDat() == &list[1]);
    }

    // Setting the same list again does not clear the rows, so one entry has two. Removing it
    // through either row must take both away, or the second would point at a freed entry.
    void removeEntryShownTwice()
    {
        QList<ReportQueryData> list{named("Twice")};
        FakeWindow window;
        SavedFilters panel;
        panel.setParentWin(&window);
        panel.setSavedQueries(RC_TAGLOGS, &list);
        panel.setSavedQueries(RC_TAGLOGS, &list); // rows are added again
        QCOMPARE(rows(panel).size(), 2);
        rows(panel).first()->getLinkRemover()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list.isEmpty());
        QVERIFY(rows(panel).isEmpty()); // no row is left on the freed entry
        // Typing makes the panel go through its rows, which would touch the freed entry if one
        // were still remembered.
        panel.findChild<QLineEdit *>("lineEdit_filter")->setText("t");
    }

    void nameFilter()
    {
        QList<ReportQueryData> list{named("Temperatures"), named("tempdaily"), named("Pressure")};
        SavedFilters panel;
        panel.setSavedQueries(RC_TAGLOGS, &list);
        // isVisible is false for children of a window that was never shown, so without this no row
        // would count.
        panel.show();
        auto *edit = panel.findChild<QLineEdit *>("lineEdit_filter");
        // Upper case on purpose: the match ignores case and keeps both temp names, while
        // "Pressure" is hidden.
        edit->setText("TEMP");
        QStringList visible;
        for (QuerLinkWidget *row : rows(panel))
            if (row->isVisible())
                visible << row->getRepDat()->queryname;
        QCOMPARE(visible, (QStringList{"tempdaily", "Temperatures"}));
        edit->clear();
        for (QuerLinkWidget *row : rows(panel))
            QVERIFY(row->isVisible());
    }

    // OK follows whether the field is empty, nothing more: two blanks enable it and come back
    // untrimmed.
    void nameDialog()
    {
        AddNewFilterDialog dialog;
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
        auto *edit = dialog.findChild<QLineEdit *>("lineEdit_filtername");
        QVERIFY(!ok->isEnabled());
        edit->setText("  ");
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.filterName(), QString("  "));
        edit->clear();
        QVERIFY(!ok->isEnabled());
    }

    void localFiles()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QList<ReportQueryData> list{named("Good"), named("../escape"), named(".."), named("")};
        // Entries whose names cannot serve as file names are passed over without failing the call,
        // so one of the four is written and the result is still true.
        QVERIFY(SavedQueries::saveFilterSettings(list, home.path(), "Plant"));
        const QDir folder(home.path() + "/ReportFilters/Plant");
        QCOMPARE(folder.entryList(QDir::Files), QStringList{"Good.json"});
        // Joined to the Plant folder as it stands, "../escape" would land here, outside the folder
        // listed above.
        QVERIFY(!QFile::exists(home.path() + "/ReportFilters/escape.json"));
        QFile file(folder.filePath("Good.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReportQueryData back;
        QVERIFY(back.fromJsonString(QString::fromUtf8(file.readAll())));
        QCOMPARE(back.queryname, QString("Good"));

        // A project name that is no folder name writes nothing.
        QVERIFY(!SavedQueries::saveFilterSettings(list, home.path(), "../x"));
        // This is where "../x" would lead from ReportFilters.
        QVERIFY(!QDir(home.path() + "/x").exists());
    }
};

// Provides the QApplication that the widgets need. The moc output is included below because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstSavedQueries)
#include "tst_savedqueries.moc"
