#pragma once

// Reading and clicking the lines of a list as a user meets them: a click on a part of a card
// line (its free area, links, control or menu) where it is painted, the tooltip of a part, the
// menu a line pops up, and the count of widgets under a screen, which must not grow with its
// lines.

#include "shared/widgets/card_line.h"

#include <QStringList>

class ListTable;
class QMenu;
class QWidget;

// Clicks `part` of the line of the model row `row` (which must be on screen).
void clickLinePart(ListTable& list, int row, CardLinePart part);
// The tooltip shown when the pointer rests on that part (empty: none).
QString toolTipOfLinePart(ListTable& list, int row, CardLinePart part);

// The menu popped up (a line's "⋮"), once it shows; null when none came.
QMenu* poppedMenu();
// The texts of `menu`'s entries, in order.
QStringList entriesOf(const QMenu& menu);

// The widgets under `screen`, after the pending events ran.
int widgetsUnder(QWidget* screen);
