/*
 * Installs an event filter on a line edit that answers each focus-in event with a queued
 * select-all.
 */
#include "features/production/presentation/widgets/select_on_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class SelectOnFocusFilter final : public QObject
{
public:
    explicit SelectOnFocusFilter(QLineEdit* field)
        : QObject(field)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* field = qobject_cast<QLineEdit*>(watched)) {
                QPointer<QLineEdit> guard(field);
                // A zero delay runs the lambda from the event loop, after the current event has
                // been handled.
                QTimer::singleShot(0, field, [guard] {
                    if (guard)
                        guard->selectAll();
                });
            }
        // False lets the field handle the event as usual.
        return false;
    }
};

} // namespace

void selectOnFocus(QLineEdit* field)
{
    field->installEventFilter(new SelectOnFocusFilter(field));
}
