/*
 * Drives the profile dialogs and the main window's profile commands against the shared settings
 * objects, then checks the profile list, the settings file and the credential store. A modal
 * dialog blocks the call that opens it, so each test first arms its answer with whenModal() and
 * then triggers the command. The answer runs while that call is still waiting. Profiles are edited
 * in memory through profiles(), and reach the file and the store when the settings are written.
 * One environment serves all the tests, and init() empties the profile list and the remembered
 * user name before each.
 */
#include "mainwindowtestenv.h"

#include "app/mainwindow.h"
#include "app/profileeditdialog.h"
#include "app/profilelistdialog.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "ui_mainwindow.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// Returns the live list and not a copy. Changing it here alters what the dialogs see, but writes
// nothing to disk by itself.
QList<UserProfile> &profiles()
{
    return ProjectSettings::instance()->profiles();
}

// Takes the texts in the order name, user, password, address, and needs at least four of them. The
// fields are found by object name without a null check, so the names have to match the form.
void fill(ProfileEditDialog *dialog, const QStringList &texts)
{
    const QStringList names{"lineEdit_profileName", "lineEdit_userName_", "lineEdit_password_",
                            "lineEdit_serverAddress"};
    for (int i = 0; i < names.size(); ++i)
        dialog->findChild<QLineEdit *>(names.at(i))->setText(texts.at(i));
}

// click() runs the connected slots before it returns. If the button opens another modal dialog,
// this call waits until that one is closed, so its answer has to be armed beforehand.
void press(QDialog *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QLatin1String(button))->click();
}

} // namespace

// Saved login profiles: the two dialogs over the settings, and the window's
// profile commands. Passwords must end up in the credential store only.
class TstProfiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void saveCurrentProfile();
    void addEditRemoveInList();
    void removeCancelledKeepsList();
    void doubleClickActsOnTheRow_data();
    void doubleClickActsOnTheRow();
    void separatorRefused_data();
    void separatorRefused();
    void storeKeepsOnlyLivePasswords();
    void profileWithoutPasswordAsksFirst_data();
    void profileWithoutPasswordAsksFirst();
    void iconsTakeHues();
    void emptyPlaceShowsNoMenu();
    void profileLoginLogsOutFirst();

private:
    // Shared by the whole class, so settings that init() does not reset carry over from one test
    // to the next.
    std::unique_ptr<MainWindowTestEnv> m_env;
};

void TstProfiles::initTestCase()
{
    m_env = std::make_unique<MainWindowTestEnv>();
}

void TstProfiles::init()
{
    profiles().clear();
    // A user name left behind could make the next MainWindow start the remembered login on its
    // own, as profileLoginLogsOutFirst() relies on.
    ProjectSettings::instance()->setUserName(QString());
}

void TstProfiles::saveCurrentProfile()
{
    InstantSettings *login = InstantSettings::instance();
    // These are the values of the login in use, which the new profile is expected to be filled in
    // with.
    login->setServerIp(QStringLiteral("plant:3344"));
    login->setUserName(QStringLiteral("operator"));
    login->setUserPwd(QStringLiteral("pw-of-operator"));
    MainWindow window(nullptr, {QStringLiteral("tessavane")});

    QStringList shown;
    whenModal<ProfileEditDialog>([&shown](ProfileEditDialog *dialog) {
        // Only direct children are taken, which leaves out line edits nested inside other widgets.
        // They come in the order they were added to the dialog, so the comparison below depends on
        // the form's order too.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            shown << edit->text();
        dialog->findChild<QLineEdit *>("lineEdit_profileName")->setText("Line 1");
        press(dialog, "pushButton_ok");
    });
    window.form()->actionSaveCurrentProfile->trigger();

    QCOMPARE(shown, (QStringList{"New Profile", "operator", "pw-of-operator", "plant:3344"}));
    QCOMPARE(profiles().size(), 1);
    QCOMPARE(profiles().at(0).profileName, QStringLiteral("Line 1"));
    const QByteArray file = m_env->clientSettingsText();
    // The fields are joined with two bars. The password's place is kept but left empty, which is
    // why four bars stand between user and address.
    QVERIFY2(file.contains("Line 1||operator||||plant:3344"), file.constData());
    QVERIFY(!file.contains("pw-of-operator"));
    // The entry is looked up with an empty password in the profile, so its name must not depend on
    // the password. Name, user and address have to match what was saved.
    QCOMPARE(m_env->store()->readPassword(
                 CredentialStore::profileEntry({"Line 1", "operator", "", "plant:3344"}, 0)),
             QStringLiteral("pw-of-operator"));

    // Read back as the next run reads it.
    ProjectSettings reread(new MemoryCredentialStore);
    // The second settings object reads the same file but has a fresh credential store of its own,
    // so only what the file holds can be compared.
    QCOMPARE(reread.profiles().size(), 1);
    QCOMPARE(reread.profiles().at(0).serverAddress, QStringLiteral("plant:3344"));
}

// Follows one dialog through add, edit and remove. The rows and the list have to stay in step
// throughout, since the commands act on a row and not on a name.
void TstProfiles::addEditRemoveInList()
{
    // Both profiles have the same name on purpose: a search by name would find the first one for
    // either row.
    profiles() << UserProfile{"Twin", "a", "pa", "h1"} << UserProfile{"Twin", "b", "pb", "h2"};
    ProfileListDialog dialog;
    QCOMPARE(dialog.model()->rowCount(), 2);

    // Add: an empty profile is kept as it is.
    whenModal<ProfileEditDialog>([](ProfileEditDialog *edit) { press(edit, "pushButton_ok"); });
    press(&dialog, "pushButton_newProfile");
    QCOMPARE(profiles().size(), 3);
    QCOMPARE(dialog.model()->rowCount(), 3);
    QVERIFY(dialog.model()->item(2)->text().isEmpty());

    // Edit replaces the profile of that row only; CANCEL changes nothing.
    QListView *list = dialog.findChild<QListView *>("listView");
    dialog.resize(300, 400);
    // The rows have no dependable position until the dialog is laid out, and visualRect() below
    // needs one.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect first = list->visualRect(dialog.model()->index(0, 0));
    // The menu is closed without a choice, but opening it has already picked the row. The edit
    // calls below work on that picked row.
    whenModal<QMenu>([](QMenu *menu) { menu->close(); });
    dialog.onCustomContextMenu(first.center());
    QCOMPARE(dialog.contextProfile().userName, QStringLiteral("a")); // the row's, not the name's

    whenModal<ProfileEditDialog>([](ProfileEditDialog *edit) { press(edit, "pushButton_cancel"); });
    dialog.onEditProfile();
    QCOMPARE(profiles().at(0).userName, QStringLiteral("a"));

    whenModal<ProfileEditDialog>([](ProfileEditDialog *edit) {
        fill(edit, {"Renamed", "c", "pc", "h3"});
        press(edit, "pushButton_ok");
    });
    // No menu is opened again after the cancelled edit, so cancelling has to leave the picked row
    // as it was.
    dialog.onEditProfile();
    QCOMPARE(profiles().at(0).profileName, QStringLiteral("Renamed"));
    QCOMPARE(profiles().at(1).profileName, QStringLiteral("Twin"));
    QCOMPARE(profiles().at(1).userName, QStringLiteral("b"));
    QCOMPARE(dialog.model()->item(0)->text(), QStringLiteral("Renamed"));
    QVERIFY(!m_env->clientSettingsText().contains("pc"));

    // Remove takes the row's profile, also among equal names.
    profiles()[0].profileName = QStringLiteral("Twin");
    // The row is found by its index in the model. Renaming the first profile in the list directly
    // does not refresh the dialog, and this does not need it to.
    const QRect second = list->visualRect(dialog.model()->index(1, 0));
    whenModal<QMenu>([](QMenu *menu) { menu->close(); });
    dialog.onCustomContextMenu(second.center());
    whenModal<QMessageBox>([](QMessageBox *box) {
        QCOMPARE(box->text(), QStringLiteral("The profile will be removed\nDo you want to proceed?"));
        box->button(QMessageBox::Ok)->click();
    });
    dialog.onRemoveProfile();
    // There were three profiles: the edited one, its twin and the empty one added above. Removing
    // row 1 takes the twin with user b and leaves c in front of the empty one.
    QCOMPARE(profiles().size(), 2);
    QCOMPARE(profiles().at(0).userName, QStringLiteral("c"));
    QCOMPARE(dialog.model()->rowCount(), 2);
}

void TstProfiles::removeCancelledKeepsList()
{
    profiles() << UserProfile{"One", "a", "pa", "h1"};
    // Written first so that the file already matches the list. Otherwise an unrelated first write
    // could not be told from one made by the cancelled removal.
    ProjectSettings::instance()->writeSettings();
    const QByteArray before = m_env->clientSettingsText();
    ProfileListDialog dialog;
    whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Cancel)->click(); });
    dialog.onRemoveProfile();
    QCOMPARE(profiles().size(), 1);
    QCOMPARE(m_env->clientSettingsText(), before);
}

// A double click on a profile, or Enter on the one picked, logs in with it.
void TstProfiles::doubleClickActsOnTheRow_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("double click") << false;
    QTest::newRow("Enter") << true;
}

void TstProfiles::doubleClickActsOnTheRow()
{
    QFETCH(bool, byKey);
    profiles() << UserProfile{"Twin", "a", "pa", "h1"} << UserProfile{"Other", "x", "px", "hx"}
               << UserProfile{"Twin", "b", "pb", "h2"};
    // Rows 0 and 2 share the name Twin but differ in user and password, so a dialog that looked
    // the profile up by name would return a for row 2 instead of b.
    for (const int row : {0, 2}) {
        // Accepting ends a dialog, so each row gets a new one.
        ProfileListDialog dialog;
        QListView *list = dialog.findChild<QListView *>("listView");
        const QModelIndex index = dialog.model()->index(row, 0);
        if (byKey) {
            // A key press needs a shown list with the focus and a current row. The double click is
            // emitted as a signal and needs none of these.
            dialog.show();
            list->setFocus();
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            emit list->doubleClicked(index);
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.retProfile().userName, profiles().at(row).userName);
        QCOMPARE(dialog.retProfile().password, profiles().at(row).password);
    }
}

void TstProfiles::separatorRefused_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("separator in name") << QStringList{"A||B", "u", "p", "h"} << false;
    QTest::newRow("separator in user") << QStringList{"A", "u||v", "p", "h"} << false;
    QTest::newRow("separator in address") << QStringList{"A", "u", "p", "h||1"} << false;
    // Joined with the next field this would read A|||u. Split from the left at two bars, that
    // gives A and |u, so the bar would move from the name to the user.
    QTest::newRow("name ends with bar") << QStringList{"A|", "u", "p", "h"} << false;
    QTest::newRow("address begins with bar") << QStringList{"A", "u", "p", "|h"} << false;
    // The password is not written into the joined line but kept in the credential store, so bars
    // in it cannot break the fields apart.
    QTest::newRow("separator in password") << QStringList{"A", "u", "p||q", "h"} << true;
    // A single bar inside a field does not form a separator and comes back unchanged.
    QTest::newRow("single bars") << QStringList{"A|B", "u", "p", "h"} << true;
}

void TstProfiles::separatorRefused()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, accepted);
    ProfileListDialog dialog;
    bool warned = false;
    whenModal<ProfileEditDialog>([&warned, fields, accepted](ProfileEditDialog *edit) {
        fill(edit, fields);
        // Armed before OK is pressed, because the warning opens inside that press and blocks it.
        // For accepted fields no answer is armed, since no warning is expected.
        if (!accepted)
            whenModal<QMessageBox>([&warned, edit](QMessageBox *box) {
                warned = true;
                box->accept();
                // The edit dialog stays open after the warning, and without this the press on the
                // new-profile button further down would not return.
                press(edit, "pushButton_cancel"); // the dialog stayed open for a correction
            });
        press(edit, "pushButton_ok");
    });
    press(&dialog, "pushButton_newProfile");
    QTRY_VERIFY(accepted || warned);
    QCOMPARE(warned, !accepted);
    // The list was emptied by init(), so a refused profile leaves it at 0 and an accepted one
    // makes it 1.
    QCOMPARE(profiles().size(), accepted ? 1 : 0);
    if (!accepted)
        return;
    // What was stored comes back whole at the next start.
    ProjectSettings reread(new MemoryCredentialStore);
    QCOMPARE(reread.profiles().size(), 1);
    QCOMPARE(reread.profiles().at(0).profileName, fields.at(0));
}

// Writes the settings three times and checks after each that the store holds the passwords still
// in use. Entries are named after their profile or login, so a changed address makes a new entry
// and leaves an old one to be removed.
void TstProfiles::storeKeepsOnlyLivePasswords()
{
    CredentialStore *store = m_env->store();
    ProjectSettings *settings = ProjectSettings::instance();
    settings->setServerIp(QStringLiteral("old:1"));
    settings->setUserName(QStringLiteral("rem"));
    settings->setUserPwd(QStringLiteral("rem-pw"));
    profiles() << UserProfile{"Gone", "g", "pg", "hg"} << UserProfile{"Moved", "m", "pm", "before:1"};
    settings->writeSettings();
    // Shows that the entry was really there. Without this, finding it empty after the next write
    // would prove nothing.
    QCOMPARE(store->readPassword(CredentialStore::profileEntry({"Gone", "g", "", "hg"}, 0)),
             QStringLiteral("pg"));

    // Removed profile, re-addressed profile, another remembered login.
    profiles().removeFirst();
    // Moved is at index 0 now that Gone has been taken out. Its address is part of the entry's
    // name, so the next write has to drop the entry for before:1 and store pm under after:1.
    profiles()[0].serverAddress = QStringLiteral("after:1");
    // The user and password stay the same and only the server changes, which is enough to give the
    // remembered login another entry.
    settings->setServerIp(QStringLiteral("new:1"));
    settings->writeSettings();
    QVERIFY(store->readPassword(CredentialStore::profileEntry({"Gone", "g", "", "hg"}, 0)).isEmpty());
    QVERIFY(store->readPassword(CredentialStore::profileEntry({"Moved", "m", "", "before:1"}, 0)).isEmpty());
    QVERIFY(store->readPassword(CredentialStore::rememberedLoginEntry("old:1", "rem")).isEmpty());
    QCOMPARE(store->readPassword(CredentialStore::profileEntry({"Moved", "m", "", "after:1"}, 0)),
             QStringLiteral("pm"));
    QCOMPARE(store->readPassword(CredentialStore::rememberedLoginEntry("new:1", "rem")),
             QStringLiteral("rem-pw"));

    // Nothing left to keep: nothing left in the store.
    settings->setServerIp(QStringLiteral("127.0.0.1"));
    // With no user name there is no remembered login, and its password has to leave the store
    // although it was not cleared here.
    settings->setUserName(QString());
    profiles().clear();
    settings->writeSettings();
    QVERIFY(store->readPassword(CredentialStore::profileEntry({"Moved", "m", "", "after:1"}, 0)).isEmpty());
    QVERIFY(store->readPassword(CredentialStore::rememberedLoginEntry("new:1", "rem")).isEmpty());
}

void TstProfiles::profileWithoutPasswordAsksFirst_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("cancelled") << false;
    QTest::newRow("answered") << true;
}

void TstProfiles::profileWithoutPasswordAsksFirst()
{
    QFETCH(bool, answered);
    profiles() << UserProfile{"No password", "operator", QString(), "127.0.0.1:1"};
    InstantSettings::instance()->setServerIp(QStringLiteral("current:1"));
    InstantSettings::instance()->setUserName(QStringLiteral("current"));
    MainWindow window(nullptr, {QStringLiteral("tessavane")});
    // Puts another login in progress first, so that the cancelled case has something to leave
    // running.
    window.loginServer(UserProfile{"Current", "current", "cur-pw", "current:1"}, false);
    QVERIFY(CoreApp::instance()->isStateTimerActive());

    whenModal<ProfileListDialog>([answered](ProfileListDialog *dialog) {
        // Armed from within the answer to the list dialog, before the double click there, as the
        // password question opens as a result of that click.
        whenModal<QInputDialog>([answered](QInputDialog *ask) {
            if (!answered) {
                ask->reject();
                return;
            }
            ask->setTextValue(QStringLiteral("typed-pw"));
            ask->accept();
        });
        QListView *list = dialog->findChild<QListView *>("listView");
        emit list->doubleClicked(dialog->model()->index(0, 0));
    });
    // Returns only after the list and the password question are closed, so the checks below see
    // the final state.
    window.form()->toolButton_profiles->click();

    const InstantSettings *login = InstantSettings::instance();
    // Cancelled: the current login goes on untouched.
    QCOMPARE(login->userName(), answered ? QStringLiteral("operator") : QStringLiteral("current"));
    QCOMPARE(login->userPwd(), answered ? QStringLiteral("typed-pw") : QStringLiteral("cur-pw"));
    // Holds in both cases: either the earlier login goes on, or the one with the typed password
    // has started.
    QVERIFY(CoreApp::instance()->isStateTimerActive());
}

void TstProfiles::iconsTakeHues()
{
    // The three values fit (index + 1) * 30 taken modulo 360: index 0 gives 30, index 11 gives 360
    // and so 0, and index 12 gives 390 and so 30 again. The hues repeat after twelve.
    QCOMPARE(ProfileListDialog::hueOf(0), 30);
    QCOMPARE(ProfileListDialog::hueOf(11), 0);
    QCOMPARE(ProfileListDialog::hueOf(12), 30);

    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor::fromHsv(200, 40, 180, 255));
    image.setPixelColor(1, 0, QColor::fromHsv(10, 90, 60, 100));
    // The hue is passed in, so the result is not random. Each pixel takes that hue at full
    // saturation and keeps its own brightness and alpha, which preserves the icon's shading and
    // soft edges.
    const QImage out = ProfileListDialog::randomColored(image, 120);
    for (int x = 0; x < 2; ++x) {
        const QColor in = image.pixelColor(x, 0), c = out.pixelColor(x, 0);
        QCOMPARE(c.hsvHue(), 120);
        QCOMPARE(c.hsvSaturation(), 255);
        QCOMPARE(c.value(), in.value());
        QCOMPARE(c.alpha(), in.alpha());
    }
}

void TstProfiles::emptyPlaceShowsNoMenu()
{
    profiles() << UserProfile{"One", "a", "pa", "h1"};
    ProfileListDialog dialog;
    dialog.resize(300, 400);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog is 300 by 400 with a single row at the top of the list, so this point lies below
    // the row.
    dialog.onCustomContextMenu(QPoint(250, 250)); // would block if a menu opened
    // An empty profile means that no row was picked.
    QVERIFY(dialog.contextProfile().profileName.isEmpty());
}

// Starts a profile login while the remembered one is running. The remembered login has to be set
// up before the window is built, because the window starts it on creation.
void TstProfiles::profileLoginLogsOutFirst()
{
    ProjectSettings::instance()->setServerIp(QStringLiteral("remembered:1"));
    ProjectSettings::instance()->setUserName(QStringLiteral("rem"));
    ProjectSettings::instance()->setUserPwd(QStringLiteral("rem-pw"));
    ProjectSettings::instance()->setRememberUser(true);
    profiles() << UserProfile{"Line 2", "operator", "op-pw", "127.0.0.1:1"};
    MainWindow window(nullptr, {QStringLiteral("tessavane")});
    QVERIFY(CoreApp::instance()->isStateTimerActive()); // the remembered login runs

    whenModal<ProfileListDialog>([](ProfileListDialog *dialog) {
        QListView *list = dialog->findChild<QListView *>("listView");
        emit list->doubleClicked(dialog->model()->index(0, 0));
    });
    window.form()->toolButton_profiles->click();

    const InstantSettings *login = InstantSettings::instance();
    // InstantSettings holds the login in use and has to carry the profile's values, as do the
    // window's own fields below. ProjectSettings holds the remembered login and is checked
    // separately.
    QCOMPARE(login->userName(), QStringLiteral("operator"));
    QCOMPARE(login->userPwd(), QStringLiteral("op-pw"));
    QCOMPARE(login->serverIp(), QStringLiteral("127.0.0.1:1"));
    QCOMPARE(window.form()->lineEdit_address->text(), QStringLiteral("127.0.0.1:1"));
    QCOMPARE(window.form()->lineEdit_password->text(), QStringLiteral("op-pw"));
    QCOMPARE(window.form()->label_info->text(), QStringLiteral("Connecting..."));
    QVERIFY(CoreApp::instance()->isStateTimerActive());
    // Not remembered: the remembered password goes with the next write.
    QVERIFY(!ProjectSettings::instance()->rememberUser());
    // The remembered address itself stays. Only the flag is cleared, and the stored password
    // follows when the settings are written.
    QCOMPARE(ProjectSettings::instance()->serverIp(), QStringLiteral("remembered:1"));
    window.writeSettings();
    QVERIFY(
        m_env->store()->readPassword(CredentialStore::rememberedLoginEntry("remembered:1", "rem")).isEmpty());
    // Dropping the remembered password must not take the profile's own with it. The two are
    // separate entries in the same store.
    QCOMPARE(m_env->store()->readPassword(
                 CredentialStore::profileEntry({"Line 2", "operator", "", "127.0.0.1:1"}, 0)),
             QStringLiteral("op-pw"));
}

QTEST_MAIN(TstProfiles)
#include "tst_profiles.moc"
