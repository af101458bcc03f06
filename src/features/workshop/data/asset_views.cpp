// The asset list: one watched statement computes each asset's visits and last visit; the listed
// assets are then read with their owners in one further statement.

#include "features/workshop/data/workshop_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"
#include "core/utils/text_fold.h"

#include <QHash>

namespace {

// Applied after the sort, so a longer list first loses the assets sorted last: inactive ones
// without a visit. It also bounds the ids that assetsOf binds in its IN list.
constexpr int assetCap = 500;

} // namespace

WatchedQuery* WorkshopService::watchAssets(const QString& establishmentId, const QString& search, QObject* parent)
{
    const QString typed = search.trimmed();
    // Both sides folded by the search fold.
    const QString pattern = foldedContainsPattern(typed);
    // An empty search switches the filter off through ?2, while ?3 carries the folded pattern.
    // Dates are sorted by julianday, as points in time and not as text. Active assets come first;
    // last_visit IS NULL gives 0 for a visited asset and 1 for one without visits, so the latter
    // close their group.
    const QString sql =
        QStringLiteral("SELECT a.id AS id, "
                       "(SELECT count(*) FROM work_orders v WHERE v.asset_id = a.id) AS visits, "
                       "(SELECT v.received_at FROM work_orders v WHERE v.asset_id = a.id "
                       "ORDER BY julianday(v.received_at) DESC LIMIT 1) AS last_visit "
                       "FROM workshop_assets a JOIN customers c ON c.id = a.customer_id "
                       "WHERE a.establishment_id = ?1 AND a.deleted_at IS NULL AND (?2 = '' OR fold(a.label) LIKE ?3 "
                       "OR fold(COALESCE(a.identifier, '')) LIKE ?3 OR fold(COALESCE(a.serial_number, '')) LIKE ?3 "
                       "OR fold(c.full_name) LIKE ?3) "
                       "ORDER BY a.is_active DESC, last_visit IS NULL, julianday(last_visit) DESC, a.label, a.rowid "
                       "LIMIT %1")
            .arg(assetCap);
    return m_database.watch(sql, { establishmentId, typed, pattern }, parent);
}

std::vector<AssetEntry> WorkshopService::assetsOf(const WatchedQuery& query)
{
    const SqlRows& rows = query.rows();
    // Without rows there is no id to look up, so the second statement is skipped.
    if (rows.empty())
        return {};
    SqlParams ids;
    for (const SqlRow& row : rows)
        ids << row.value(QStringLiteral("id"));
    const QString sql = QStringLiteral("SELECT %1, %2 FROM workshop_assets a JOIN customers c ON c.id = a.customer_id "
                                       "WHERE a.id IN (%3)")
                            .arg(m_database.workshopAssets().prefixedColumns(QStringLiteral("a")),
                                 m_database.customers().prefixedColumns(QStringLiteral("c")), boundMarkers(ids.size()));
    // SQL promises no order for the rows matched by an IN list, so they are keyed by id here and
    // put back in the watched order below.
    QHash<QString, std::pair<WorkshopAsset, Customer>> found;
    for (const SqlRow& row : m_database.customSelect(sql, ids)) {
        WorkshopAsset asset = WorkshopAsset::fromRow(row, QStringLiteral("a"));
        // Copied first, because the next line moves the asset away.
        const QString id = asset.id;
        found.insert(id, { std::move(asset), Customer::fromRow(row, QStringLiteral("c")) });
    }
    std::vector<AssetEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow& row : rows) {
        const auto pair = found.constFind(row.value(QStringLiteral("id")).toString());
        // The asset can have gone since the watched rows were computed; it is then left out of the
        // list.
        if (pair == found.cend())
            continue;
        // An asset without work orders has 0 visits and a null last visit, which stays an absent
        // date instead of being decoded.
        const QVariant last = row.value(QStringLiteral("last_visit"));
        entries.push_back({ .asset = pair->first,
                            .owner = pair->second,
                            .visits = row.value(QStringLiteral("visits")).toLongLong(),
                            .lastVisit = last.isNull() ? std::nullopt
                                                       : std::optional<QDateTime>(DateTimeCodec::fromSql(last.toString())) });
    }
    return entries;
}
