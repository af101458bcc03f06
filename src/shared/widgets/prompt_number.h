#pragma once

// The one-field dialog for a figure (promptText's, see prompt_text.h).

#include "shared/widgets/prompt_text.h"

#include <QtGlobal>

// `read` turns the text as typed into the value or throws the refusal (a ValidationException with
// its French sentence, see shared/inputs/typed_figures.h): a refused text is shown over the
// dialog, which stays open with the typing. The value read on `ok` or Enter; nothing on
// "Annuler", Escape or closing the window. `options.submit` is not used.
std::optional<qint64> promptNumber(QWidget* place, const QString& title, const QString& label,
                                   const std::function<qint64(const QString& text)>& read,
                                   PromptTextOptions options = {});
