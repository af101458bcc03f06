#pragma once

// Runs a screen's action and turns its outcome into a notice, so that no refusal escapes a
// screen:
//   - success: the `success` message, when given, as a success notice (shown as given: callers
//     translate it); the action's result is returned;
//   - a BusinessException (or ValidationException, PermissionDeniedException): an error notice
//     with tr of its message;
//   - a write the data layer refused by itself (isStorageRefusal): an error notice with
//     storageRefusalText(), the failure's own text going to the log only;
//   - any other exception: an error notice "Erreur inattendue : {e}" with the failure's text,
//     which is also logged.
// The notice goes to the overlay of `place` as it was before the action ran, so that an action
// that closes its own dialog still reports on the screen that started it.
//
// Returns true/false for an action without a result, else the result or nothing on failure.

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// The error notice's text for `failure` (not null), as described above: tr of a refusal's
// message, else "Erreur inattendue : {e}", which is also logged. Shared with runInBackground,
// which carries failures back from a worker thread.
QString guardedFailureText(const std::exception_ptr& failure);

namespace detail {
bool runGuardedAction(QWidget* place, const std::function<void()>& action, const QString& success);
} // namespace detail

template <typename Action>
auto runGuarded(QWidget* place, Action&& action, const QString& success = {})
{
    using Result = std::invoke_result_t<Action&>;
    if constexpr (std::is_void_v<Result>) {
        return detail::runGuardedAction(place, [&action] { action(); }, success);
    } else {
        std::optional<Result> result;
        detail::runGuardedAction(place, [&action, &result] { result.emplace(action()); }, success);
        return result;
    }
}
