/*
 * Reads the figure inside promptText's submit action, so that a refusal thrown by `read` becomes a
 * notice and keeps the dialog open.
 */
#include "shared/widgets/prompt_number.h"

#include "shared/widgets/run_guarded.h"

std::optional<qint64> promptNumber(QWidget* place, const QString& title, const QString& label,
                                   const std::function<qint64(const QString& text)>& read, PromptTextOptions options)
{
    std::optional<qint64> value;
    options.submit = [&](QWidget* dialog, const QString& text) {
        // Empty after a refusal, which makes the submission return false.
        value = runGuarded(dialog, [&] { return read(text); });
        return value.has_value();
    };
    if (!promptText(place, title, label, options))
        return std::nullopt;
    return value;
}
