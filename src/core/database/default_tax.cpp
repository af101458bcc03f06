/*
 * Reads an establishment's default tax rate, giving 0 for a setting that is missing, malformed or
 * out of range.
 */
#include "core/database/default_tax.h"

#include "core/database/app_settings.h"

qint64 defaultTaxRateBp(AppDatabase& database, const QString& establishmentId)
{
    const std::optional<QString> setting = AppSettings(database).read(QStringLiteral("default_tax_rate_bp"), establishmentId);
    bool ok = false;
    const qint64 value = setting ? setting->trimmed().toLongLong(&ok) : 0;
    // 10000 basis points are 100 %: "1925" gives 1925, while "19.25" and "10001" give 0.
    return ok && value >= 0 && value <= 10000 ? value : 0;
}
