#pragma once

#include <QString>

#include <stdexcept>

// Refusals travel as exceptions that carry the final message shown to the user.
//
// BusinessException     a refused business rule;
// ValidationException   bad or missing input (a kind of BusinessException);
// PermissionDeniedException  a missing right; its message stays French in both languages.
//
// Anything else thrown is a programming error and is shown as an unexpected failure.

class BusinessException : public std::runtime_error
{
public:
    explicit BusinessException(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

class ValidationException : public BusinessException
{
public:
    using BusinessException::BusinessException;
};

class PermissionDeniedException : public BusinessException
{
public:
    // The message is "Action non autorisée (<code>)."
    explicit PermissionDeniedException(const QString& permissionCode);

    const QString& permissionCode() const noexcept { return m_permissionCode; }

private:
    QString m_permissionCode;
};
