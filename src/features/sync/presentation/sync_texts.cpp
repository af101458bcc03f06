#include "features/sync/presentation/sync_texts.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"

#include <QLocale>
#include <QUrl>

QString syncStamp(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString syncOperationLabel(const QString& operation)
{
    if (operation == QStringLiteral("create"))
        return ::tr(QStringLiteral("création"));
    return operation == QStringLiteral("update") ? QStringLiteral("modification") : QStringLiteral("suppression");
}

SyncStatusLook syncStatusLook(const QString& status)
{
    if (status == QStringLiteral("synced"))
        return { QStringLiteral("envoyée"), QColor(0x2e, 0x7d, 0x32) };
    if (status == QStringLiteral("failed"))
        return { QStringLiteral("échec"), QColor(0xc6, 0x28, 0x28) };
    if (status == QStringLiteral("conflict"))
        return { QStringLiteral("conflit"), QColor(0xe6, 0x4a, 0x19) };
    return { QStringLiteral("en attente"), QColor(0x60, 0x7d, 0x8b) };
}

QString pendingOperations(int pending)
{
    return QStringLiteral("%1 opération%2").arg(pending).arg(pending >= 2 ? QStringLiteral("s") : QString());
}

QString serverHostOf(const QString& address)
{
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty() ? url.host() : address;
}
