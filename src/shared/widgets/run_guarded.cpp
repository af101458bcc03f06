#include "shared/widgets/run_guarded.h"

#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "shared/widgets/notices.h"

#include <QDebug>

#include <exception>

namespace {

void showUnexpected(const Notices& notices, const QString& failure)
{
    qWarning().noquote() << "Unexpected failure of a screen action:" << failure;
    notices.show(tr(QStringLiteral("Erreur inattendue : {e}")).replace(QStringLiteral("{e}"), failure),
                 { .kind = NoticeKind::error });
}

} // namespace

bool detail::runGuardedAction(QWidget* place, const std::function<void()>& action, const QString& success)
{
    const Notices notices = Notices::of(place);
    try {
        action();
    } catch (const BusinessException& refusal) {
        notices.show(tr(refusal.message()), { .kind = NoticeKind::error });
        return false;
    } catch (...) {
        showUnexpected(notices, failureText(std::current_exception()));
        return false;
    }
    if (!success.isEmpty())
        notices.show(success, { .kind = NoticeKind::success });
    return true;
}
