#pragma once

// The yes-or-no dialog. `title`, `message` and `ok` are French texts, translated here.

#include <QString>

class QWidget;

// Which button Enter presses and the keyboard starts on: "Annuler" unless told otherwise, so that
// a question that deletes, empties, cancels or closes is never answered by a keystroke (Enter, a
// scanner's Return); `ok` only for a question whose `ok` loses nothing (holding a ticket,
// preparing a document, going on with a check-out…).
enum class ConfirmDefault { ok, cancel };

// True when the user pressed `ok`; false on "Annuler", Escape or closing the window.
bool confirm(QWidget* place, const QString& title, const QString& message,
             const QString& ok = QStringLiteral("Confirmer"), ConfirmDefault byDefault = ConfirmDefault::cancel);
