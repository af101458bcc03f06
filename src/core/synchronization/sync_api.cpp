/*
 * Two conveniences built on the virtual calls: a download gathered chunk by chunk in memory, and a
 * file read whole into one upload.
 */
#include "core/synchronization/sync_api.h"

#include <QFile>

#include <stdexcept>

QByteArray SyncApi::download(const QString& path, const std::optional<QString>& token)
{
    QByteArray bytes;
    // The lambda selects the virtual overload, not this function again.
    download(path, [&bytes](const QByteArray& chunk) { bytes.append(chunk); }, token);
    return bytes;
}

nlohmann::ordered_json SyncApi::uploadFile(const QString& path, const QString& filePath, const SyncQuery& query,
                                           const std::optional<QString>& token)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(filePath).toStdString());
    return upload(path, file.readAll(), query, token);
}
