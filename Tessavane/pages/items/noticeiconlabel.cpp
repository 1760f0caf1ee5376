#include "noticeiconlabel.h"

#include "scadaobject.h"

#include "pages/sharedicon.h"

#include "alarms/ackalarmdialog.h"
#include "alarms/alarmhandler.h"
#include "projectfiles/imageguard.h"
#include "widgets/kit/nestedloop.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPixmapCache>

NoticeIconLabel::NoticeIconLabel(ScadaObject *object)
    : QGraphicsPixmapItem(object)
    , m_ackAction(new QAction(sharedIcon(QStringLiteral(":/images/imageNotFound.png")),
                              tr("Acknowledge the alarm"), this))
    , m_object(object)
{
    connect(m_ackAction, &QAction::triggered, this, &NoticeIconLabel::onAckAction);
}

void NoticeIconLabel::setNoticeIcon(const QString &path)
{
    // Every pass of the page asks for the icon of the second (the badge
    // blinks): one already shown is not loaded, scaled or repainted again.
    const int size = path.isEmpty() ? 0 : m_object->badgeSize();
    if (path == m_iconPath && size == m_iconSize)
        return;
    m_iconPath = path;
    m_iconSize = size;
    if (path.isEmpty()) {
        setPixmap(QPixmap());
        return;
    }
    setPixmap(badgePixmap(path, size));
}

QPixmap NoticeIconLabel::badgePixmap(const QString &path, int size)
{
    // The badge's icons are built in and few: every alarmed object of every page
    // shows the same ones, so each is read and scaled once per size, not at each
    // blink of each badge.
    const QString key = QStringLiteral("NoticeIconLabel:%1:%2").arg(path, QString::number(size));
    QPixmap icon;
    if (QPixmapCache::find(key, &icon))
        return icon;
    icon = ImageGuard::pixmap(path);
    if (!icon.isNull())
        icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, icon);
    return icon;
}

void NoticeIconLabel::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->buttons() != Qt::RightButton) {
        QGraphicsPixmapItem::mousePressEvent(event);
        return;
    }
    const AlarmLog log = m_object->alarmRecord();
    if (log.logId == -1)
        return;
    m_alarmId = log.alarmId;
    if (log.state != AlarmTriggered)
        return;
    // The object keeps its badge while the menu runs; the refresh goes on.
    QPointer<NoticeIconLabel> self(this);
    QPointer<ScadaObject> object(m_object);
    object->setBadgeMenuOpen(true);
    auto *menu = new QMenu;
    m_menu = menu;
    menu->addAction(m_ackAction);
    NestedLoop::exec(this, menu, event->screenPos());
    menu->deleteLater();
    if (object)
        object->setBadgeMenuOpen(false);
}

void NoticeIconLabel::onAckAction()
{
    AckAlarmDialog::acknowledge(this, m_alarmId, false);
}
