#pragma once

#include <QObject>

// Widens every combo box's list, as it opens, to its longest entry: a combo
// box sized for its current entry would otherwise cut the longer ones short
// ("Ackn...dger"). The list never gets narrower than the box, and stays on
// the screen. Installed once on the application.
class ComboPopupFit : public QObject
{
public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
