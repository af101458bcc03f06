#pragma once

// Emptying a layout whose widgets are rebuilt from fresh data, and reading back what it shows.

#include <QStringList>

class QLayout;

// Takes every item out of `layout` (nested layouts too, spacers and stretches included), hiding
// each widget at once and deleting it later: the widget may be the one whose click is running.
void clearLayout(QLayout* layout);

// The texts of the lines shown in `lines`, in order: a line's labels named `labels` joined by
// " | ", a lone label its own text, an empty state its message.
QStringList shownLineTexts(const QLayout* lines, const QStringList& labels);
