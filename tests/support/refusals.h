#pragma once

// What a write refused: the message of the error it raised, or "" when it passed. Tests compare
// the text with the exact sentence the rule gives.

#include "core/database/database_error.h"

#include <QString>

#include <functional>

// The engine's message (a trigger's sentence, a constraint's text) when `write` is refused.
inline QString refusalOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return {};
}

// The integrity check's message when `write` is refused before any SQL ran.
inline QString invalidDataOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const InvalidDataError& error) {
        return error.message();
    }
    return {};
}
