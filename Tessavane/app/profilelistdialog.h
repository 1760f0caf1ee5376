#pragma once

#include "core/userprofile.h"

#include <QDialog>
#include <QImage>

class QGestureEvent;
class QMenu;
class QModelIndex;
class QStandardItemModel;
class QTapAndHoldGesture;

namespace Ui {
class ProfileListDialog;
}

// The saved login profiles as coloured icons: double click one to log in
// with it; add, edit and remove them. Every change is written to the
// settings at once.
class ProfileListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileListDialog(QWidget *parent = nullptr);
    ~ProfileListDialog() override;

    UserProfile retProfile() const { return m_chosen; }
    void loadProfiles();
    static QImage randomColored(QImage image, int hue);
    // Hue of the icon of profile number index, counted from 0.
    static int hueOf(int index) { return (30 * (index + 1)) % 360; }
    // Writes the settings with the changed profiles; tells the operator, over parent,
    // when they could not be written (the change would be gone at the next start).
    static bool saveProfiles(QWidget *parent);
    // Tells the operator the profiles could not be written.
    static void reportUnsaved(QWidget *parent);

    QStandardItemModel *model() const { return m_model; }
    QMenu *contextMenu() const { return m_menu; }
    UserProfile contextProfile() const { return m_context; }

public slots:
    void onCustomContextMenu(const QPoint &pos);
    void onEditProfile();
    void onRemoveProfile();

protected:
    bool event(QEvent *event) override;

private slots:
    void on_pushButton_close_clicked();
    void on_listView_doubleClicked(const QModelIndex &index);
    void on_pushButton_newProfile_clicked();

private:
    void gestureEvent(QGestureEvent *event);
    void tabHoldTriggered(QTapAndHoldGesture *gesture);
    // The saved profile shown in index's row, or -1.
    int profileRow(const QModelIndex &index) const;

    Ui::ProfileListDialog *ui;
    QStandardItemModel *m_model;
    UserProfile m_chosen;
    UserProfile m_context;
    int m_contextRow = -1;
    QMenu *m_menu;
};
