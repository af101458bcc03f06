/*
 * Keeps customer points as signed ledger rows and derives balances by summing them. A redemption
 * is first priced by redemptionValue, which writes nothing; recordSale then runs in the caller's
 * transaction and checks the balance a second time before the rows go in. Cancellations and
 * returns look up the sale's own rows through saleMovements to work out what to reverse. Rows are
 * written through add, which skips movements of zero points. Rates are read from the settings at
 * the moment of each call, so a saved change already applies to the next sale.
 */
#include "features/loyalty/loyalty_service.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"

#include <algorithm>

namespace {

// Rates already saved are found under this key: with another one, settings() would find no row and
// give the defaults.
const QString settingsKey = QStringLiteral("loyalty.settings");
const QString entity = QStringLiteral("loyalty_transaction");

// Never returns, so callers need no return after it. The figure shown is the balance, not the
// points asked for.
[[noreturn]] void refuseBalance(qint64 balance)
{
    throw ValidationException(
        tr(QStringLiteral("Solde insuffisant : {a} points disponibles."), { { QStringLiteral("a"), balance } }));
}

} // namespace

LoyaltyService::LoyaltyService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
{
}

LoyaltySettings LoyaltyService::settings() const
{
    const std::optional<QString> stored = AppSettings(m_database).read(settingsKey);
    return stored ? LoyaltySettings::fromText(*stored) : LoyaltySettings {};
}

void LoyaltyService::saveSettings(const AppSession& session, const LoyaltySettings& settings)
{
    session.require(QStringLiteral("settings.update"));
    // Signs are checked before ranges, so a rate of 0 gets the message about positive values. A
    // minRedeem of 0 passes and means no minimum.
    if (settings.spendPerPoint < 1 || settings.pointValue < 1 || settings.minRedeem < 0)
        throw ValidationException(tr(QStringLiteral("Les valeurs du programme de fidélité doivent être positives.")));
    if (!Bounds::isAmount(settings.spendPerPoint) || !Bounds::isAmount(settings.pointValue)
        || !Bounds::isAmount(settings.minRedeem))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    AppSettings(m_database).write(settingsKey, QString::fromStdString(settings.toJson().dump()));
}

qint64 LoyaltyService::redemptionValue(const std::optional<QString>& customerId, qint64 points) const
{
    if (points <= 0)
        return 0;
    if (!customerId)
        throw ValidationException(tr(QStringLiteral("Choisissez le client pour utiliser ses points.")));
    // This single copy serves the switch, the minimum and the rate, so a save in between cannot
    // mix two versions.
    const LoyaltySettings current = settings();
    if (!current.enabled)
        throw BusinessException(tr(QStringLiteral("Le programme de fidélité est désactivé.")));
    if (points < current.minRedeem)
        throw ValidationException(
            tr(QStringLiteral("Minimum {a} points par utilisation."), { { QStringLiteral("a"), current.minRedeem } }));
    const qint64 available = balance(*customerId);
    if (points > available)
        refuseBalance(available);
    // With a pointValue of 5, 150 points give 750 minor units.
    qint64 value = 0;
    // A value beyond the money range cannot be a discount of any sale: refused like a lack of points.
    if (__builtin_mul_overflow(points, current.pointValue, &value))
        refuseBalance(available);
    return value;
}

qint64 LoyaltyService::recordSale(const AppSession& session, const Sale& sale, qint64 pointsSpent, qint64 value)
{
    if (!sale.customerId)
        return 0;
    const QString& customerId = *sale.customerId;
    // Neither the switch nor minRedeem is tested again here: points valued while the programme was
    // on are still redeemed if it is switched off before the sale is written.
    if (pointsSpent > 0) {
        // Read again inside the caller's transaction: points spent elsewhere (another window, a
        // change pulled by synchronisation) since the redemption was valued must not take the
        // balance below zero.
        const qint64 available = balance(customerId);
        if (pointsSpent > available)
            refuseBalance(available);
        // The balance was read before the earn row exists, so a sale cannot pay for its discount
        // with its own points. Balance 100, 100 spent, total 12500 at 1000 per point: the balance
        // goes to 0, then to 12.
        add(session, customerId, sale.invoiceNumber, -pointsSpent, QStringLiteral("redeem"), sale.id, value);
    }

    const LoyaltySettings current = settings();
    qint64 earned = 0;
    // A stored spendPerPoint is not range-checked when read back; this test keeps a 0 from
    // reaching the division.
    if (current.enabled && current.spendPerPoint >= 1 && sale.totalAmount >= 1)
        earned = sale.totalAmount / current.spendPerPoint;
    add(session, customerId, sale.invoiceNumber, earned, QStringLiteral("earn"), sale.id);
    return earned;
}

qint64 LoyaltyService::balance(const QString& customerId) const
{
    // SUM over no rows is NULL; COALESCE makes it 0 for a customer without movements.
    return exactFigure(m_database.connection()
        .selectValue(QStringLiteral("SELECT COALESCE(SUM(points), 0) FROM loyalty_transactions "
                                    "WHERE customer_id = ? AND deleted_at IS NULL"),
                     { customerId }));
}

QHash<QString, qint64> LoyaltyService::balances() const
{
    QHash<QString, qint64> result;
    // One grouped query, so a list of customers needs no balance() call for each.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT customer_id, COALESCE(SUM(points), 0) AS points FROM loyalty_transactions "
                       "WHERE deleted_at IS NULL GROUP BY customer_id"));
    for (const SqlRow& row : rows)
        result.insert(row.value(QStringLiteral("customer_id")).toString(),
                      row.value(QStringLiteral("points")).toLongLong());
    return result;
}

std::vector<LoyaltyTransaction> LoyaltyService::history(const QString& customerId) const
{
    // rowid settles rows that share a created_at, as the redeem and earn rows of one sale may: the
    // higher rowid comes first.
    return m_database.loyaltyTransactions().select(QStringLiteral("customer_id = ? AND deleted_at IS NULL"),
                                                   { customerId }, QStringLiteral("created_at DESC, rowid DESC"));
}

void LoyaltyService::adjust(const AppSession& session, const QString& customerId, qint64 points, const QString& reason)
{
    session.require(QStringLiteral("customers.update"));
    if (points == 0)
        throw ValidationException(tr(QStringLiteral("Indiquez un nombre de points.")));
    if (!Bounds::isAmount(points))
        throw ValidationException(tr(QStringLiteral("Nombre de points invalide.")));
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    // One transaction: the balance checked is the one the row lands on, and the row and its
    // queued change are written together.
    m_database.transaction([&] {
        // Only deductions are checked. From a balance of 30, -30 passes and -50 is refused; an
        // addition passes even if the balance is still negative after it.
        if (points < 0 && addAmounts(balance(customerId), points) < 0)
            throw ValidationException(tr(QStringLiteral("Le solde ne peut pas devenir négatif.")));
        add(session, customerId, trimmed, points, QStringLiteral("adjust"));
    });
}

void LoyaltyService::reverseSale(const AppSession& session, const Sale& sale)
{
    if (!sale.customerId)
        return;
    // The net covers every row of the sale, earlier returns included, so the rows sum to 0
    // afterwards. Earned 12, spent 100, returned 3: net is -91 and the new row is +91. A second
    // call finds a net of 0 and writes nothing.
    qint64 net = 0;
    for (const LoyaltyTransaction& movement : saleMovements(sale.id))
        net += movement.points;
    add(session, *sale.customerId, QStringLiteral("Annulation ") + sale.invoiceNumber, -net, QStringLiteral("reverse"),
        sale.id);
}

void LoyaltyService::reverseReturn(const AppSession& session, const Sale& sale, qint64 returnedAmount,
                                   const QString& returnNumber)
{
    if (!sale.customerId || returnedAmount <= 0)
        return;
    qint64 earned = 0;
    qint64 reversed = 0;
    for (const LoyaltyTransaction& movement : saleMovements(sale.id)) {
        // Redeem rows are left out of both sums, since a return takes back earned points only.
        // Reverse rows of earlier returns are negative, so adding them to the earned points gives
        // what is still left to take.
        if (movement.type == QLatin1String("earn"))
            earned += movement.points;
        else if (movement.type == QLatin1String("reverse"))
            reversed += movement.points;
    }
    // This is the rate of today, not the one the sale was recorded with.
    const qint64 spendPerPoint = settings().spendPerPoint;
    const qint64 points = spendPerPoint >= 1 ? returnedAmount / spendPerPoint : 0;
    const qint64 remaining = earned + reversed;
    if (remaining <= 0)
        return;
    // The clamp absorbs a changed rate: 12 points earned at 1000 each, then a full return of 12500
    // at a rate of 500, gives 25, cut to 12.
    const qint64 taken = std::clamp<qint64>(points, 0, remaining);
    add(session, *sale.customerId, QStringLiteral("Retour ") + returnNumber, -taken, QStringLiteral("reverse"), sale.id);
}

// Callers pass the points already signed. Without a saleId the row belongs to no sale, so
// saleMovements will not find it and no reversal counts it.
void LoyaltyService::add(const AppSession& session, const QString& customerId, const QString& notes, qint64 points,
                         const QString& type, const std::optional<QString>& saleId, qint64 amount)
{
    if (points == 0)
        return;
    const QDateTime now = m_clock.now();
    LoyaltyTransactionsCompanion values = LoyaltyTransactionsCompanion::insert(
        newId(), session.establishment.id, customerId, type, points, session.user.id);
    values.saleId = saleId;
    values.amount = amount;
    values.notes = std::optional<QString>(notes);
    values.createdAt = now;
    values.updatedAt = now;
    m_writes.insert(m_database.loyaltyTransactions(), values, session.deviceId, entity);
}

// No order is requested: the reversals only add the rows up.
std::vector<LoyaltyTransaction> LoyaltyService::saleMovements(const QString& saleId) const
{
    return m_database.loyaltyTransactions().select(QStringLiteral("sale_id = ? AND deleted_at IS NULL"), { saleId });
}
