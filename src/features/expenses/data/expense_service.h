#pragma once

// The operating expenses of an establishment and their categories. An expense is an amount paid
// out by one payment method on one day, numbered "DEP-<year>-<computer>-NNNNNN", with its
// outgoing payment; a cash method takes the money from the user's open cash session. Expenses are
// never edited or deleted: cancelling writes the reverse payment and, for cash, puts the money
// back into the canceller's open session.
//
// Every writing operation runs in one transaction (joining the caller's when there is one), so a
// refusal writes nothing, the drawn number included. Only "validated", not deleted expenses count
// as money spent.

#include "features/cash/data/cash_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

struct ExpenseDraft {
    qint64 amount = 0;
    QString description;
    QString paymentMethodId;
    std::optional<QString> categoryId {};
    std::optional<QString> payee {};
    std::optional<QString> reference {};
    // Absent means now.
    std::optional<QDateTime> expenseDate {};
};

// One line of the watched list.
struct ExpenseRow {
    Expense expense;
    std::optional<ExpenseCategory> category;
    std::optional<PaymentMethod> method;
    // "—" when the user row is missing.
    QString userName;
};

// `from` included, `to` excluded; no category means all.
struct ExpenseFilter {
    std::optional<QString> categoryId;
    QDateTime from;
    QDateTime to;
    bool includeCancelled = false;
    bool operator==(const ExpenseFilter&) const = default;
};

class ExpenseService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ExpenseService(AppDatabase& database, SystemClock clock = {});

    // Inserts the default categories when the establishment has none at all (active or not).
    void ensureDefaultCategories(const AppSession& session);

    // Permission "finance.create"; the checks run in this order: amount ("Le montant doit être
    // positif."), label, date more than 300 s ahead, payment method of the establishment,
    // category of the establishment, and for a cash method the open session and its balance.
    Expense create(const AppSession& session, const ExpenseDraft& draft);

    // Permission "finance.cancel"; needs a non-blank reason; a cash expense needs the canceller's
    // open cash session.
    Expense cancel(const AppSession& session, const QString& expenseId, const QString& reason);

    // Every not deleted category of the establishment, active or not, by name.
    std::vector<ExpenseCategory> categories(const QString& establishmentId);
    WatchedQuery* watchCategories(const QString& establishmentId, bool activeOnly, QObject* parent);
    static std::vector<ExpenseCategory> categoriesOf(const WatchedQuery& query);

    // The establishment's expenses within the filter, newest first, with their category, method
    // and the name of who entered them.
    WatchedQuery* watchExpenses(const QString& establishmentId, const ExpenseFilter& filter, QObject* parent);
    static std::vector<ExpenseRow> expensesOf(const WatchedQuery& query);

    // Permission "finance.create"; the trimmed name must be new, letter case ignored, among the
    // establishment's categories, inactive ones included.
    ExpenseCategory createCategory(const AppSession& session, const QString& name);

    // Permission "finance.update"; a category of another establishment, or none, is refused as
    // not found ("Catégorie introuvable.").
    void setCategoryActive(const AppSession& session, const QString& categoryId, bool active);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    CashService m_cash;
    DocumentNumbering m_numbering;
};
