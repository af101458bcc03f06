/*
 * Derives every folder and file path from one cleaned root and, on request, makes the folders and
 * restricts them to their owner. The root is the only state, so each path is worked out again at
 * every call. resolve picks the platform's base folder, builds the value and runs ensureCreated
 * before returning it, so a value it returns already has its folders.
 */
#include "core/startup/app_directories.h"

#include "core/constants/app_info.h"
#include "core/errors/file_system_error.h"
#include "core/platform/private_files.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>

AppDirectories::AppDirectories(QString root)
    : m_root(QDir::cleanPath(std::move(root)))
{
}

QString AppDirectories::data() const { return QDir(m_root).filePath(QStringLiteral("data")); }

QString AppDirectories::backups() const { return QDir(m_root).filePath(QStringLiteral("backups")); }

QString AppDirectories::logs() const { return QDir(m_root).filePath(QStringLiteral("logs")); }

QString AppDirectories::documents() const { return QDir(m_root).filePath(QStringLiteral("documents")); }

QString AppDirectories::databaseFile() const { return QDir(data()).filePath(QStringLiteral("ostrel.sqlite")); }

QString AppDirectories::keyFile() const { return QDir(data()).filePath(QStringLiteral("ostrel.key")); }

void AppDirectories::ensureCreated() const
{
    QDir here;
    // The folders hold the business's private data: only their owner may enter them, also when
    // an earlier version made them open to everyone.
    for (const QString& folder : {m_root, data(), backups(), logs(), documents()}) {
        // mkpath also succeeds on a folder that exists, so a later start passes here and restricts
        // the folder again. The restriction is not tried on a folder that could not be made.
        if (!here.mkpath(folder) || !PrivateFiles::restrictToOwner(folder)) {
            const QString message = QStringLiteral("Impossible de créer le dossier « %1 ».");
            throw FileSystemError(message.arg(QDir::toNativeSeparators(folder)), folder);
        }
    }
}

AppDirectories AppDirectories::resolve()
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    // An empty base would make QDir stand for the current directory, and the folders would land
    // wherever the program was started.
    if (base.isEmpty())
        throw FileSystemError(QStringLiteral("Aucun dossier de données utilisateur n'est disponible."), QString());
    AppDirectories directories(QDir(base).filePath(AppInfo::maker() + QLatin1Char('/') + AppInfo::name()));
    directories.ensureCreated();
    return directories;
}
