#pragma once

// What an action refused: the message of the error it raised, or "" when it passed. Tests compare
// the text with the exact sentence the rule gives. Only the expected kind is caught: any other
// exception goes on to the test, so that a wrong failure is never taken for the refusal.

#include "core/database/database_error.h"
#include "core/errors/failures.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <type_traits>

// The message of the `Refusal` that `action` raised, or "" when it passed.
template <typename Refusal>
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Refusal& refusal) {
        return refusal.message();
    }
    return {};
}

// The engine's message (a trigger's sentence, a constraint's text) when `write` is refused.
inline QString refusalOf(const std::function<void()>& write) { return messageOf<DatabaseError>(write); }

// The integrity check's message when `write` is refused before any SQL ran.
inline QString invalidDataOf(const std::function<void()>& write) { return messageOf<InvalidDataError>(write); }

// The message of the business refusal `action` raised: BusinessException, or one of its kinds
// (ValidationException, PermissionDeniedException) when only that kind may count.
template <typename Refusal = BusinessException>
QString businessRefusalOf(const std::function<void()>& action)
{
    static_assert(std::is_base_of_v<BusinessException, Refusal>);
    return messageOf<Refusal>(action);
}

// True when `action` fails with an error that is not a business refusal (a state error).
inline bool isStateError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BusinessException&) {
        return false;
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}
