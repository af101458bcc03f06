#pragma once

// The keyboard goes back, after a dialog closes, to the field that had it when the dialog opened
// (the till's search, the line being scanned), rather than to nothing: the next scan or key then
// reaches it without a click.

class QDialog;
class QWidget;

// Remembers the widget that holds the keyboard now and gives it back once `dialog` is done
// (accepted, rejected or closed), when that widget is still shown and enabled. Call it before the
// dialog takes the keyboard; StandardDialog does so for every dialog built on it. The keyboard is
// given back only where nothing holds it once the dialog has gone: a screen that chose a field
// itself keeps its choice, and a dialog opened next keeps the keyboard.
void returnFocusWhenDone(QDialog* dialog);

// The widget returnFocusWhenDone gives the keyboard back to for `dialog`, or null.
QWidget* focusToReturn(const QDialog* dialog);
