#pragma once

// The yes-or-no dialog. `title`, `message` and `ok` are French texts, translated here.

#include <QString>

class QWidget;

// Which button Enter presses and the keyboard starts on: `ok`, or "Annuler" for a question whose
// `ok` undoes something (a keystroke must never answer it).
enum class ConfirmDefault { ok, cancel };

// True when the user pressed `ok`; false on "Annuler", Escape or closing the window.
bool confirm(QWidget* place, const QString& title, const QString& message,
             const QString& ok = QStringLiteral("Confirmer"), ConfirmDefault byDefault = ConfirmDefault::ok);
