/*
 * Stores settings as text rows found by key and establishment together, with JSON reading built on
 * the plain text read, so both see the same row.
 */
#include "core/database/app_settings.h"

#include "core/database/app_database.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/clock.h"

namespace {

// Shared by read and watch, so a watched setting gives the same value as a direct read.
const QString selectValue = QStringLiteral("SELECT value FROM app_settings WHERE key = ? AND establishment_id = ?");

} // namespace

AppSettings::AppSettings(AppDatabase& database)
    : m_database(database)
{
}

std::optional<QString> AppSettings::read(const QString& key, const QString& establishmentId) const
{
    const QVariant value = m_database.connection().selectValue(selectValue, { key, establishmentId });
    // An invalid variant means no row was found; a stored empty text is valid and comes back as an
    // empty string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<nlohmann::ordered_json> AppSettings::readJson(const QString& key, const QString& establishmentId) const
{
    const std::optional<QString> value = read(key, establishmentId);
    if (!value || value->isEmpty())
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, tested next. The text "null" is
    // valid JSON, so it is returned as a JSON null, not as absent.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(value->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

void AppSettings::write(const QString& key, const QString& value, const QString& establishmentId)
{
    AppSettingsCompanion row = AppSettingsCompanion::insert(key, value);
    row.establishmentId = establishmentId;
    row.updatedAt = SystemClock().now();
    m_database.appSettings().upsert(row);
}

void AppSettings::remove(const QString& key, const QString& establishmentId)
{
    m_database.appSettings().deleteWhere(QStringLiteral("key = ? AND establishment_id = ?"), { key, establishmentId });
}

WatchedQuery* AppSettings::watch(const QString& key, const QString& establishmentId, QObject* parent) const
{
    return m_database.watch(selectValue, { key, establishmentId }, parent);
}
