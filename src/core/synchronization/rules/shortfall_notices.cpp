/*
 * Tells the person when a pulled movement takes a stock balance or a pharmacy lot from zero or
 * more to below zero. afterWrite() passes on the rows new here, inserted() picks the check by
 * table, and each check derives the figure before the movement from the one after it. The balance
 * or ledger must therefore already include the movement when the check runs. No quantity is
 * corrected: the outcome is a notice, worded by whether the movement was a sale.
 */
#include "core/synchronization/rules/shortfall_notices.h"

#include "core/database/app_database.h"
#include "core/i18n/translation.h"
#include "core/database/table.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/quantity.h"

#include <QDateTime>

namespace {

// A sale of another computer, told as a sale; any other movement out (a count, a loss) alike.
const QString soldType = QStringLiteral("sale");

// A null counts as 0, so a movement that fills only one of its two quantities still gives a plain
// difference.
qint64 integerIn(const ColumnValues& values, const char* name)
{
    const QVariant value = valueIn(values, QString::fromLatin1(name));
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

ShortfallNotices::ShortfallNotices(AppDatabase& database)
    : m_database(database)
{
}

bool ShortfallNotices::concerns(const Table& table) const
{
    const QString name = table.actualTableName();
    return name == u"stock_movements" || name == u"pharmacy_batch_movements";
}

// Rows flagged as stored are passed over, so a movement that comes again does not raise its notice
// a second time.
void ShortfallNotices::afterWrite(PulledPage&, PulledRow& row)
{
    if (!row.stored)
        inserted(row.table.actualTableName(), row.values);
}

void ShortfallNotices::inserted(const QString& table, const ColumnValues& values)
{
    if (table == u"stock_movements")
        _stock(values);
    else if (table == u"pharmacy_batch_movements")
        _lot(values);
}

// With 5 out, moved is -5. A balance now at -2 was -2 + 5 = 3 before, so this movement crossed
// zero and is told. A balance now at -7 was already at -2, and nothing more is said.
void ShortfallNotices::_stock(const ColumnValues& values)
{
    const qint64 moved = integerIn(values, "quantity_in") - integerIn(values, "quantity_out");
    if (moved >= 0)
        return;
    const QString productId = textIn(values, QStringLiteral("product_id"));
    // Shared by both queries below, whose placeholders must keep this order: warehouse, product,
    // variant.
    const SqlParams balance { textIn(values, QStringLiteral("warehouse_id")), productId,
                              textIn(values, QStringLiteral("variant_id")) };
    // The balance alone first: a page of sales reads one row per movement, and only a figure that
    // crossed 0 reads more.
    const QVariant held = m_database.connection().selectValue(
        QStringLiteral("SELECT quantity FROM stock_balances WHERE warehouse_id = ? AND product_id = ? AND variant_id = ?"),
        balance);
    // An invalid value means there is no balance row. A balance of exactly 0 before the movement
    // counts as a crossing.
    if (!held.isValid() || held.toLongLong() >= 0 || held.toLongLong() - moved < 0)
        return;
    // An article that never came into stock here is sold without counting its stock: no shortfall.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT b.quantity, p.name FROM stock_balances b JOIN products p ON p.id = b.product_id "
                       "WHERE b.warehouse_id = ? AND b.product_id = ? AND b.variant_id = ? AND EXISTS (SELECT 1 FROM "
                       "stock_movements m WHERE m.product_id = b.product_id AND m.warehouse_id = b.warehouse_id "
                       "AND m.quantity_in > 0)"),
        balance);
    // Also empty when the product itself is not here, since the name comes through an inner join.
    if (rows.empty())
        return;
    // Shown with its sign, so the text gives the negative balance itself.
    const qint64 now = rows.front().at(0).toLongLong();
    const TranslationArguments arguments { { QStringLiteral("a"), rows.front().at(1).toString() },
                                           { QStringLiteral("b"), Qty::format(now) } };
    writeTakeBackNotice(
        m_database, QDateTime::currentDateTime(), QStringLiteral("products"), QStringLiteral("product"), productId,
        textIn(values, QStringLiteral("movement_type")) == soldType
            ? tr(QStringLiteral("Stock de « {a} » passé à {b} : un autre poste a vendu ce que ce poste comptait encore. "
                                "Recomptez l'article et enregistrez ce qui manque (réception ou perte)."),
                 arguments)
            : tr(QStringLiteral("Stock de « {a} » passé à {b} : un autre poste a sorti du stock (inventaire, perte ou "
                                "ajustement) ce que ce poste comptait encore. Recomptez l'article et enregistrez ce qui "
                                "manque (réception ou perte)."),
                 arguments));
}

// The lot's level is summed from all its movements, this one included. A lot at -2 after 5 out
// held 3 before, so the notice speaks of 2 too many; a further 1 out goes from -2 to -3 and stays
// silent.
void ShortfallNotices::_lot(const ColumnValues& values)
{
    const qint64 moved = integerIn(values, "quantity_in") - integerIn(values, "quantity_out");
    if (moved >= 0)
        return;  // what comes in takes no lot below zero
    const QString batchId = textIn(values, QStringLiteral("batch_id"));
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT (SELECT COALESCE(SUM(m.quantity_in - m.quantity_out), 0) FROM pharmacy_batch_movements m "
                       "WHERE m.batch_id = b.id), b.batch_number, p.name FROM pharmacy_batches b "
                       "JOIN products p ON p.id = b.product_id WHERE b.id = ?"),
        { batchId });
    // The lot or its product is not here, so there is no name to put in a notice.
    if (rows.empty())
        return;
    const qint64 ledger = rows.front().at(0).toLongLong();
    if (ledger >= 0 || ledger - moved < 0)
        return;
    // The overshoot is given as a positive figure, a ledger of -2 as 2, because the sentence says
    // how much more went out than the lot held.
    const TranslationArguments arguments { { QStringLiteral("a"), rows.front().at(1).toString() },
                                           { QStringLiteral("b"), rows.front().at(2).toString() },
                                           { QStringLiteral("c"), Qty::format(-ledger) } };
    // Tied to the lot, not to the product as in _stock(), so the notice points at the lot that ran
    // short.
    writeTakeBackNotice(
        m_database, QDateTime::currentDateTime(), QStringLiteral("pharmacy_batches"), QStringLiteral("pharmacy_batch"), batchId,
        textIn(values, QStringLiteral("movement_type")) == soldType
            ? tr(QStringLiteral("Lot « {a} » de « {b} » : {c} de plus que ce qu'il contenait ont été délivrés sur plusieurs "
                                "postes. Le lot compte 0 ; vérifiez le stock de l'article."),
                 arguments)
            : tr(QStringLiteral("Lot « {a} » de « {b} » : {c} de plus que ce qu'il contenait en sont sortis sur plusieurs "
                                "postes (délivrance, inventaire ou perte). Le lot compte 0 ; vérifiez le stock de l'article."),
                 arguments));
}
