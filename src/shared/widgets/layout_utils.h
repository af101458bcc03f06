#pragma once

// Emptying a layout whose widgets are rebuilt from fresh data.

class QLayout;

// Takes every item out of `layout` (nested layouts too, spacers and stretches included), hiding
// each widget at once and deleting it later: the widget may be the one whose click is running.
void clearLayout(QLayout* layout);
