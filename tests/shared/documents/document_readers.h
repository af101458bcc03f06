#pragma once

// The independent readers that check produced documents: poppler-utils for PDFs and the system's
// Python with openpyxl for workbooks. A reader that is missing makes the caller skip with a
// message naming it; a reader that refuses a document fails the check.

#include "support/temp_folder_test.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace DocumentReaders {

inline bool has(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

inline Run run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// Writes `bytes` as `name` in `folder` and gives the path.
inline QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A Python interpreter that can import openpyxl: the system's first (a user's own Python may lack
// the Debian module), then whichever python3 comes first on the path.
inline std::optional<QString> pythonWithOpenpyxl()
{
    for (const QString& candidate : { QStringLiteral("/usr/bin/python3"), QStringLiteral("python3") }) {
        if (candidate.startsWith(QLatin1Char('/')) ? !QFile::exists(candidate) : !has(candidate))
            continue;
        if (run(candidate, { QStringLiteral("-c"), QStringLiteral("import openpyxl") }).exitCode == 0)
            return candidate;
    }
    return std::nullopt;
}

inline std::optional<QString> python()
{
    for (const QString& candidate : { QStringLiteral("/usr/bin/python3"), QStringLiteral("python3") }) {
        if (candidate.startsWith(QLatin1Char('/')) ? QFile::exists(candidate) : has(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace DocumentReaders

// Skips the current test when `program` is not installed.
#define SKIP_WITHOUT_READER(program)                                                                       \
    do {                                                                                                   \
        if (!DocumentReaders::has(QStringLiteral(program)))                                                \
            GTEST_SKIP() << program << " (poppler-utils) is not installed: the document cannot be checked"; \
    } while (false)
