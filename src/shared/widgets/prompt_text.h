#pragma once

// The one-field dialog. `title`, `label` and `ok` are French texts, translated here.

#include <QString>
#include <Qt>

#include <optional>

class QWidget;

struct PromptTextOptions {
    QString initial;
    // The kind of text expected (digits, e-mail address…), as input method hints.
    Qt::InputMethodHints keyboard = Qt::ImhNone;
    QString ok = QStringLiteral("Valider");
};

// The text as typed (neither trimmed nor checked, possibly empty) when the user pressed `ok` or
// Enter in the field; nothing on "Annuler", Escape or closing the window.
std::optional<QString> promptText(QWidget* place, const QString& title, const QString& label,
                                  const PromptTextOptions& options = {});
