/*
 * Settles a refused cash movement or payment that another computer made too, so that the account's
 * copy stands while the money moved here is still accounted for. settlesPush and takesRefusedCopy
 * only decide; takeAccountCopy does the writing. For a cash movement it first copies the stored
 * row under a new id, queues it and tells the person, then hands the account's copy to m_oneTime.
 * For a payment m_oneTime acts first and the notice follows. movesCash separates the two paths, so
 * that a cash payment gets no notice of its own here.
 */
#include "core/synchronization/rules/till_money_twice.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/row_writer.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QStringList>

namespace {

// The singular names are the entity types that changes and queue entries carry; `movements` is the
// SQL table.
const QString movementEntity = QStringLiteral("cash_transaction");
const QString movements = QStringLiteral("cash_transactions");
const QString paymentEntity = QStringLiteral("payment");

} // namespace

// `diff` is not kept here, only handed to the one-time rule that this rule owns and delegates to.
TillMoneyTwice::TillMoneyTwice(AppDatabase& database, const ConflictDiff& diff, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_oneTime(database, diff)
{
}

bool TillMoneyTwice::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                 const nlohmann::ordered_json& server) const
{
    const auto payload = server.is_object() ? server.find("payload") : server.end();
    if (payload == server.end() || !payload->is_object())
        return false;
    // Both must agree: the payment was made twice without cash, and the one-time rule can settle
    // it. A cash payment fails the first test.
    if (entityType == paymentEntity)
        return paidTwiceElsewhere(pushed, *payload) && m_oneTime.settlesPush(tables, entityType, pushed, server);
    if (entityType != movementEntity)
        return false;
    const QString id = payloadText(pushed, "id");
    if (!isDerivedId(id))
        return false;
    // Both sessions must be known and differ: "s1" here against "s2" there is settled, while "s1"
    // on both sides is the same drawer's movement and is not.
    const QString theirs = payloadText(*payload, "cashSessionId");
    const QString ours = payloadText(pushed, "cashSessionId");
    return !theirs.isEmpty() && !ours.isEmpty() && theirs != ours;
}

bool TillMoneyTwice::takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const
{
    return entityType == paymentEntity && !movesCash(pushed) && m_oneTime.takesRefusedCopy(tables, entityType, pushed);
}

// A null flag reads as 0, so such a method counts as moving no cash.
bool TillMoneyTwice::movesCash(const nlohmann::ordered_json& payment) const
{
    return m_database.connection()
               .selectValue(QStringLiteral("SELECT affects_cash FROM payment_methods WHERE id = ?"),
                            { payloadText(payment, "paymentMethodId", "payment_method_id") })
               .toLongLong()
        != 0;
}

bool TillMoneyTwice::paidTwiceElsewhere(const nlohmann::ordered_json& pushed, const nlohmann::ordered_json& account) const
{
    if (!isDerivedId(payloadText(pushed, "id")) || movesCash(pushed))
        return false;
    // Each computer stamps the payment it makes with its own moment; the account's copy of this
    // computer's own payment carries this one's.
    const QString ours = payloadText(pushed, "createdAt", "created_at");
    // The stamps are compared as text, and a missing one on either side means the payment is not
    // taken as made twice.
    const QString theirs = payloadText(account, "createdAt", "created_at");
    return !ours.isEmpty() && !theirs.isEmpty() && ours != theirs;
}

void TillMoneyTwice::tellPayment(const nlohmann::ordered_json& pushed)
{
    const QString id = payloadText(pushed, "id");
    // COALESCE takes the first name found: the payment's own reference, then the number of the
    // sale, purchase or expense it paid, then an empty text. NULLIF turns an empty reference into
    // NULL, without which the search would stop there.
    const SqlRows named = m_database.customSelect(
        QStringLiteral("SELECT COALESCE(NULLIF(?2, ''), (SELECT s.invoice_number FROM sale_payments l JOIN sales s "
                       "ON s.id = l.sale_id WHERE l.payment_id = ?1 LIMIT 1), (SELECT p.purchase_number FROM "
                       "purchase_payments l JOIN purchases p ON p.id = l.purchase_id WHERE l.payment_id = ?1 LIMIT 1), "
                       "(SELECT e.expense_number FROM expenses e WHERE e.payment_id = ?1 LIMIT 1), ''), "
                       "(SELECT name FROM payment_methods WHERE id = ?3)"),
        { id, payloadText(pushed, "transactionReference"), payloadText(pushed, "paymentMethodId") });
    const QString what = named.empty() ? QString() : named.front().at(0).toString();
    const auto amountField = pushed.find("amount");
    // An amount that is missing or cannot be read as an integer is shown as 0 rather than stopping
    // the notice.
    const qint64 amount = amountField == pushed.end() ? 0 : jsonInteger(*amountField).value_or(0);
    const TranslationArguments arguments {
        { QStringLiteral("a"), what.isEmpty() ? tr(QStringLiteral("Paiement")) : what },
        { QStringLiteral("b"), Currency::of(payloadText(pushed, "currencyCode")).format(amount) },
        { QStringLiteral("c"), named.empty() ? QString() : named.front().at(1).toString() },
    };
    // Only "out" asks for the money back; any other direction, a missing one included, is told as
    // money received.
    const QString reason = payloadText(pushed, "direction") == u"out"
        ? tr(QStringLiteral("« {a} » : le même paiement a aussi été enregistré sur un autre poste, dont l'enregistrement fait "
                            "foi. Les {b} versés ici par « {c} » l'ont donc été deux fois : récupérez-les auprès de qui les "
                            "a reçus."),
             arguments)
        : tr(QStringLiteral("« {a} » : le même paiement a aussi été enregistré sur un autre poste, dont l'enregistrement fait "
                            "foi. Les {b} reçus ici par « {c} » l'ont donc été deux fois : rendez-les à qui les a versés."),
             arguments);
    // The notice id is derived from the payment's id, so telling the same payment again writes
    // nothing.
    writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("payments"), paymentEntity, id, reason,
                        stableId(QStringLiteral("till_money_twice"), id));
}

bool TillMoneyTwice::takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed)
{
    const Table* table = tables.tableFor(copy.entityType);
    if (!table)
        return false;
    if (copy.entityType == paymentEntity) {
        // One payment stands, the account's; the money this computer took or paid out for it is
        // to give back or to get back.
        const bool taken = m_oneTime.takeAccountCopy(tables, rows, copy, pushed);
        // Told whatever m_oneTime returned. The amount and method come from `pushed`, since the
        // stored row may by now hold the account's version.
        if (paidTwiceElsewhere(pushed, copy.payload))
            tellPayment(pushed);
        return taken;
    }
    const SqlRows stored = m_database.customSelect(QStringLiteral("SELECT * FROM cash_transactions WHERE id = ?"), { copy.entityId });
    const QString theirSession = payloadText(copy.payload, "cashSessionId");
    // Once the stored row is in the account's session, a repeated call skips this block and keeps
    // no second copy.
    if (!stored.empty() && stored.front().value(QStringLiteral("cash_session_id")).toString() != theirSession) {
        // This till's movement, as its drawer holds it, under an id of its own (a fresh one:
        // another till that made the change too keeps its own alike).
        const SqlRow& here = stored.front();
        const QString own = freshId();
        ColumnValues values;
        // The values come from the stored row, not from `pushed`, so a change made here since the
        // push is kept. Going through the table's own column list carries each column over; id is
        // left out because `own` replaces it, and version and sync_status start afresh as for a
        // new row.
        for (const TableColumn& column : table->columns()) {
            if (column.name == u"version")
                values.emplace_back(column.name, qint64(1));
            else if (column.name == u"sync_status")
                values.emplace_back(column.name, QStringLiteral("pending"));
            else if (column.name != u"id")
                values.emplace_back(column.name, here.value(column.name));
        }
        // Through the applier's one write path: the drawer's expected cash counts it at once.
        const RemoteChange kept { .entityType = copy.entityType, .entityId = own, .version = 1,
                                  .payload = nlohmann::ordered_json::object() };
        // Stopping here leaves the original row as it was, since the account's copy is taken only
        // at the end.
        if (!rows.writeCopy(*this, kept, std::move(values)))
            return false;
        SyncQueueWriter(m_database, m_clock).enqueueStoredHere(movements, movementEntity, own, SyncOperation::create);

        const qint64 amount = here.value(QStringLiteral("amount")).toLongLong();
        // The currency is that of the oldest organization, the id breaking ties; julianday
        // compares the creation dates as moments rather than as text.
        const QVariant currency = m_database.connection().selectValue(
            QStringLiteral("SELECT currency_code FROM organizations ORDER BY julianday(created_at), id LIMIT 1"));
        const QString description = here.value(QStringLiteral("description")).toString();
        const TranslationArguments arguments {
            { QStringLiteral("a"), description.isEmpty() ? here.value(QStringLiteral("reference_type")).toString() : description },
            { QStringLiteral("b"), Currency::of(currency.toString()).format(amount) }
        };
        // Any type other than "in" is told as money paid out of the drawer.
        const bool in = here.value(QStringLiteral("transaction_type")).toString() == u"in";
        const QString reason = in
            ? tr(QStringLiteral("« {a} » : la même opération a aussi été faite sur un autre poste, dont l'enregistrement fait "
                                "foi. Les {b} reçus dans cette caisse l'ont donc été deux fois : ils restent comptés dans "
                                "cette caisse ; rendez-les à qui les a versés ou justifiez l'écart à la clôture."),
                 arguments)
            : tr(QStringLiteral("« {a} » : la même opération a aussi été faite sur un autre poste, dont l'enregistrement fait "
                                "foi. Les {b} versés par cette caisse l'ont donc été deux fois : ils restent sortis de "
                                "cette caisse ; récupérez-les auprès de qui les a reçus ou justifiez l'écart à la clôture."),
                 arguments);
        // The notice is about the kept row and names the account's movement under twiceMadeKey. It
        // must follow writeCopy, because writeTakeBackNotice writes nothing for a row that is not
        // stored.
        writeTakeBackNotice(m_database, m_clock.now(), movements, movementEntity, own, reason,
                            stableId(QStringLiteral("till_money_twice"), own), QString::fromLatin1(twiceMadeKey),
                            copy.entityId);
    }
    // Last on purpose: this may overwrite the very row whose values were copied above.
    return m_oneTime.takeAccountCopy(tables, rows, copy, pushed);
}
