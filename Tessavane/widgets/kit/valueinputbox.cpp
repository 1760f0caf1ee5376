#include "widgets/kit/valueinputbox.h"

#include <QKeyEvent>
#include <QLineEdit>

ValueInputBox::ValueInputBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    // Shown values and the dialog's range text carry no group separators
    // either, so nothing the operator reads suggests typing one.
    QLocale numbers = locale();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(numbers);
    connect(lineEdit(), &QLineEdit::textChanged, this, &ValueInputBox::typedTextChanged);
}

bool ValueInputBox::holdsGroupSeparator(const QString &text) const
{
    const QString group = locale().groupSeparator();
    return !group.isEmpty() && text.contains(group);
}

QValidator::State ValueInputBox::validate(QString &text, int &pos) const
{
    if (holdsGroupSeparator(text))
        return QValidator::Intermediate;
    return QDoubleSpinBox::validate(text, pos);
}

void ValueInputBox::fixup(QString &text) const
{
    // The base removes group separators, which would make a number of the
    // text that it does not say.
    if (!holdsGroupSeparator(text))
        QDoubleSpinBox::fixup(text);
}

void ValueInputBox::keyPressEvent(QKeyEvent *event)
{
    // On a text that is no number (a group separator, an emptied box, a lone
    // sign or point) Enter would put the previous value back and pass on to the
    // dialog's default button, confirming a value the operator did not type.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QString typed = text();
        int pos = lineEdit()->cursorPosition();
        if (validate(typed, pos) != QValidator::Acceptable) {
            event->accept();
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(event);
}
