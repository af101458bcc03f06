#pragma once

// The loyalty programme: customers earn points on their sales and spend them as a discount.
// Points are signed rows of `loyalty_transactions` ("earn", "redeem", "reverse", "adjust"); a
// balance is the sum of a customer's rows not deleted, over every establishment, never stored.
//
// Contract
//   - recordSale, reverseSale and reverseReturn open no transaction and check no permission:
//     they run inside the checkout's, the cancellation's or the return's transaction, which
//     carries the permission and the audit entry. A failure in them fails that transaction.
//   - No audit entry of its own; every row written is queued ("loyalty_transaction").
//   - Rows are only inserted here, never changed or deleted.
//   - The switch `enabled` governs earning and redemption only: balances, history, adjustments
//     and both reversals work when the programme is off.

#include "features/loyalty/loyalty_settings.h"

#include "core/database/app_database.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

struct AppSession;

class LoyaltyService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit LoyaltyService(AppDatabase& database, SystemClock clock = {});

    // Read afresh at every call; no row, an empty or an invalid value gives the defaults.
    LoyaltySettings settings() const;

    // Permission "settings.update". Refuses (ValidationException) a spendPerPoint or pointValue
    // below 1 or a minRedeem below 0: "Les valeurs du programme de fidélité doivent être
    // positives.". Writes the setting only (never queued, no audit entry).
    void saveSettings(const AppSession& session, const LoyaltySettings& settings);

    // The money value of spending `points`: 0 for 0 points or fewer; else refuses, in order,
    //   no customer: ValidationException "Choisissez le client pour utiliser ses points.";
    //   programme off: BusinessException "Le programme de fidélité est désactivé.";
    //   below minRedeem: ValidationException "Minimum {a} points par utilisation.";
    //   above the balance: ValidationException "Solde insuffisant : {a} points disponibles.";
    // and gives points × pointValue.
    qint64 redemptionValue(const std::optional<QString>& customerId, qint64 points) const;

    // The points of a sale just written, inside the checkout's transaction. Without a customer
    // nothing is written and 0 comes back. Spent points give a "redeem" row (−points, amount
    // `value`), after the balance is read again in this transaction: a balance that fell below
    // the points in the meantime is refused with "Solde insuffisant : {a} points disponibles.".
    // Then, programme on, an "earn" row of total_amount / spendPerPoint (rounded down) when
    // that is above 0. Notes: the invoice number. Returns the points earned.
    qint64 recordSale(const AppSession& session, const Sale& sale, qint64 pointsSpent, qint64 value);

    qint64 balance(const QString& customerId) const;
    // Customers without rows are absent.
    QHash<QString, qint64> balances() const;
    // The customer's rows not deleted, newest first.
    std::vector<LoyaltyTransaction> history(const QString& customerId) const;

    // Permission "customers.update"; one transaction. Refuses (ValidationException), in order:
    // 0 points "Indiquez un nombre de points.", a blank reason "Le motif est obligatoire.", a
    // negative adjustment below the balance "Le solde ne peut pas devenir négatif.". Writes an
    // "adjust" row with no sale and the trimmed reason.
    void adjust(const AppSession& session, const QString& customerId, qint64 points, const QString& reason);

    // Inside a cancellation: one "reverse" row of minus the sale's net points ("Annulation "
    // and the invoice number), when the sale has a customer and the net is not 0.
    void reverseSale(const AppSession& session, const Sale& sale);

    // Inside a return: takes back returnedAmount / spendPerPoint points, at most the earned
    // points not yet taken back, as one "reverse" row ("Retour " and the return number). Spent
    // points are not given back.
    void reverseReturn(const AppSession& session, const Sale& sale, qint64 returnedAmount, const QString& returnNumber);

private:
    void add(const AppSession& session, const QString& customerId, const QString& notes, qint64 points,
             const QString& type, const std::optional<QString>& saleId = std::nullopt, qint64 amount = 0);
    std::vector<LoyaltyTransaction> saleMovements(const QString& saleId) const;

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
};
