#pragma once

// The label above a form field, in the form-label style, naming `buddy` for the keyboard and
// for accessibility. The text is shown as given (already translated).

class QLabel;
class QString;
class QWidget;

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent);
