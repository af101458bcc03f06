/*
 * Reads and writes the customers of an establishment. The watch methods return live queries whose
 * rows the matching static methods turn into structs; the ones with balances are handed on to the
 * sales area's functions. search runs once and returns its rows directly. create and update check
 * the permission first, then the draft, and only then open a transaction in which the tracked
 * write and its audit entry are made together. Refusals leave as exceptions with translated texts.
 */
#include "features/customers/data/customer_service.h"

#include "core/database/database_connection.h"
#include "core/database/trigram_search.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

namespace {

const QString entity = QStringLiteral("customer");
constexpr qsizetype maxNameLength = 200;

// The draft's other texts within the bound of a text; the credit limit within that of an amount.
void checkOthers(const CustomerDraft& draft)
{
    Bounds::requireText(tr(QStringLiteral("Téléphone")), draft.phone);
    Bounds::requireText(tr(QStringLiteral("E-mail")), draft.email);
    Bounds::requireText(tr(QStringLiteral("Adresse")), draft.address);
    if (!Bounds::isAmount(draft.creditLimit))
        throw ValidationException(tr(QStringLiteral("Plafond de crédit invalide.")));
}

QString checkedName(const QString& typed)
{
    // Trimmed before both tests: a name of spaces counts as blank, and the 200 is counted in
    // QString's UTF-16 units without the outer spaces.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    if (name.size() > maxNameLength)
        throw ValidationException(tr(QStringLiteral("Le nom du client ne doit pas dépasser 200 caractères.")));
    return name;
}

} // namespace

CustomerService::CustomerService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
{
}

WatchedQuery* CustomerService::watchCustomers(const QString& establishmentId, QObject* parent, std::optional<int> limit)
{
    return watchCustomerBalances(m_database, establishmentId, parent, limit);
}

WatchedQuery* CustomerService::watchOwed(const QString& establishmentId, QObject* parent)
{
    return watchCustomersOwed(m_database, establishmentId, parent);
}

std::vector<CustomerWithBalance> CustomerService::customersOf(const WatchedQuery& query)
{
    return customerBalancesOf(query);
}

WatchedQuery* CustomerService::watchCustomerList(const QString& establishmentId, QObject* parent)
{
    // Customers of the same name are ordered by rowid, so their order stays the same from one run
    // to the next.
    return m_database.watch(QStringLiteral("SELECT * FROM customers WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "ORDER BY full_name COLLATE BINARY, rowid"),
                            { establishmentId }, parent);
}

std::vector<Customer> CustomerService::customerListOf(const WatchedQuery& query)
{
    std::vector<Customer> customers;
    customers.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        customers.push_back(Customer::fromRow(row, {}));
    return customers;
}

std::vector<Customer> CustomerService::search(const QString& establishmentId, const Search& search) const
{
    const QString text = search.text.trimmed();
    const QString folded = foldedText(text);
    // The rows the search index proposes for the text when they are few, each then tested with the
    // rule itself; else every customer walked by name until the list is full.
    QString from = QStringLiteral("customers");
    SqlParams params;
    if (!text.isEmpty()) {
        const std::optional<TrigramLookup> lookup = trigramLookup(
            QStringLiteral("customers_search"), { QStringLiteral("folded_full_name"), QStringLiteral("folded_phone") }, folded);
        // 999 proposals still go through the index; at 1000 `from` stays the plain table, as it
        // does when the text yields no lookup.
        if (lookup && trigramProposals(m_database.connection(), *lookup, customerSearchProposalLimit) < customerSearchProposalLimit) {
            // CROSS JOIN keeps the proposals as the outer loop: each is read by its rowid.
            from = QStringLiteral("(SELECT DISTINCT hit FROM (") + lookup->sql
                + QStringLiteral(")) AS hits CROSS JOIN customers ON customers.rowid = hits.hit");
            // Positional parameters follow the order of the question marks in the SQL: the
            // lookup's come first because its subquery stands in the FROM, then the establishment,
            // the kept id, the two patterns and the limit. A clause added below must append its
            // values at the same place.
            params = lookup->params;
        }
    }
    QString sql = QStringLiteral("SELECT customers.* FROM ") + from
        + QStringLiteral(" WHERE establishment_id = ? AND deleted_at IS NULL");
    params << establishmentId;
    if (!search.withInactive) {
        sql += QStringLiteral(" AND (is_active = 1 OR id = ?)");
        // Without a kept id a null QString is still bound, so that the placeholder has its value.
        params << search.keptId.value_or(QString());
    }
    if (!text.isEmpty()) {
        // The name folded on both sides; the phone as stored.
        sql += QStringLiteral(" AND (fold(full_name) LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\')");
        // likeLiteral goes with the ESCAPE clause, so a typed "50%" looks for these three
        // characters and not for 50 followed by anything.
        params << QStringLiteral("%") + likeLiteral(folded) + QStringLiteral("%")
               << QStringLiteral("%") + likeLiteral(text) + QStringLiteral("%");
    }
    sql += QStringLiteral(" ORDER BY full_name COLLATE BINARY, customers.rowid LIMIT ?");
    params << search.limit;
    std::vector<Customer> found;
    for (const SqlRow& row : m_database.connection().select(sql, params))
        found.push_back(Customer::fromRow(row, {}));
    return found;
}

Customer CustomerService::create(const AppSession& session, const CustomerDraft& draft)
{
    session.require(QStringLiteral("customers.create"));
    const QString name = checkedName(draft.fullName);
    checkOthers(draft);
    if (draft.creditLimit < 0)
        throw ValidationException(tr(QStringLiteral("Plafond de crédit invalide.")));

    return m_database.transaction([&] {
        // One reading of the clock for both stamps, so the created and updated times start equal.
        const QDateTime now = m_clock.now();
        CustomersCompanion values = CustomersCompanion::insert(newId(), session.establishment.id, name);
        values.createdAt = now;
        values.updatedAt = now;
        values.phone = draft.phone;
        values.email = draft.email;
        values.address = draft.address;
        values.creditLimit = draft.creditLimit;
        values.notes = std::optional<QString>();
        const Customer created = m_writes.insert(m_database.customers(), values, session.deviceId, entity);
        // An exception from the log undoes the insert too, as both are in one transaction: no
        // customer is created without its audit entry.
        m_logger.log(session, QStringLiteral("create"), entity, { .entityId = created.id });
        return created;
    });
}

Customer CustomerService::update(const AppSession& session, const QString& customerId, const CustomerDraft& draft)
{
    session.require(QStringLiteral("customers.update"));
    const QString name = checkedName(draft.fullName);
    checkOthers(draft);

    return m_database.transaction([&] {
        // Read inside the transaction, so the row tested is the row written. A missing, deleted or
        // foreign customer gives the same refusal, which does not tell the caller that the id
        // exists elsewhere.
        const std::optional<Customer> existing = m_database.customers().findById(customerId);
        if (!existing || existing->establishmentId != session.establishment.id || existing->deletedAt)
            throw BusinessException(tr(QStringLiteral("Client introuvable.")));
        CustomersCompanion change;
        change.fullName = name;
        // Assigned even when none: a phone, e-mail or address blanked in the form replaces the
        // stored one, while fields left out here are not touched.
        change.phone = draft.phone;
        change.email = draft.email;
        change.address = draft.address;
        change.creditLimit = draft.creditLimit;
        const Customer updated = m_writes.update(m_database.customers(), customerId, change, session.deviceId, entity);
        m_logger.log(session, QStringLiteral("update"), entity, { .entityId = customerId });
        return updated;
    });
}
