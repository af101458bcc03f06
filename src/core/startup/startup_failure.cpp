/*
 * Turns the exception that stopped start-up into a text, a piece of advice and a log entry. record
 * fills the failure first, builds the entry from details, then tries the given logs folder and
 * after it the fallback one. hint works later from the recorded text and flag alone, so it needs
 * no access to the original exception.
 */
#include "core/startup/startup_failure.h"

#include "core/constants/app_info.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// The fallback folder lies below the temporary folder that every account shares (or below
// LOCALAPPDATA): its own part is the user's alone, and the log is never opened through a link,
// so another account can neither read the entries nor make them land in a file of its choice.
const QString fallbackRelative = QStringLiteral("OStrel/logs");

QString fallbackBase()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    return local.isEmpty() ? QDir::tempPath() : local;
}

// Makes the folder, then appends the entry in UTF-8. `written` is set only on success. With
// `fallback` the folder made comes from fallbackBase and fallbackRelative, not from `folder`, so
// the caller must pass fallbackLogsFolder() for the two to agree.
bool appendEntry(const QString& folder, bool fallback, const QString& entry, QString* written)
{
    // The base itself (the temporary folder, or LOCALAPPDATA, the user's) is taken as it is.
    const bool made = fallback ? QDir().mkpath(fallbackBase()) && PrivateFiles::makeOwnFolder(fallbackBase(), fallbackRelative)
                               : QDir().mkpath(folder);
    if (!made)
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("demarrage.log"));
    if (!PrivateFiles::appendToOwnFile(path, entry.toUtf8()))
        return false;
    *written = QFileInfo(path).absoluteFilePath();
    return true;
}

} // namespace

QString StartupFailure::details() const
{
    return AppInfo::name() + QLatin1Char(' ') + AppInfo::version() + QStringLiteral(" · ") + QSysInfo::prettyProductName()
           + QLatin1Char('\n') + errorText + QStringLiteral("\n\n") + stackTrace;
}

QString StartupFailure::hint() const
{
    // The text is lower-cased once, so every pattern below must be in lower case to match. The
    // first matching case wins: "SQLite: database is locked" passes the sqlite test but names no
    // library, so it goes on to the advice about another program using the database.
    const QString text = errorText.toLower();
    if (text.contains(QStringLiteral("sqlite"))
        && (text.contains(QStringLiteral("dynamic library")) || text.contains(QStringLiteral("126")) || text.contains(QStringLiteral("dll"))))
        return tr(QStringLiteral("Un composant Windows est manquant (Microsoft Visual C++). Réinstallez la dernière version de OStrel "
                                 "depuis {a}, ou installez « Microsoft Visual C++ Redistributable x64 » puis relancez OStrel."),
                  {{QStringLiteral("a"), AppInfo::website()}});
    // The flag catches file system failures whatever their wording; the two phrases catch refusals
    // that reach here as plain text. This comes before the lock test, so a file system failure
    // whose text says "locked" gets the folder advice.
    if (fileSystemError || text.contains(QStringLiteral("access is denied")) || text.contains(QStringLiteral("accès refusé")))
        return tr(QStringLiteral("OStrel ne peut pas écrire dans son dossier de données. Vérifiez que l'antivirus ne bloque pas OStrel, "
                                 "puis relancez-le."));
    if (text.contains(QStringLiteral("locked")) || text.contains(QStringLiteral("verrouillée")))
        return tr(QStringLiteral("La base de données est utilisée par un autre programme. Fermez toutes les fenêtres OStrel (ou "
                                 "redémarrez l'ordinateur), puis relancez-le."));
    return tr(QStringLiteral("Relancez OStrel. Si le problème persiste, envoyez le détail ci-dessous au support."));
}

QString StartupFailure::fallbackLogsFolder()
{
    return QDir(fallbackBase()).filePath(fallbackRelative);
}

StartupFailure StartupFailure::record(const std::exception_ptr& error, const QString& stackTrace,
                                      const std::optional<QString>& logsFolder, const QDateTime& at)
{
    StartupFailure failure;
    failure.errorText = failureText(error);
    failure.stackTrace = stackTrace;
    failure.fileSystemError = isFileSystemFailure(error);

    const QString entry = QLatin1Char('[') + at.toString(Qt::ISODateWithMs) + QStringLiteral("]\n") + failure.details()
                          + QStringLiteral("\n\n");
    QString written;
    // The fallback is tried when no folder was given or when the first append failed. `written` is
    // read only after one of them succeeded, so logFile never names a file that did not receive
    // the entry.
    if ((logsFolder && appendEntry(*logsFolder, false, entry, &written)) || appendEntry(fallbackLogsFolder(), true, entry, &written))
        failure.logFile = written;
    return failure;
}
