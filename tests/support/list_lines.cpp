#include "support/list_lines.h"

#include "support/wait.h"

#include "shared/widgets/list_table.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

void clickLinePart(ListTable& list, int row, CardLinePart part)
{
    list.scrollToRow(row);
    const QRect rect = list.rectOf(row);
    ASSERT_TRUE(rect.isValid()) << "line " << row << " is not on screen";
    ASSERT_NE(list.cardLines(), nullptr);
    // The delegate speaks of the view's lines.
    const int viewRow = list.view()->indexAt(rect.center()).row();
    const CardLineDelegate::Geometry geometry =
        list.cardLines()->geometryOf(list.cardLines()->lineOf(viewRow), rect, list.view()->font());
    QRect target;
    switch (part) {
    case CardLinePart::menu:
        target = geometry.menu;
        break;
    case CardLinePart::link:
        target = geometry.link;
        break;
    case CardLinePart::control:
        target = geometry.control;
        break;
    case CardLinePart::line:
    case CardLinePart::none:
        target = geometry.title;
        break;
    }
    ASSERT_FALSE(target.isEmpty()) << "the line shows no such part";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, target.center());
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
