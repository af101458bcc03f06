#pragma once

// The frame that the application's small dialogs share: a heading, a body and a row of buttons
// at the bottom right, with the same margins and spacing everywhere.
//
// Keys, the same in every dialog built on it:
//   - Enter in a field (a line, a list, a drop-down, a check box…) presses the main button:
//     the one given to setMainButton, else the last "filled" button that is shown and enabled.
//     A field that takes Enter itself (a multi-line text) keeps it. Without such a button
//     Enter does nothing: no key closes a form silently.
//   - Enter on a focused push button presses that button.
//   - Escape cancels (the dialog is rejected), as a click on "Annuler" would.
// A dialog whose main action can be refused connects its main button to submit() and gives
// setSubmit the action: a refusal leaves the dialog open with what was typed, the refusal
// shown over the dialog; success closes it (accepted).
// Every one-line field is bounded (a text cut at its bound says so) and selected when it takes the
// keyboard other than by a click; once the dialog is done the keyboard goes back to the field
// that had it when the dialog was made (see focus_return.h).

#include <QDialog>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QIcon;
class QLineEdit;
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

    // The button Enter presses from a field, in place of the last shown "filled" one.
    void setMainButton(QPushButton* button);
    // For a question that deletes or cancels with a text beside it (a reason): Enter presses
    // `safe` while `field` holds what it opened with, `destroy` once the person wrote in it (a
    // click on either always works; a reason the action refuses, blank, is told over the dialog).
    void keepSafeUntilTyped(QPushButton* safe, QPushButton* destroy, QLineEdit* field);
    // The button Enter presses now, or null. A dialog with a main button per part overrides it.
    virtual QPushButton* mainButton() const;

    // The action submit() runs before closing: true when done (the dialog is accepted), false
    // when refused (it stays open). The action shows its own refusal, usually through runGuarded
    // over this dialog.
    void setSubmit(std::function<bool()> action);
    // Runs the submit action, then accepts unless it refused. Without an action, accepts.
    void submit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Bounds every one-line field left unbounded (see the source).
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
    QPointer<QPushButton> m_main;
    std::function<bool()> m_submit;
};
