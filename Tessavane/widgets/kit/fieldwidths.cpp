#include "fieldwidths.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// The field's horizontal policy without its permission to shrink below the
// size hint; whether it grows stays as it was.
void refuseToShrink(QWidget *field)
{
    QSizePolicy policy = field->sizePolicy();
    const int horizontal = policy.horizontalPolicy();
    if (horizontal & QSizePolicy::IgnoreFlag)
        return; // the layout sizes it by design
    policy.setHorizontalPolicy(QSizePolicy::Policy(horizontal & ~QSizePolicy::ShrinkFlag));
    field->setSizePolicy(policy);
}

bool ownedByAnotherField(const QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
}

} // namespace

void FieldWidths::keepWhole(QComboBox *box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    refuseToShrink(box);
}

void FieldWidths::keepWhole(QLineEdit *edit)
{
    // What is typed scrolls inside the field; the hint it shows while empty
    // does not.
    const QString placeholder = edit->placeholderText();
    if (placeholder.isEmpty())
        return;
    // The size hint holds the frame, the margins and room for 17 'x'; the
    // placeholder takes the place of those letters.
    const QFontMetrics metrics = edit->fontMetrics();
    const int frame = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    edit->setMinimumWidth(std::max(edit->minimumWidth(), frame + metrics.horizontalAdvance(placeholder)));
}

void FieldWidths::keepWhole(QWidget *root)
{
    if (!root)
        return;
    QList<QComboBox *> boxes = root->findChildren<QComboBox *>();
    QList<QLineEdit *> edits = root->findChildren<QLineEdit *>();
    if (auto *box = qobject_cast<QComboBox *>(root))
        boxes.append(box);
    if (auto *edit = qobject_cast<QLineEdit *>(root))
        edits.append(edit);
    for (QComboBox *box : qAsConst(boxes))
        keepWhole(box);
    for (QLineEdit *edit : qAsConst(edits)) {
        if (!ownedByAnotherField(edit))
            keepWhole(edit);
    }
}
