/*
 * Turns stored kinds, byte counts and a platform name into French display text, most of it passed
 * through tr. Sizes are rounded in whole numbers, without floating point: half the divisor is
 * added before dividing, which rounds halves up for sizes of zero or more.
 */
#include "features/backup/domain/backup_texts.h"

#include "core/i18n/translation.h"

QString backupKindLabel(const QString& kind)
{
    if (kind == QLatin1String("manual"))
        return tr(QStringLiteral("Manuelle"));
    if (kind == QLatin1String("auto") || kind == QLatin1String("automatic"))
        return tr(QStringLiteral("Automatique"));
    if (kind == QLatin1String("pre_restore"))
        return tr(QStringLiteral("Avant restauration"));
    if (kind == QLatin1String("import"))
        return tr(QStringLiteral("Importée"));
    if (kind == QLatin1String("cloud"))
        return tr(QStringLiteral("Envoyée en ligne"));
    if (kind == QLatin1String("auto_cloud"))
        return tr(QStringLiteral("Automatique, envoyée en ligne"));
    return kind;
}

qint64 roundedKibibytes(qint64 bytes)
{
    // 1,535 + 512 = 2,047 gives 1; 1,536 + 512 = 2,048 gives 2.
    return (bytes + 512) / 1024;
}

QString cloudSizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // The unit is chosen before rounding, so 1,048,575 bytes show as "1024 Ko" and one byte more
    // as "1,0 Mo".
    if (bytes < mebibyte)
        return QString::number(roundedKibibytes(bytes)) + QStringLiteral(" Ko");
    // Tenths of a mebibyte, halves up, in whole numbers.
    const qint64 tenths = (bytes * 10 + mebibyte / 2) / mebibyte;
    const QString amount = QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
    return tr(QStringLiteral("{a} Mo"), { { QStringLiteral("a"), amount } });
}

QString gibibytesText(qint64 bytes)
{
    constexpr qint64 gibibyte = qint64(1) << 30;
    // 524,288,000 bytes give 5 tenths, shown as "0,5". Multiplying before dividing keeps the
    // decimal.
    const qint64 tenths = (bytes * 10 + gibibyte / 2) / gibibyte;
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QString recoveryKeyExplanation(const QString& platform)
{
    if (platform == QLatin1String("windows"))
        return tr(QStringLiteral(
            "Les données sont chiffrées avec une clé propre à ce poste et à ce compte Windows. Notez cette clé et "
            "conservez-la en lieu sûr, hors de l'ordinateur : elle est indispensable pour restaurer une sauvegarde sur un "
            "autre poste ou après une réinstallation de Windows."));
    // Each platform has its whole text as one literal, so tr receives complete sentences rather
    // than pieces.
    return tr(QStringLiteral(
        "Les données sont chiffrées avec une clé propre à ce poste et à ce compte utilisateur. Notez cette clé et "
        "conservez-la en lieu sûr, hors de l'ordinateur : elle est indispensable pour restaurer une sauvegarde sur un "
        "autre poste ou après une réinstallation du système."));
}
