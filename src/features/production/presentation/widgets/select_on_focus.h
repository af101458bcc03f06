#pragma once

// A pre-filled field whose text is selected whenever it takes the focus (by Tab, a click or
// code), so that what is typed replaces the proposal instead of being appended to it.

class QLineEdit;

// The selection is made once the focus has landed: a click would otherwise clear it again.
void selectOnFocus(QLineEdit* field);
