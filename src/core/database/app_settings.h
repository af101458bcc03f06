#pragma once

// Reading and writing `app_settings`: one text value per key, for the whole installation
// (establishment id "") or for one establishment. A missing row means the owner's default;
// reading for an establishment never falls back to the installation value. Settings are
// local to this computer and never queued for synchronisation.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class AppDatabase;
class QObject;
class WatchedQuery;

class AppSettings
{
public:
    explicit AppSettings(AppDatabase& database);

    std::optional<QString> read(const QString& key, const QString& establishmentId = {}) const;
    // A value stored as JSON; absent when the row is missing, empty or not JSON, so that the owner
    // falls back to its defaults.
    std::optional<nlohmann::ordered_json> readJson(const QString& key, const QString& establishmentId = {}) const;
    // Insert-or-update on (key, establishment), stamped with the current local time.
    void write(const QString& key, const QString& value, const QString& establishmentId = {});
    void remove(const QString& key, const QString& establishmentId = {});
    // The one-row query of `read`, re-run after every write to the table.
    WatchedQuery* watch(const QString& key, const QString& establishmentId, QObject* parent) const;

private:
    AppDatabase& m_database;
};
