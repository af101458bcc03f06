#pragma once

// A password entry: a one-line field whose characters show as "•" while the password is hidden,
// with an eye button at its end (skipped by keyboard navigation) that shows or hides it. Enter
// runs the caller's action with the text. It starts hidden every time it is created.

#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;

struct PasswordFieldOptions {
    // Shown as given above the field; none when empty.
    QString label;
    // The field's hint, shown as given.
    QString placeholder;
    // Takes the keyboard focus when first shown.
    bool autofocus = false;
    std::function<void(const QString&)> onSubmit;
};

class PasswordField final : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordField(PasswordFieldOptions options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

    bool isRevealed() const { return m_revealed; }
    void setRevealed(bool revealed);
    // The eye button's action (its tooltip and icon follow the state).
    QAction* revealAction() const { return m_reveal; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PasswordFieldOptions m_options;
    QLineEdit* m_edit;
    QAction* m_reveal;
    bool m_revealed = false;
    bool m_focusTaken = false;
};
