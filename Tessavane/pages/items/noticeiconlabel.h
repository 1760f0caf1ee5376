#pragma once

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class ScadaObject;

// The blinking alarm badge in a process object's top-right corner; a right
// press on it offers to acknowledge the alarm of the object's tag.
class NoticeIconLabel : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT
public:
    explicit NoticeIconLabel(ScadaObject *object);

    // An empty path shows nothing.
    void setNoticeIcon(const QString &path);
    QString noticeIcon() const { return m_iconPath; }
    QAction *ackAction() const { return m_ackAction; }
    int alarmId() const { return m_alarmId; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private slots:
    void onAckAction();

private:
    // The icon at path scaled to size x size; null when it cannot be read.
    static QPixmap badgePixmap(const QString &path, int size);

    QPointer<QMenu> m_menu;
    QAction *m_ackAction;
    int m_alarmId = -1;
    ScadaObject *m_object;
    // What the pixmap shows, so that a pass asking for it again costs nothing.
    QString m_iconPath;
    int m_iconSize = -1;
};
