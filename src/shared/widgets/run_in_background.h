#pragma once

// Runs a screen's long work (a password check, a set-up, a reading, a sending) on a worker
// thread and hands its outcome back on the interface thread.
//
// Contract
//   1. `work` runs on a QtConcurrent pool thread. It must not touch widgets, the owner or
//      anything the owner holds: capture values by copy and services by reference (they
//      outlive every screen). It must not wait for the interface thread. Writes it makes go
//      through services, in bounded transactions (see database_connection.h).
//   2. Back on the interface thread, when `work` returned: `onResult(result)`, or `onResult()`
//      for void work.
//   3. When `work` threw: the failure takes runGuarded's text (guardedFailureText: tr of a
//      refusal's message, else "Erreur inattendue : {e}", logged). `onFailure(text)` receives
//      it when given, for a screen that shows it in place or must undo its busy state; else it
//      shows as an error notice on the owner's overlay. A non-widget owner passes `onFailure`.
//   4. Destroying the owner while the work runs waits for the work to end (at most one
//      worker's worth of waiting) and drops its outcome: no callback runs. The callbacks run
//      with the owner alive and may delete it.
//   5. The owner must live on the interface thread. Nothing stops a second start while one
//      runs: screens guard that with their busy state.
//   6. readInBackground is for work that only reads what its owner shows (a screen's figures):
//      once stopBackgroundReadings(owner or an ancestor) is called, as when the screen is left,
//      or the owner is destroyed, its statements stop at once (statement_stop.h) and no callback
//      runs, so that it does not keep the database from the screen that comes next. Work that
//      writes, or whose outcome matters once the screen is gone, uses runInBackground.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

// Receives a failure's text (already translated) in place of the notice.
using BackgroundFailureHook = std::function<void(const QString& text)>;

namespace detail {
enum class BackgroundKind { work, reading };
void startInBackground(QObject* owner, std::function<void()> work, std::function<void()> deliver,
                       BackgroundFailureHook onFailure, BackgroundKind kind);

template <typename Work, typename OnResult>
void startTyped(QObject* owner, Work work, OnResult onResult, BackgroundFailureHook onFailure, BackgroundKind kind)
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        startInBackground(owner, std::move(work), std::move(onResult), std::move(onFailure), kind);
    } else {
        // Written by the worker, read on the interface thread once the future has finished.
        auto slot = std::make_shared<std::optional<Result>>();
        startInBackground(
            owner, [work = std::move(work), slot]() mutable { slot->emplace(work()); },
            [onResult = std::move(onResult), slot]() mutable { onResult(std::move(**slot)); }, std::move(onFailure),
            kind);
    }
}
} // namespace detail

template <typename Work, typename OnResult>
void runInBackground(QObject* owner, Work work, OnResult onResult, BackgroundFailureHook onFailure = {})
{
    detail::startTyped(owner, std::move(work), std::move(onResult), std::move(onFailure), detail::BackgroundKind::work);
}

// See 6.
template <typename Work, typename OnResult>
void readInBackground(QObject* owner, Work work, OnResult onResult, BackgroundFailureHook onFailure = {})
{
    detail::startTyped(owner, std::move(work), std::move(onResult), std::move(onFailure), detail::BackgroundKind::reading);
}

// Stops the readings of `owner` and of every object under it (see 6.); their callbacks never run.
void stopBackgroundReadings(QObject* owner);
