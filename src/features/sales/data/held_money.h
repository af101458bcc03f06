#pragma once

// Money a customer hands over before the bill it pays (a deposit on a reservation or on an
// order): the incoming payment with its cash movement, the payments that give some of it back,
// and the spreading of the held amounts over the bill at checkout.
//
// Every operation runs in the caller's transaction and checks no permission: the trade's
// service checks its own and writes its own deposit rows and audit entries.

#include "features/sales/domain/sale_values.h"

#include "core/database/app_database.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/clock.h"
#include "features/cash/data/cash_service.h"

#include <QString>

#include <vector>

struct AppSession;

// The held amounts, oldest first, each covering what is left of the total: the parts credited
// to the sale (`prepaid`, none of 0) and, for every held amount in order, what it exceeds that
// by (`surplus`, paid back once the sale is written).
struct HeldSpread {
    std::vector<PrepaidPayment> prepaid;
    std::vector<qint64> surplus;

    // What the held amounts pay of the total.
    qint64 credited() const;
};

struct HeldAmount {
    QString paymentId;
    qint64 amount = 0;
};

HeldSpread spreadHeld(qint64 total, const std::vector<HeldAmount>& held);

class HeldMoney final
{
public:
    // The database is borrowed and must outlive the object.
    explicit HeldMoney(AppDatabase& database, SystemClock clock = {});

    // Records `amount` received from the customer `customerId` by `method` (the typed reference,
    // or `label` when none was typed, as its transaction reference) and, for a method that moves
    // cash, its cash movement `cashReference` about `referenceId`. Cash needs an open till
    // session: "Ouvrez une session de caisse avant d'encaisser des espèces."
    Payment receive(const AppSession& session, const PaymentMethod& method, qint64 amount, const QString& customerId,
                    const QString& label, const QString& typedReference, const QString& cashReference,
                    const QString& referenceId);

    // Pays back `amount` of `payment` by its method `method`, to the same party, with `note` as
    // reference; cash needs an open till session holding the amount ("Ouvrez une session de
    // caisse pour rembourser des espèces.", "Espèces insuffisantes dans la caisse.").
    Payment payBack(const AppSession& session, const Payment& payment, const PaymentMethod& method, qint64 amount,
                    const QString& note, const QString& cashReference);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    CashService m_cash;
};
