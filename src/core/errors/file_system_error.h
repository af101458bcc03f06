#pragma once

#include <QString>

#include <stdexcept>

// A folder or file that could not be created, read, written, copied, replaced or removed.
// `message()` is the final French text naming the path.
class FileSystemError final : public std::runtime_error
{
public:
    FileSystemError(const QString& message, const QString& path)
        : std::runtime_error(message.toStdString()), m_message(message), m_path(path)
    {
    }

    const QString& message() const noexcept { return m_message; }
    const QString& path() const noexcept { return m_path; }

private:
    QString m_message;
    QString m_path;
};
