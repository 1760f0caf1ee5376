#pragma once

#include <QObject>

class QAbstractItemView;

// Enter or Return on an item view does what a double click on its current,
// selected item does, so what a mouse user opens or picks with a double click a
// keyboard user reaches too. Without it Qt passes the key on to the dialog,
// where it presses the default button or nothing.
class EnterActivates : public QObject
{
    Q_OBJECT
public:
    // Idempotent; the helper lives as the view's child.
    static void install(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterActivates(QAbstractItemView *view);

    QAbstractItemView *m_view;
};
