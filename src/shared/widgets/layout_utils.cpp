/*
 * Empties layouts down through their nested ones, and turns the lines of a layout into plain
 * strings.
 */
#include "shared/widgets/layout_utils.h"

#include "shared/widgets/empty_state.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    // Taking the first item moves the others down, so index 0 serves until nothing is left.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout itself, so its own items have to be cleared
        // first.
        delete item;
    }
}

QStringList shownLineTexts(const QLayout* lines, const QStringList& labels)
{
    QStringList texts;
    for (int i = 0; i < lines->count(); ++i) {
        const QWidget* line = lines->itemAt(i)->widget();
        if (!line)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(line)) {
            texts << label->text();
        } else if (const auto* empty = qobject_cast<const EmptyState*>(line)) {
            texts << empty->messageLabel()->text();
        } else {
            QStringList parts;
            // A line that is neither a label nor an empty state must hold a QLabel for each name
            // given.
            for (const QString& name : labels)
                parts << line->findChild<QLabel*>(name)->text();
            texts << parts.join(QStringLiteral(" | "));
        }
    }
    return texts;
}
