#pragma once

// A start-up that failed before the application was shown: the failure's text, where start-up
// was when it happened, and the log file that received it. The same entry is appended to
// "demarrage.log", the program's one log file.

#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

struct StartupFailure {
    QString errorText;
    // Where start-up stood: the step that failed (C++ gives no stack trace of a thrown value).
    QString stackTrace;
    bool fileSystemError = false;
    std::optional<QString> logFile;

    // "OStrel 1.0.0 · <system>\n<error>\n\n<where>".
    QString details() const;
    // The advice for this kind of failure, translated.
    QString hint() const;

    // Appends the entry to "demarrage.log" in `logsFolder` when given, else (or when that fails)
    // in the fallback folder: LOCALAPPDATA, or the temporary folder when that variable is not
    // set, then "OStrel/logs", its folders private to the user (a folder there of another user
    // is refused). The log is appended to without following a link at its name and made private
    // to the user. Never throws; `logFile` is left empty when no folder worked.
    static StartupFailure record(const std::exception_ptr& error, const QString& stackTrace,
                                 const std::optional<QString>& logsFolder,
                                 const QDateTime& at = SystemClock().now());

    static QString fallbackLogsFolder();
};
