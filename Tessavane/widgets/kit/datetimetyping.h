#pragma once

#include <QObject>

class QDateTimeEdit;
class QLineEdit;
class QWidget;

// Makes a date or time field take typed digits after a click as desktop users
// expect: the click selects the section under it, so typed digits replace that
// section, and the field moves on to the next one once it is complete. Qt's
// own field leaves a bare text cursor where the click put it and drops digits
// that would overflow the full section there, so typing did nothing or mangled
// the year. An unfinished entry returns to the previous value when the field
// is left.
class DateTimeTyping : public QObject
{
    Q_OBJECT
public:
    // Idempotent; the helper lives as the field's child.
    static void install(QDateTimeEdit *edit);
    // Every date and time field under root, root included.
    static void installAll(QWidget *root);
    static bool isInstalled(const QDateTimeEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DateTimeTyping(QDateTimeEdit *edit);

    QDateTimeEdit *m_edit;
    QLineEdit *m_line;
};
