#pragma once

// The one-field dialog. `title`, `label` and `ok` are French texts, translated here.

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

class QWidget;

struct PromptTextOptions {
    QString initial;
    // The kind of text expected (digits, e-mail address…), as input method hints.
    Qt::InputMethodHints keyboard = Qt::ImhNone;
    QString ok = QStringLiteral("Valider");
    // `ok` deletes or cancels something (the text is its reason): Enter answers "Annuler" while the
    // field holds what it opened with, so a keystroke alone never destroys.
    bool destroys = false;
    // When given, runs on `ok` (or Enter) with the open dialog and the text as typed, before the
    // dialog closes: true when done (the dialog closes), false when refused (it stays open with
    // the text, the action showing its own refusal, usually through runGuarded over the dialog).
    std::function<bool(QWidget* dialog, const QString& text)> submit;
};

// The text as typed (neither trimmed nor checked, possibly empty) when the user pressed `ok` or
// Enter in the field and the submit action, if any, succeeded; nothing on "Annuler", Escape or
// closing the window.
std::optional<QString> promptText(QWidget* place, const QString& title, const QString& label,
                                  const PromptTextOptions& options = {});
