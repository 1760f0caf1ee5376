/*
 * Makes a plain left click in a date-time field select the section under it. A helper object
 * filters the events of the field's inner line edit; being a child of the field, it is deleted
 * with it and also serves as the sign that the field is already handled.
 */
#include "widgets/kit/datetimetyping.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>

DateTimeTyping::DateTimeTyping(QDateTimeEdit *edit)
    : QObject(edit)
    , m_edit(edit)
    , m_line(edit->findChild<QLineEdit *>())
{
    if (m_line)
        m_line->installEventFilter(this);
}

void DateTimeTyping::install(QDateTimeEdit *edit)
{
    if (edit && !isInstalled(edit))
        new DateTimeTyping(edit);
}

void DateTimeTyping::installAll(QWidget *root)
{
    if (!root)
        return;
    if (auto *edit = qobject_cast<QDateTimeEdit *>(root))
        install(edit);
    // A field already handled is skipped by install, so running this again over the same tree adds
    // no second helper.
    const QList<QDateTimeEdit *> edits = root->findChildren<QDateTimeEdit *>();
    for (QDateTimeEdit *edit : edits)
        install(edit);
}

bool DateTimeTyping::isInstalled(const QDateTimeEdit *edit)
{
    return edit && edit->findChild<DateTimeTyping *>(QString(), Qt::FindDirectChildrenOnly);
}

bool DateTimeTyping::eventFilter(QObject *watched, QEvent *event)
{
    // A plain click (no text dragged over) has put the cursor, and with it
    // the current section, under the pointer: select that section.
    if (watched == m_line && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_line->hasSelectedText()) {
        const QDateTimeEdit::Section section = m_edit->currentSection();
        if (section != QDateTimeEdit::NoSection)
            m_edit->setSelectedSection(section);
    }
    // The release is not consumed here, so the line edit still gets it.
    return QObject::eventFilter(watched, event);
}
