#include "shared/widgets/focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace {

constexpr const char* returnProperty = "ostrelFocusToReturn";

} // namespace

void returnFocusWhenDone(QDialog* dialog)
{
    QWidget* holder = QApplication::focusWidget();
    if (!dialog || (holder && (holder == dialog || dialog->isAncestorOf(holder))))
        return;
    if (dialog->property(returnProperty).isValid())
        return;
    QPointer<QWidget> kept(holder);
    dialog->setProperty(returnProperty, QVariant::fromValue(static_cast<QObject*>(holder)));
    QObject::connect(dialog, &QDialog::finished, dialog, [kept] {
        // Once the dialog's window has gone and its own window is active again.
        QTimer::singleShot(0, qApp, [kept] {
            if (!kept || !kept->isVisible() || !kept->isEnabled())
                return;
            QWidget* now = QApplication::focusWidget();
            // Another dialog opened meanwhile keeps the keyboard it took, and a screen that
            // gave it to a field of its choice keeps its choice.
            if (now && now != kept->window())
                return;
            // The same choice made while the window was not yet active again: it is the
            // window's own focus widget, though not yet the application's.
            if (QWidget* chosen = kept->window()->focusWidget(); chosen && chosen != kept)
                return;
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != kept->window())
                return;
            kept->window()->activateWindow();
            kept->setFocus(Qt::OtherFocusReason);
        });
    });
}

QWidget* focusToReturn(const QDialog* dialog)
{
    return dialog ? qobject_cast<QWidget*>(dialog->property(returnProperty).value<QObject*>()) : nullptr;
}
