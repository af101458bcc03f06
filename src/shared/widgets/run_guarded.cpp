#include "shared/widgets/run_guarded.h"

#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "shared/widgets/notices.h"

#include <QDebug>

#include <exception>

QString guardedFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BusinessException& refusal) {
        return tr(refusal.message());
    } catch (...) {
        // A report's sum past 64 bits is a refusal of the figures, not a fault of the program.
        if (isIntegerOverflow(std::current_exception()))
            return integerOverflowText();
        const QString text = failureText(std::current_exception());
        qWarning().noquote() << "Unexpected failure of a screen action:" << text;
        // The data layer's own record (English, as long as what was typed) is for the log only.
        if (isStorageRefusal(std::current_exception()))
            return storageRefusalText();
        return tr(QStringLiteral("Erreur inattendue : {e}")).replace(QStringLiteral("{e}"), text);
    }
}

bool detail::runGuardedAction(QWidget* place, const std::function<void()>& action, const QString& success)
{
    const Notices notices = Notices::of(place);
    try {
        action();
    } catch (...) {
        notices.show(guardedFailureText(std::current_exception()), { .kind = NoticeKind::error });
        return false;
    }
    if (!success.isEmpty())
        notices.show(success, { .kind = NoticeKind::success });
    return true;
}
