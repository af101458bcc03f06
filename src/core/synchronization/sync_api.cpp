#include "core/synchronization/sync_api.h"

QByteArray SyncApi::download(const QString& path, const std::optional<QString>& token)
{
    QByteArray bytes;
    download(path, [&bytes](const QByteArray& chunk) { bytes.append(chunk); }, token);
    return bytes;
}
