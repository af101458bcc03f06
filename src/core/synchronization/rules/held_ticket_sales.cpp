/*
 * Warns the person when two sales, neither deleted nor cancelled, were finished from one held
 * ticket. Once a pulled sale is stored, afterWrite() looks up the ticket's other sales and writes
 * a notice for each pair. At the end of a pull, finishPull() puts each noticed pair through the
 * same query, and a pair it no longer finds has its notice closed. Both use otherSales, so what
 * counts as a standing sale must be changed there alone.
 */
#include "core/synchronization/rules/held_ticket_sales.h"

#include "core/database/app_database.h"
#include "core/database/sql_value.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/ids.h"

#include <algorithm>

namespace {

// The key of a notice's local version that names the other sale of the pair.
const QString pairKey = QStringLiteral("_same_ticket_as");

// The other live sales, not cancelled, finished from the held ticket of the standing sale ?1;
// ?2, when not null, keeps only that one.
const QString otherSales = QStringLiteral(
    "SELECT o.id FROM sales n JOIN sales o ON o.held_ticket_id = n.held_ticket_id AND o.id <> n.id "
    "AND o.deleted_at IS NULL AND o.status <> 'cancelled' "
    "WHERE n.id = ?1 AND n.held_ticket_id IS NOT NULL AND n.deleted_at IS NULL AND n.status <> 'cancelled' "
    "AND (?2 IS NULL OR o.id = ?2) ORDER BY o.id");

QString noticeIdOf(const QString& one, const QString& other)
{
    // Sorting the two ids makes the order of arrival irrelevant: "b7" with "a2" and "a2" with "b7"
    // both give "a2/b7".
    return stableId(QStringLiteral("held_ticket_sales"), std::min(one, other) + u'/' + std::max(one, other));
}

QString reasonOf(AppDatabase& database, const QString& kept, const QString& told)
{
    // The left join keeps a sale whose ticket row is not here; its label is then empty.
    const QString number = QStringLiteral("SELECT s.invoice_number, COALESCE(t.label, '') FROM sales s "
                                          "LEFT JOIN held_tickets t ON t.id = s.held_ticket_id WHERE s.id = ?");
    const SqlRows first = database.customSelect(number, { kept });
    const SqlRows second = database.customSelect(number, { told });
    // An empty text tells afterWrite() to write no notice.
    if (first.empty() || second.empty())
        return {};
    return tr(QStringLiteral("Le ticket en attente « {a} » a été repris sur deux caisses : les ventes « {b} » et « {c} » en sont "
                             "faites toutes les deux, articles sortis et paiements reçus deux fois. Si le client n'a payé "
                             "qu'une fois, annulez ou remboursez l'une des deux ventes."),
              { { QStringLiteral("a"), first.front().at(1).toString() },
                { QStringLiteral("b"), first.front().at(0).toString() },
                { QStringLiteral("c"), second.front().at(0).toString() } });
}

} // namespace

HeldTicketSales::HeldTicketSales(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool HeldTicketSales::concerns(const Table& table) const { return table.actualTableName() == u"sales"; }

void HeldTicketSales::afterWrite(PulledPage&, PulledRow& row)
{
    if (textIn(row.values, QStringLiteral("held_ticket_id")).isEmpty())
        return;  // most sales finish no held ticket
    const QString& id = row.change.entityId;
    // The query reads the pulled sale from the database, so it must already be written. The null
    // second value asks for all the other sales: a third sale of a ticket adds two notices, one
    // with each earlier sale.
    for (const SqlRow& other : m_database.customSelect(otherSales, { id, QVariant() })) {
        // The notice names the greater id as the sale to look at: the same on every computer.
        const QString otherId = other.at(0).toString();
        const QString kept = std::min(id, otherId);
        const QString told = std::max(id, otherId);
        const QString reason = reasonOf(m_database, kept, told);
        if (!reason.isEmpty())
            writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("sales"), QStringLiteral("sale"), told, reason,
                                noticeIdOf(kept, told), pairKey, kept);
    }
}

void HeldTicketSales::finishPull(const QDateTime& now)
{
    settlePairNotices(m_database, now, pairKey, [&](const QString& entity, const QString& sale, const QString& other) {
        // True leaves the notice open, as for any entity that is not a sale.
        return entity != u"sale" || !m_database.customSelect(otherSales, { sale, other }).empty();
    });
}
