#pragma once

// The customers of an establishment, listed with what each still owes on his sales (the listing
// is the sales area's: a balance is the sales' own), created and changed here.

#include "features/sales/data/customer_balances.h"

#include "core/database/app_database.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// What the screens type; the optional texts arrive trimmed, none when blank.
struct CustomerDraft {
    QString fullName;
    std::optional<QString> phone {};
    std::optional<QString> email {};
    std::optional<QString> address {};
    // Minor units; 0 or less sets no limit.
    qint64 creditLimit = 0;
};

// Above this many proposals of the search index, a customer search walks the customers by name.
inline constexpr int customerSearchProposalLimit = 1000;

class CustomerService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit CustomerService(AppDatabase& database, SystemClock clock = {});

    // The establishment's not deleted customers (inactive ones included) with their balances, by
    // name in byte order (the first `limit` only, when given); re-runs after any change of
    // customers or sales.
    WatchedQuery* watchCustomers(const QString& establishmentId, QObject* parent, std::optional<int> limit = std::nullopt);
    static std::vector<CustomerWithBalance> customersOf(const WatchedQuery& query);
    // What they owe in all (watchCustomersOwed).
    WatchedQuery* watchOwed(const QString& establishmentId, QObject* parent);

    // The establishment's not deleted customers (inactive ones included) by name in byte order,
    // without their balances: re-runs after a change of the customers only.
    WatchedQuery* watchCustomerList(const QString& establishmentId, QObject* parent);
    static std::vector<Customer> customerListOf(const WatchedQuery& query);

    // Whom a customer field proposes for a typed text: the establishment's not deleted customers
    // whose folded name contains the trimmed, folded `text` or whose phone contains it
    // (every one for a blank text), by name in byte order, at most `limit`; reads the customers
    // only, never their sales. Inactive customers only with `withInactive`, or the one `keptId`
    // gives (the customer already chosen).
    struct Search {
        QString text;
        bool withInactive = false;
        std::optional<QString> keptId {};
        int limit = 20;
    };
    std::vector<Customer> search(const QString& establishmentId, const Search& search) const;

    // Permission "customers.create". Refuses a blank name ("Le nom est obligatoire."), a name over
    // 200 characters and a negative credit limit ("Plafond de crédit invalide."). Notes start null.
    Customer create(const AppSession& session, const CustomerDraft& draft);

    // Permission "customers.update". Writes the draft's name (trimmed), contact texts and credit
    // limit (a negative one is kept and sets no limit); notes, code, active flag and price list
    // stay as they are. A customer of another establishment is refused as not found.
    Customer update(const AppSession& session, const QString& customerId, const CustomerDraft& draft);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
};
