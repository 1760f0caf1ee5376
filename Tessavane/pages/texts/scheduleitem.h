#pragma once

#include "core/comm.h"
#include "pages/items/scadaobject.h"

#include <QTime>

#include <functional>

class ScheduleItemDialog;

// The schedule object: a clock on the page standing for schedule entries
// kept in tags; a click opens the dialog that edits and writes them.
class ScheduleItem : public ScadaObject
{
    Q_OBJECT
public:
    ScheduleItem(ScadaScene *scene, ScheduleItemLoadData_t *data);
    ~ScheduleItem() override;

    ScheduleItemLoadData_t *data() const { return m_scheduleData; }
    void setData(ScheduleItemLoadData_t *data) { m_scheduleData = data; }
    void onClicked() {}

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The entries as the tags hold them now; known[i] is false when tag i
    // had no usable value (not yet received, not allowed, device lost).
    QList<unsigned long> readEntries(QList<bool> *known) const;
    // Writes the entries to their tags, skipping entries whose tag had no
    // value and which the operator left as shown; returns how many could
    // not be sent, and why: a reason that holds for every write (the version
    // band's, say) before one of a single tag, else the first.
    int writeEntries(const QList<unsigned long> &entries, const QList<unsigned long> &shown,
                     const QList<bool> &known, Comm::WriteResult *why = nullptr) const;

    // How the dialog is run (tests answer it without a nested event loop);
    // none runs it as a modal dialog.
    using DialogRunner = std::function<int(ScheduleItemDialog *)>;
    static void setDialogRunner(DialogRunner runner);
    // The time the clock shows (tests set a time of their own).
    using Clock = std::function<QTime()>;
    static void setClock(Clock clock);

    int faceShown() const override { return m_shownSecond; }

protected:
    void runScheduleDialog() override;
    bool faceChanged() override;

private:
    ScheduleItemLoadData_t *m_scheduleData;
    int m_shownSecond = -1; // of the day, as the face was last asked to show
};
