/*
 * Finds vehicles left with two or more open work orders after a pulled page, writes a notice for
 * each pair, and closes a notice once its pair has ended. While a page is written, afterWrite
 * collects vehicle ids in m_assets; finishPage then queries the orders of each vehicle through
 * tell and empties the set. Closing does not use that set: settleEnded checks the noted pairs
 * against the stored orders. Both halves share openStatuses and the openWithKey entry, so a change
 * to either constant affects writing and closing alike.
 */
#include "core/synchronization/rules/open_work_orders.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/ids.h"

#include <utility>

namespace {

const QString ordersTable = QStringLiteral("work_orders");
// The key of a notice's local version that names the other open order of its vehicle.
const QString openWithKey = QStringLiteral("_open_with");
// The statuses of an order still to be delivered or cancelled, as the workshop counts them.
const QString openStatuses = QStringLiteral("'open', 'quoted', 'in_progress', 'completed'");

} // namespace

OpenWorkOrders::OpenWorkOrders(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool OpenWorkOrders::concerns(const Table& table) const { return table.actualTableName() == ordersTable; }

void OpenWorkOrders::afterWrite(PulledPage&, PulledRow& row)
{
    // Reads the stored row, not the pulled values, so vehicle, status and deletion are judged as
    // they stand after the write. A deleted or closed order, or one without a vehicle, gives no
    // value and adds nothing.
    const QVariant asset = m_database.connection().selectValue(
        QStringLiteral("SELECT asset_id FROM work_orders WHERE id = ? AND asset_id IS NOT NULL AND deleted_at IS NULL "
                       "AND status IN (%1)")
            .arg(openStatuses),
        { row.change.entityId });
    if (asset.isValid() && !asset.isNull())
        m_assets.insert(asset.toString());
}

void OpenWorkOrders::finishPage(PulledPage&)
{
    // Read once every row of the page is written: the orders that stand at its end decide.
    for (const QString& asset : std::as_const(m_assets))
        tell(asset);
    // Emptied so that the next page does not query this page's vehicles again.
    m_assets.clear();
}

void OpenWorkOrders::tell(const QString& assetId)
{
    // Sorting by id fixes which order counts as first, whatever order the rows arrived in. The
    // inner join gives no rows when the vehicle itself is not stored here.
    const SqlRows open = m_database.customSelect(
        QStringLiteral("SELECT o.id, o.reference, a.label, a.identifier FROM work_orders o JOIN workshop_assets a ON a.id = o.asset_id "
                       "WHERE o.asset_id = ? AND o.deleted_at IS NULL AND o.status IN (%1) ORDER BY o.id")
            .arg(openStatuses),
        { assetId });
    if (open.size() < 2)
        return;
    const SqlRow& first = open.front();
    QString vehicle = first.at(2).toString();
    if (!first.at(3).toString().isEmpty())
        vehicle += QStringLiteral(" — ") + first.at(3).toString();
    // Pairs each later order with the first only: open orders 1, 2 and 3 give the pairs 1/2 and
    // 1/3, not 2/3.
    for (size_t i = 1; i < open.size(); ++i) {
        const QString later = open[i].at(0).toString();
        const QString reason = tr(QStringLiteral("Le véhicule « {a} » a deux ordres de travail ouverts, reçus sur deux postes : "
                                                 "{b} et {c}. Gardez celui qui porte le travail à faire et annulez l'autre (ses "
                                                 "pièces reviennent en stock, ses acomptes sont remboursés) : ce message se retire "
                                                 "alors de lui-même. « Vu » le retire de la liste."),
                                  { { QStringLiteral("a"), vehicle },
                                    { QStringLiteral("b"), first.at(1).toString() },
                                    { QStringLiteral("c"), open[i].at(1).toString() } });
        // One notice per pair of orders on this computer, whichever page brought the second.
        writeTakeBackNotice(m_database, m_clock.now(), ordersTable, QStringLiteral("work_order"), later, reason,
                            stableId(QStringLiteral("open_work_orders"), first.at(0).toString() + u'/' + later), openWithKey,
                            first.at(0).toString());
    }
}

void OpenWorkOrders::finishPull(const QDateTime& now) { settleEnded(now); }

int OpenWorkOrders::settleEnded(const QDateTime& now)
{
    // True means the pair still stands. The join on asset_id finds no row once one order moves to
    // another vehicle or loses its own, since NULL equals nothing in SQL. A notice on another
    // entity answers true, so this rule leaves it alone.
    return settlePairNotices(m_database, now, openWithKey, [&](const QString& entity, const QString& order, const QString& other) {
        return entity != u"work_order"
            || m_database.connection()
                   .selectValue(QStringLiteral("SELECT 1 FROM work_orders a JOIN work_orders b ON b.asset_id = a.asset_id "
                                               "WHERE a.id = ? AND b.id = ? AND a.deleted_at IS NULL AND b.deleted_at IS NULL "
                                               "AND a.status IN (%1) AND b.status IN (%1)")
                                    .arg(openStatuses),
                                { order, other })
                   .isValid();
    });
}
