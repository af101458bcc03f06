#include "core/startup/startup_failure.h"

#include "core/constants/app_info.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace {

bool appendEntry(const QString& folder, const QString& entry, QString* written)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("demarrage.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = entry.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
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
    const QString text = errorText.toLower();
    if (text.contains(QStringLiteral("sqlite"))
        && (text.contains(QStringLiteral("dynamic library")) || text.contains(QStringLiteral("126")) || text.contains(QStringLiteral("dll"))))
        return tr(QStringLiteral("Un composant Windows est manquant (Microsoft Visual C++). Réinstallez la dernière version de OStrel "
                                 "depuis {a}, ou installez « Microsoft Visual C++ Redistributable x64 » puis relancez OStrel."),
                  {{QStringLiteral("a"), AppInfo::website()}});
    if (fileSystemError || text.contains(QStringLiteral("access is denied")) || text.contains(QStringLiteral("accès refusé")))
        return tr(QStringLiteral("OStrel ne peut pas écrire dans son dossier de données. Vérifiez que l'antivirus ne bloque pas OStrel, "
                                 "puis relancez-le."));
    if (text.contains(QStringLiteral("locked")))
        return tr(QStringLiteral("La base de données est utilisée par un autre programme. Fermez toutes les fenêtres OStrel (ou "
                                 "redémarrez l'ordinateur), puis relancez-le."));
    return tr(QStringLiteral("Relancez OStrel. Si le problème persiste, envoyez le détail ci-dessous au support."));
}

QString StartupFailure::fallbackLogsFolder()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString base = local.isEmpty() ? QDir::tempPath() : local;
    return QDir(base).filePath(QStringLiteral("OStrel/logs"));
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
    QStringList folders;
    if (logsFolder)
        folders << *logsFolder;
    folders << fallbackLogsFolder();
    for (const QString& folder : folders) {
        QString written;
        if (appendEntry(folder, entry, &written)) {
            failure.logFile = written;
            break;
        }
    }
    return failure;
}
