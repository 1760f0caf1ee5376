#include "scheduleitem.h"

#include "pagetextresources.h"
#include "scheduleitemdialog.h"
#include "scheduleitemline.h"

#include "core/comm.h"
#include "core/tagvaluetable.h"
#include "pages/items/unloadnotice.h"
#include "pages/items/writeaccess.h"
#include "pages/items/writenotsent.h"
#include "widgets/kit/nestedloop.h"

#include <QPainter>
#include <QTime>

namespace {

// Whether a write's refusal holds for every write, not one tag's alone.
bool holdsForEveryWrite(Comm::WriteResult result)
{
    return result == Comm::WriteProjectBehind || result == Comm::WriteNotLoggedIn ||
           result == Comm::WriteBarredByRole;
}

// Empty: the dialog runs as every other nested loop does.
ScheduleItem::DialogRunner &dialogRunner()
{
    static ScheduleItem::DialogRunner runner;
    return runner;
}

ScheduleItem::Clock &faceClock()
{
    static ScheduleItem::Clock now = [] {
        return QTime::currentTime();
    };
    return now;
}

const QColor hourColor(127, 0, 127);
const QColor minuteColor(0, 127, 127, 191);

} // namespace

ScheduleItem::ScheduleItem(ScadaScene *scene, ScheduleItemLoadData_t *data)
    : ScadaObject(scene, (initPageTextResources(), data), SCADA_ITEM_SCHEDULE)
    , m_scheduleData(data)
{}

ScheduleItem::~ScheduleItem() = default;

void ScheduleItem::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void ScheduleItem::setClock(Clock c)
{
    faceClock() = c ? std::move(c) : [] {
        return QTime::currentTime();
    };
}

bool ScheduleItem::faceChanged()
{
    // The hands are drawn to the second: a pass within the second the face
    // shows already would repaint the same picture.
    const int second = faceClock()().msecsSinceStartOfDay() / 1000;
    if (second == m_shownSecond)
        return false;
    m_shownSecond = second;
    return true;
}

void ScheduleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int w = scadaItemW();
    const int h = scadaItemH();
    const QTime now = faceClock()();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(hourColor, 3));
    painter->setBrush(Qt::white);
    painter->drawEllipse(QRectF(0, 0, w, h));

    painter->translate(w / 2, h / 2);
    const qreal side = qMin(w, h);
    painter->scale(side / 200.0, side / 200.0);

    static const QPoint hourHand[3] = {QPoint(7, 8), QPoint(-7, 8), QPoint(0, -40)};
    static const QPoint minuteHand[3] = {QPoint(7, 8), QPoint(-7, 8), QPoint(0, -70)};

    painter->setPen(Qt::NoPen);
    painter->setBrush(hourColor);
    painter->save();
    painter->rotate(30.0 * (now.hour() + now.minute() / 60.0));
    painter->drawConvexPolygon(hourHand, 3);
    painter->restore();

    painter->setPen(hourColor);
    for (int i = 0; i < 12; ++i) {
        painter->drawLine(88, 0, 96, 0);
        painter->rotate(30.0);
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(minuteColor);
    painter->save();
    painter->rotate(6.0 * (now.minute() + now.second() / 60.0));
    painter->drawConvexPolygon(minuteHand, 3);
    painter->restore();

    painter->setPen(minuteColor);
    for (int j = 0; j < 60; ++j) {
        if (j % 5 != 0)
            painter->drawLine(92, 0, 96, 0);
        painter->rotate(6.0);
    }
    painter->restore();
}

QList<unsigned long> ScheduleItem::readEntries(QList<bool> *known) const
{
    QList<unsigned long> entries;
    Comm *comm = Comm::instance();
    for (int id : qAsConst(m_scheduleData->tagIds)) {
        if (id == -1) {
            entries << 0;
            known->append(true);
            continue;
        }
        QVariant value;
        comm->bus_read_etiket_value(&value, static_cast<unsigned long>(id));
        const pEtiketItem_t *slot = comm->tagTable().peek(static_cast<unsigned long>(id));
        const bool usable = slot && TagValueTable::holdsValue(*slot);
        entries << static_cast<unsigned long>(value.toUInt());
        known->append(usable);
    }
    return entries;
}

int ScheduleItem::writeEntries(const QList<unsigned long> &entries, const QList<unsigned long> &shown,
                               const QList<bool> &known, Comm::WriteResult *why) const
{
    int refused = 0;
    Comm *comm = Comm::instance();
    const QList<int> &ids = m_scheduleData->tagIds;
    for (int i = 0; i < ids.size() && i < entries.size(); ++i) {
        if (ids.at(i) == -1)
            continue;
        // An entry never read is not overwritten with what an empty slot
        // decodes to, unless the operator changed it.
        if (!known.value(i) && entries.at(i) == shown.value(i))
            continue;
        const QVariant value = QVariant::fromValue<qulonglong>(entries.at(i));
        const Comm::WriteResult result = comm->writeTagValue(value, static_cast<unsigned long>(ids.at(i)));
        if (result == Comm::WriteSent)
            continue;
        // A reason that holds for every write (the version band's, no login,
        // the login's role) is told rather than one tag's.
        if (why && (refused == 0 || (holdsForEveryWrite(result) && !holdsForEveryWrite(*why))))
            *why = result;
        ++refused;
    }
    return refused;
}

void ScheduleItem::runScheduleDialog()
{
    QList<bool> known;
    QList<unsigned long> entries = readEntries(&known);
    ScheduleItemDialog dialog;
    dialog.setTagValues(entries);
    // What the lines show before any edit, as they would produce it.
    QList<unsigned long> shown;
    for (ScheduleItemLine *line : dialog.lines())
        shown << line->getValue();
    const std::optional<int> result =
        dialogRunner() ? NestedLoop::run(this, &dialog, [&dialog] { return dialogRunner()(&dialog); })
                       : NestedLoop::exec(this, &dialog);
    if (!result && NestedLoop::tearingDown()) {
        // The pages were unloaded under the dialog: the edits are not written.
        UnloadNotice::show();
        return;
    }
    if (result.value_or(QDialog::Rejected) != QDialog::Accepted)
        return;
    if (!WriteAccess::rolesAllowWrites(Comm::instance()->getRoles())) {
        showWriteRefusal(tr("Your login may not write values. Write refused.."));
        return;
    }
    dialog.updateValues();
    // The reason the client held an entry back (the version band's, a lost
    // connection, ...), as a single object's write would be told it.
    Comm::WriteResult why = Comm::WriteSent;
    if (writeEntries(entries, shown, known, &why) > 0)
        showWriteRefusal(writeNotSentText(why));
}
