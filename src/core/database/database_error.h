#pragma once

#include <QString>

#include <stdexcept>

// A statement the engine refused: a trigger's RAISE message, a constraint, a disk or key error.
// `message()` is the engine's own text, so a trigger's French sentence arrives unchanged.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString& message, int extendedCode);

    const QString& message() const noexcept { return m_message; }
    int extendedCode() const noexcept { return m_extendedCode; }
    bool isConstraint() const noexcept { return (m_extendedCode & 0xff) == 19; }
    // The engine's refusal of a SUM() whose integer total passes 64 bits ("integer overflow").
    bool isIntegerOverflow() const noexcept;

private:
    QString m_message;
    int m_extendedCode;
};

// A write refused by the integrity check of its companion before any SQL ran.
class InvalidDataError : public std::runtime_error
{
public:
    explicit InvalidDataError(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
