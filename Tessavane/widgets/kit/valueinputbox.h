#pragma once

#include <QDoubleSpinBox>

// The number box of the value dialog. It reads one decimal separator, its
// locale's, and never a digit-group separator: QDoubleSpinBox drops the group
// separators it meets, so a decimal written with the other convention ("10,5"
// where "." is the decimal point, "10.5" where it is ",") would read as 105.
// A text holding one stays as typed and is not acceptable, so no value is
// taken from it and Enter does not confirm it.
class ValueInputBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit ValueInputBox(QWidget *parent = nullptr);

    bool holdsGroupSeparator(const QString &text) const;

    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

signals:
    // Every change of the typed text; textChanged() follows only the value,
    // which a text that is not acceptable leaves as it was.
    void typedTextChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
