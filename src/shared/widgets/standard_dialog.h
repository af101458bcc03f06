#pragma once

// The frame that the application's small dialogs share: a heading, a body and a row of buttons
// at the bottom right, with the same margins and spacing everywhere.

#include <QDialog>

class QHBoxLayout;
class QIcon;
class QPushButton;
class QVBoxLayout;

class StandardDialog : public QDialog
{
    Q_OBJECT

public:
    // `title` is shown as given (already translated), as the heading and as the window title.
    StandardDialog(const QString& title, QWidget* parent);

    // Where the dialog's own content goes, between the heading and the buttons.
    QVBoxLayout* body() const { return m_body; }

    // Adds a button to the row, after those already there. `variant` is the stylesheet's button
    // variant ("filled", "text", or empty for the outlined button).
    QPushButton* addButton(const QString& text, const char* variant, const QString& objectName);

    // Shows `icon` at `size` above the heading, at its left edge.
    void setHeadingIcon(const QIcon& icon, int size);

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};
