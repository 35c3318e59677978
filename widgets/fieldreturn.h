#pragma once

class QDialog;

// Return in a text field of a dialog whose default button starts work or writes files.
namespace fieldreturn {

// From now on Return and Enter in a text field (a line edit, a spin box, an editable combo box)
// of `dialog` finish the field's edit, which applies it, and go no further: they never press the
// default button. A button pressed with the mouse, or with the keyboard while it has the focus,
// works as before.
void keepInFields(QDialog *dialog);

} // namespace fieldreturn
