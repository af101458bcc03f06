#pragma once

// A field that comes filled in (a quantity of 1, an amount due, a name to correct) is selected
// whenever it takes the keyboard other than by a click, so that what is typed replaces the value
// rather than being appended to it ("1" then "10" giving "110"). A click still places the cursor.

class QLineEdit;

// Watches `field` (once; a second call changes nothing) for as long as it lives.
void selectWhenFocused(QLineEdit* field);
