/*
 * Decides from the text of a host alone, with no name lookup, whether it is this computer, and
 * lets plain HTTP through only for such a host.
 */
#include "core/utils/loopback_address.h"

#include <QStringList>
#include <QUrl>

bool isLoopbackHost(const QString& host)
{
    QString name = host.toLower();
    // An IPv6 host may be written "[::1]"; the comparisons below expect it bare.
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost") || name == QLatin1String("::1") || name == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    // All four parts must be numbers from 0 to 255, so neither "127.0.0.1.example.com" nor the
    // short form "127.1" passes.
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4 || parts.front() != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.isEmpty() || value < 0 || value > 255)
            return false;
    }
    return true;
}

bool isEncryptedOrLoopback(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}
