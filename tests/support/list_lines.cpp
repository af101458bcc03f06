/*
 * These helpers treat a list line as painted pixels rather than as widgets. A model row and a part
 * become a rectangle in the viewport through the list's own geometry, and the click and tooltip
 * helpers then send mouse or help events to its centre. Menus and widget counts are read from the
 * application's live state instead.
 */
#include "support/list_lines.h"

#include "support/wait.h"

#include "shared/widgets/list_table.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Where `part` of the line of the model row `row` is painted, in the viewport (the line scrolled
// to); empty when the line does not show that part.
QRect partRect(ListTable& list, int row, CardLinePart part)
{
    list.scrollToRow(row);
    const QRect rect = list.rectOf(row);
    EXPECT_TRUE(rect.isValid()) << "line " << row << " is not on screen";
    EXPECT_NE(list.cardLines(), nullptr);
    if (!rect.isValid() || !list.cardLines())
        return {};
    // The delegate speaks of the view's lines.
    const int viewRow = list.view()->indexAt(rect.center()).row();
    return list.cardLines()->geometryOf(list.cardLines()->lineOf(viewRow), rect, list.view()->font()).rectOf(part);
}

} // namespace

void clickLinePart(ListTable& list, int row, CardLinePart part)
{
    const QRect target = partRect(list, row, part);
    // A fatal assertion only returns from this helper, so the calling test runs on unless it
    // checks for the failure itself.
    ASSERT_FALSE(target.isEmpty()) << "the line shows no such part";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, target.center());
}

QString toolTipOfLinePart(ListTable& list, int row, CardLinePart part)
{
    const QRect target = partRect(list, row, part);
    EXPECT_FALSE(target.isEmpty()) << "the line shows no such part";
    // ASSERT macros need a void function, so the early return is written out here.
    if (target.isEmpty())
        return {};
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, target.center(), list.viewport()->mapToGlobal(target.center()));
    // sendEvent delivers at once, so the handler has run before the tooltip is read.
    QCoreApplication::sendEvent(list.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

int widgetsUnder(QWidget* screen)
{
    QCoreApplication::processEvents();
    return int(screen->findChildren<QWidget*>().size());
}

QMenu* poppedMenu()
{
    QMenu* menu = nullptr;
    waitUntil([&menu] {
        // The cast also gives null for a popup that is not a menu.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

QStringList entriesOf(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << action->text();
    return entries;
}
