#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

// Entry fields that show their whole text in any language. A layout short of
// room may squeeze a combo box down to a few letters of its entry ("Alarm N"
// of a translated one); under this rule it may not take a combo box below its
// size hint, and that hint follows the longest entry whenever the entries'
// texts change (a translation arrives after the first show). A line edit
// keeps room for its placeholder text. A field may still grow.
namespace FieldWidths {

// Every combo box and line edit in root, root included; the line edits that
// belong to a spin box, a date edit or an editable combo box follow their
// owner instead.
void keepWhole(QWidget *root);
void keepWhole(QComboBox *box);
void keepWhole(QLineEdit *edit);

} // namespace FieldWidths
