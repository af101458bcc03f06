#pragma once

// Text fields bounded by their column: a field takes at most as many characters as the column it
// fills declares (its maxLength in the table declarations), and Bounds::maxText where the column
// declares none. Typing or pasting past it stops at the limit in the field itself, so that an
// over-long text never reaches the service or the table's integrity check.

class QLineEdit;
class Table;

// The declared length of `column` (its SQL name) in `table`, else Bounds::maxText.
int columnLength(const Table& table, const char* column);

// Line breaks and tabs typed or pasted into `field` become single spaces as they arrive.
void keepOnOneLine(QLineEdit* field);

// Sets `field`'s maximum length to columnLength(table, column), on one line (keepOnOneLine).
void limitToColumn(QLineEdit* field, const Table& table, const char* column);
