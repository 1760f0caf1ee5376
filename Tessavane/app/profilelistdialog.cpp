/*
 * Shows the profiles held by ProjectSettings as icons, row i being profile i, and lets the
 * operator pick, add, edit or remove one. A double click copies the profile and accepts the
 * dialog, after which retProfile hands it out. The context menu, also reached by a long touch,
 * first notes the row and a copy of its profile for the edit and remove slots. Changes go into the
 * shared list, which is then written out and shown anew.
 */
#include "profilelistdialog.h"

#include "mainwindowresources.h"
#include "profileeditdialog.h"
#include "ui_profilelistdialog.h"

#include "core/projectsettings.h"
#include "widgets/kit/enteractivates.h"
#include "widgets/kit/nestedloop.h"

#include <QGestureEvent>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTapAndHoldGesture>

ProfileListDialog::ProfileListDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProfileListDialog)
{
    // Must come before the icons below are loaded, as their ":/images/" paths resolve only once
    // the resources are registered.
    initMainWindowResources();
    ui->setupUi(this);
    m_model = new QStandardItemModel(ui->listView);
    m_menu = new QMenu(ui->listView);
    QAction *edit = m_menu->addAction(QIcon(QStringLiteral(":/images/write-value.gif")), tr("Edit Profile"));
    QAction *remove =
        m_menu->addAction(QIcon(QStringLiteral(":/images/disconnected.png")), tr("Remove Profile"));
    connect(edit, &QAction::triggered, this, &ProfileListDialog::onEditProfile);
    connect(remove, &QAction::triggered, this, &ProfileListDialog::onRemoveProfile);

    ui->listView->setModel(m_model);
    ui->listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->listView, &QWidget::customContextMenuRequested, this,
            &ProfileListDialog::onCustomContextMenu);
    ui->listView->setResizeMode(QListView::Adjust);
    ui->listView->setGridSize(QSize(96, 96));
    EnterActivates::install(ui->listView);
    loadProfiles();
    grabGesture(Qt::TapAndHoldGesture);
}

ProfileListDialog::~ProfileListDialog()
{
    delete ui;
}

void ProfileListDialog::loadProfiles()
{
    // Clearing drops the columns too, so the count is set again. Model indexes taken before this
    // call are no longer valid.
    m_model->clear();
    m_model->setColumnCount(1);
    ui->listView->setModelColumn(0);
    const QImage base(QStringLiteral(":/images/user-icon2.png"));
    const QList<UserProfile> &profiles = ProjectSettings::instance()->profiles();
    for (int i = 0; i < profiles.size(); ++i) {
        // The colour follows the position: profile 0 gets hue 30, profile 1 gets 60, profile 11
        // gets 0 and profile 12 starts over at 30. Removing a profile therefore recolours those
        // after it.
        auto *item = new QStandardItem(QIcon(QPixmap::fromImage(randomColored(base, hueOf(i)))),
                                       profiles.at(i).profileName);
        item->setToolTip(profiles.at(i).profileName);
        item->setEditable(false);
        m_model->setItem(i, 0, item);
    }
}

// Gives each pixel the hue at full saturation and keeps its brightness and alpha, so the same
// input gives the same picture. With hue 0, white turns pure red while black stays black. The hue
// has to be within 0 to 359.
QImage ProfileListDialog::randomColored(QImage image, int hue)
{
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            image.setPixelColor(x, y, QColor::fromHsv(hue, 255, c.value(), c.alpha()));
        }
    }
    return image;
}

int ProfileListDialog::profileRow(const QModelIndex &index) const
{
    // Rows are the saved profiles in list order; names may repeat, rows not.
    const int row = index.isValid() ? index.row() : -1;
    // With three profiles, rows 0 to 2 pass; a click on empty space has an invalid index and gives
    // -1.
    return row >= 0 && row < ProjectSettings::instance()->profiles().size() ? row : -1;
}

void ProfileListDialog::on_pushButton_close_clicked()
{
    reject();
}

void ProfileListDialog::on_listView_doubleClicked(const QModelIndex &index)
{
    const int row = profileRow(index);
    if (row < 0)
        return;
    m_chosen = ProjectSettings::instance()->profiles().at(row);
    accept();
}

void ProfileListDialog::onCustomContextMenu(const QPoint &pos)
{
    const int row = profileRow(ui->listView->indexAt(pos));
    if (row < 0)
        return;
    // Noted before the menu opens, because its actions run while the menu is still being executed.
    m_contextRow = row;
    m_context = ProjectSettings::instance()->profiles().at(row);
    NestedLoop::exec(this, m_menu, ui->listView->viewport()->mapToGlobal(pos));
}

bool ProfileListDialog::saveProfiles(QWidget *parent)
{
    if (ProjectSettings::instance()->writeSettings())
        return true;
    reportUnsaved(parent);
    return false;
}

void ProfileListDialog::reportUnsaved(QWidget *parent)
{
    NestedLoop::message(parent, QMessageBox::Warning, nullptr, tr("Sentrova Client"),
                        tr("The profiles could not be saved; they are kept until the client ends.\n%1")
                            .arg(ProjectSettings::instance()->writeError()));
}

void ProfileListDialog::onEditProfile()
{
    ProfileEditDialog dialog;
    dialog.setFormData(m_context);
    QList<UserProfile> &profiles = ProjectSettings::instance()->profiles();
    // The row is checked again after the dialog has closed, since the list is shared and could
    // have changed while it was open.
    if (NestedLoop::accepted(this, &dialog) && m_contextRow >= 0 && m_contextRow < profiles.size()) {
        profiles[m_contextRow] = dialog.profile();
        saveProfiles(this);
    }
    loadProfiles();
}

void ProfileListDialog::onRemoveProfile()
{
    const auto answer = NestedLoop::message(this, QMessageBox::Warning, nullptr, tr("Sentrova Client"),
                                            tr("The profile will be removed\nDo you want to proceed?"),
                                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    QList<UserProfile> &profiles = ProjectSettings::instance()->profiles();
    if (m_contextRow < 0 || m_contextRow >= profiles.size())
        return;
    profiles.removeAt(m_contextRow);
    // Later profiles have moved up by one: after removing row 1 of three, the old row 2 is row 1.
    // Forgetting the row keeps a repeated call from removing that one.
    m_contextRow = -1;
    saveProfiles(this);
    loadProfiles();
}

void ProfileListDialog::on_pushButton_newProfile_clicked()
{
    ProfileEditDialog dialog;
    if (NestedLoop::accepted(this, &dialog)) {
        ProjectSettings::instance()->profiles().append(dialog.profile());
        saveProfiles(this);
    }
    loadProfiles();
}

bool ProfileListDialog::event(QEvent *event)
{
    // The gesture grabbed in the constructor arrives here as a plain event; other events go to the
    // base class.
    if (event->type() == QEvent::Gesture) {
        gestureEvent(static_cast<QGestureEvent *>(event));
        return true;
    }
    return QDialog::event(event);
}

void ProfileListDialog::gestureEvent(QGestureEvent *event)
{
    if (QGesture *hold = event->gesture(Qt::TapAndHoldGesture))
        tabHoldTriggered(static_cast<QTapAndHoldGesture *>(hold));
}

void ProfileListDialog::tabHoldTriggered(QTapAndHoldGesture *gesture)
{
    // A hold reports several states; waiting for the finished one opens the menu once per hold.
    if (gesture->state() != Qt::GestureFinished)
        return;
    // The gesture reports a screen position; the menu lookup wants the
    // list's own coordinates.
    const QPoint global = gesture->position().toPoint();
    onCustomContextMenu(ui->listView->viewport()->mapFromGlobal(global));
    update();
}
