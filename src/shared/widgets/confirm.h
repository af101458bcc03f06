#pragma once

// The yes-or-no dialog. `title`, `message` and `ok` are French texts, translated here.

#include <QString>

class QWidget;

// True when the user pressed `ok`; false on "Annuler", Escape or closing the window.
bool confirm(QWidget* place, const QString& title, const QString& message,
             const QString& ok = QStringLiteral("Confirmer"));
