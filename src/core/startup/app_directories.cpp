#include "core/startup/app_directories.h"

#include <QDir>

#include <stdexcept>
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
    for (const QString& folder : {data(), backups(), logs(), documents()}) {
        if (!here.mkpath(folder)) {
            const QString message = QStringLiteral("Impossible de créer le dossier « %1 ».");
            throw std::runtime_error(message.arg(QDir::toNativeSeparators(folder)).toStdString());
        }
    }
}
