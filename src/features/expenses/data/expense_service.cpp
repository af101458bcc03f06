/*
 * Records a shop's expenses, their cancellation and the categories they are filed under. Creating
 * an expense writes an outgoing payment, the expense itself and, for a method that affects cash, a
 * movement out of the open cash session; cancelling writes the opposite payment and movement and
 * marks the expense, deleting nothing. These steps share one transaction, entered after the
 * permission and the input have been checked, and end with a log entry. The screens' lists go
 * through pairs of methods: one starts a watched query, the other turns its rows into structures,
 * so the column prefixes in the SQL and in the reader must agree.
 */
#include "features/expenses/data/expense_service.h"

#include "features/expenses/domain/default_expense_categories.h"

#include "core/database/date_time_conditions.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"

namespace {

const QString entityExpense = QStringLiteral("expense");
const QString entityCategory = QStringLiteral("expense_category");
const QString entityPayment = QStringLiteral("payment");

// How far ahead of the clock an expense may be dated (a clock a little fast on another computer).
constexpr qint64 futureToleranceSeconds = 300;

// Turns a blank optional text into no value, so that the column holds null rather than an empty
// string: "  A12 " becomes "A12", and "   " becomes nullopt.
std::optional<QString> trimmedOrNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Looks the method up by id and shop together, so the id of another shop's method gives nullopt,
// just like an id that does not exist.
std::optional<PaymentMethod> methodOf(AppDatabase& database, const QString& id, const QString& establishmentId)
{
    const std::vector<PaymentMethod> methods =
        database.paymentMethods().select(QStringLiteral("id = ? AND establishment_id = ?"), { id, establishmentId });
    if (methods.empty())
        return std::nullopt;
    return methods.front();
}

std::optional<ExpenseCategory> categoryOf(AppDatabase& database, const QString& id, const QString& establishmentId)
{
    const std::vector<ExpenseCategory> categories = database.expenseCategories().select(
        QStringLiteral("id = ? AND establishment_id = ?"), { id, establishmentId });
    if (categories.empty())
        return std::nullopt;
    return categories.front();
}

} // namespace

ExpenseService::ExpenseService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_cash(database, clock)
    , m_numbering(database)
{
}

// Gives a shop its starting categories when categories() finds none. Disabled categories count as
// present, so a shop that has switched them all off gets no second set; deleted ones do not count.
// The names are stored as translated at this moment and do not follow a later change of language.
void ExpenseService::ensureDefaultCategories(const AppSession& session)
{
    // The check runs inside the transaction: two openings of the screen cannot both insert.
    m_database.transaction([&] {
        if (!categories(session.establishment.id).empty())
            return;
        const QDateTime now = m_clock.now();
        for (const QString& name : defaultExpenseCategories()) {
            ExpenseCategoriesCompanion values =
                ExpenseCategoriesCompanion::insert(newId(), session.establishment.id, tr(name));
            values.createdAt = now;
            values.updatedAt = now;
            m_writes.insert(m_database.expenseCategories(), values, session.deviceId, entityCategory);
        }
    });
}

Expense ExpenseService::create(const AppSession& session, const ExpenseDraft& draft)
{
    session.require(QStringLiteral("finance.create"));
    if (draft.amount < 1)
        throw ValidationException(tr(QStringLiteral("Le montant doit être positif.")));
    Bounds::requireAmount(draft.amount);
    const QString label = draft.description.trimmed();
    if (label.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le libellé est obligatoire.")));
    Bounds::requireText(tr(QStringLiteral("Libellé")), label);
    Bounds::requireText(tr(QStringLiteral("Bénéficiaire")), draft.payee);
    Bounds::requireText(tr(QStringLiteral("Référence")), draft.reference);
    const QDateTime now = m_clock.now();
    const QDateTime date = draft.expenseDate.value_or(now);
    // secsTo is positive when the date lies after the clock: at 10:00:00, an expense dated
    // 10:05:00 gives 300 and passes, one dated 10:05:01 gives 301 and is refused. Past dates give
    // a negative number, so this test accepts them however old they are.
    if (now.secsTo(date) > futureToleranceSeconds)
        throw ValidationException(tr(QStringLiteral("Une dépense ne peut pas être datée dans le futur.")));

    return m_database.transaction([&] {
        const QString& shop = session.establishment.id;
        const std::optional<PaymentMethod> method = methodOf(m_database, draft.paymentMethodId, shop);
        if (!method)
            throw ValidationException(tr(QStringLiteral("Mode de paiement inconnu.")));
        // The category is optional; only one that was given has to belong to the shop.
        if (draft.categoryId && !categoryOf(m_database, *draft.categoryId, shop))
            throw ValidationException(tr(QStringLiteral("Catégorie inconnue.")));

        // Stays empty for a method that does not affect cash; further down its presence alone
        // decides whether a cash movement is written.
        std::optional<CashSession> cashSession;
        if (method->affectsCash) {
            cashSession = m_cash.openSession(session);
            if (!cashSession)
                throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour payer en espèces.")));
            // Spending the whole drawer is allowed: with an expected balance of 500, an expense of
            // 500 passes and one of 501 is refused.
            if (draft.amount > cashSession->expectedBalance)
                throw BusinessException(tr(QStringLiteral("Espèces insuffisantes dans la caisse.")));
        }

        // The payment and the expense point at each other: the payment is written first and
        // carries this id as its party, then the expense stores the id of the payment. Hence the
        // id is drawn before either row exists.
        const QString expenseId = newId();
        // Numbered by the expense's own date, not by today's, and only after the checks above, so
        // a refused expense does not get as far as asking for a number.
        const QString number = m_numbering.next(date, session.deviceShortCode, QStringLiteral("expense"), shop);
        const std::optional<QString> reference = trimmedOrNull(draft.reference);

        // The payment bears the expense's date, while createdAt and updatedAt bear the time of
        // entry; the two differ for a backdated expense.
        PaymentsCompanion payment = PaymentsCompanion::insert(newId(), shop, method->id, draft.amount,
                                                              session.organization.currencyCode, date,
                                                              QStringLiteral("out"));
        payment.createdAt = now;
        payment.updatedAt = now;
        payment.partyType = std::optional<QString>(QStringLiteral("expense"));
        payment.partyId = std::optional<QString>(expenseId);
        payment.transactionReference = reference;
        const Payment paid = m_writes.insert(m_database.payments(), payment, session.deviceId, entityPayment);

        ExpensesCompanion values =
            ExpensesCompanion::insert(expenseId, shop, session.user.id, draft.amount, label, date);
        values.createdAt = now;
        values.updatedAt = now;
        values.categoryId = draft.categoryId;
        values.paymentMethodId = std::optional<QString>(method->id);
        values.expenseNumber = std::optional<QString>(number);
        values.payee = trimmedOrNull(draft.payee);
        values.reference = reference;
        values.paymentId = std::optional<QString>(paid.id);
        const Expense expense = m_writes.insert(m_database.expenses(), values, session.deviceId, entityExpense);

        // Takes from the session the same amount that was compared with its balance above. The
        // expense id goes with the movement as its reference, which ties it back to the row just
        // written.
        if (cashSession)
            m_cash.addTransaction(session, draft.amount, cashSession->id,
                                  tr(QStringLiteral("Dépense {a} : {b}"),
                                     { { QStringLiteral("a"), number }, { QStringLiteral("b"), label } }),
                                  CashReference::expense, CashDirection::out, expenseId);

        m_logger.log(session, QStringLiteral("create"), entityExpense,
                     { .entityId = expenseId,
                       .newValues = nlohmann::ordered_json { { "number", number.toStdString() },
                                                             { "amount", draft.amount },
                                                             { "description", label.toStdString() },
                                                             { "method", method->code.toStdString() } } });
        return expense;
    });
}

namespace {

// An expense cancelled once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind expenseCancellation { "expense_cancellation", "expense", "money paid back in, cash taken back in" };

} // namespace

// Reverses an expense without removing its traces: the first payment stays and a second one in the
// opposite direction balances it. An expense of 500 thus leaves 500 out at its own date and 500 in
// at the time of cancelling.
Expense ExpenseService::cancel(const AppSession& session, const QString& expenseId, const QString& reason)
{
    session.require(QStringLiteral("finance.cancel"));
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));

    return m_database.transaction([&] {
        const QString& shop = session.establishment.id;
        const std::vector<Expense> found =
            m_database.expenses().select(QStringLiteral("id = ? AND establishment_id = ?"), { expenseId, shop });
        if (found.empty())
            throw BusinessException(tr(QStringLiteral("Dépense introuvable.")));
        const Expense& expense = found.front();
        if (expense.status == QStringLiteral("cancelled"))
            throw BusinessException(tr(QStringLiteral("Cette dépense est déjà annulée.")));
        // Cancelled on two computers apart, the money comes back once.
        const OneTimeChange once(expenseCancellation, expense.id);

        // An expense may have no payment method recorded; it is then cancelled with neither a
        // payment nor a cash movement. A recorded method whose row cannot be found is a different
        // case: it is broken data rather than a refusal to the user, hence the runtime_error,
        // which stops the cancellation before it writes.
        std::optional<PaymentMethod> method;
        if (expense.paymentMethodId) {
            method = m_database.paymentMethods().findById(*expense.paymentMethodId);
            if (!method)
                throw std::runtime_error(
                    QStringLiteral("payment_methods %1 introuvable").arg(*expense.paymentMethodId).toStdString());
        }
        // The cash goes back into the session open now, which need not be the one that paid the
        // expense. Without an open session nothing is cancelled, as the notes would have no drawer
        // to be counted in.
        std::optional<CashSession> cashSession;
        if (method && method->affectsCash) {
            cashSession = m_cash.openSession(session);
            if (!cashSession)
                throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour remettre les espèces.")));
        }

        const QDateTime now = m_clock.now();
        const QString number = expense.expenseNumber.value_or(QString());
        if (method) {
            // Dated now rather than at the expense's date, so the totals of the earlier period
            // keep the payment as it was made.
            PaymentsCompanion payment = PaymentsCompanion::insert(newId(), shop, method->id, expense.amount,
                                                                  session.organization.currencyCode, now,
                                                                  QStringLiteral("in"));
            payment.createdAt = now;
            payment.updatedAt = now;
            payment.partyType = std::optional<QString>(QStringLiteral("expense"));
            payment.partyId = std::optional<QString>(expense.id);
            // Reads "Annulation 12" for the number 12; without a number, trimmed() takes off the
            // space left at the end.
            payment.transactionReference =
                std::optional<QString>((tr(QStringLiteral("Annulation")) + QLatin1Char(' ') + number).trimmed());
            m_writes.insert(m_database.payments(), payment, session.deviceId, entityPayment);
        }
        // The label of the movement falls back on the description when the expense has no number,
        // so that it still says what was cancelled.
        if (cashSession)
            m_cash.addTransaction(session, expense.amount, cashSession->id,
                                  tr(QStringLiteral("Annulation dépense {a}"),
                                     { { QStringLiteral("a"), number.isEmpty() ? expense.description : number } }),
                                  CashReference::expenseCancel, CashDirection::in, expense.id);

        ExpensesCompanion change;
        change.status = QStringLiteral("cancelled");
        change.cancelReason = std::optional<QString>(why);
        change.cancelledAt = std::optional<QDateTime>(now);
        const Expense cancelled = m_writes.update(m_database.expenses(), expense.id, change, session.deviceId, entityExpense);
        // `expense` refers to the copy selected before the update, so its status here is still the
        // old one, as oldValues needs.
        m_logger.log(session, QStringLiteral("cancel"), entityExpense,
                     { .entityId = expense.id,
                       .oldValues = nlohmann::ordered_json { { "status", expense.status.toStdString() },
                                                             { "amount", expense.amount } },
                       .newValues = nlohmann::ordered_json { { "status", "cancelled" },
                                                             { "reason", why.toStdString() } } });
        return cancelled;
    });
}

// Leaves out deleted categories but keeps the disabled ones: ensureDefaultCategories and the
// duplicate check in createCategory both rely on seeing them.
std::vector<ExpenseCategory> ExpenseService::categories(const QString& establishmentId)
{
    return m_database.expenseCategories().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"),
                                                 { establishmentId }, QStringLiteral("name"));
}

WatchedQuery* ExpenseService::watchCategories(const QString& establishmentId, bool activeOnly, QObject* parent)
{
    // The flag switches the filter off inside the SQL: activeOnly false binds 0, "0 = 0" holds and
    // disabled categories pass; true binds 1, so is_active = 1 has to hold.
    return m_database.watch(QStringLiteral("SELECT * FROM expense_categories WHERE establishment_id = ? "
                                           "AND deleted_at IS NULL AND (? = 0 OR is_active = 1) ORDER BY name"),
                            { establishmentId, activeOnly ? 1 : 0 }, parent);
}

std::vector<ExpenseCategory> ExpenseService::categoriesOf(const WatchedQuery& query)
{
    std::vector<ExpenseCategory> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(ExpenseCategory::fromRow(row));
    return rows;
}

// Watches the expenses of a shop, latest first, each with its category, method and user. The joins
// are LEFT joins so that an expense without a category, or one whose method or user is not found,
// stays in the list. julianday orders the dates by the moment they denote rather than by their
// text, and rowid puts the later inserted first when two are equal.
WatchedQuery* ExpenseService::watchExpenses(const QString& establishmentId, const ExpenseFilter& filter,
                                            QObject* parent)
{
    const SqlCondition period = dateTimeWithin(QStringLiteral("e.expense_date"), filter.from, filter.to);
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, u.full_name AS user_full_name FROM expenses e "
                       "LEFT JOIN expense_categories c ON c.id = e.category_id "
                       "LEFT JOIN payment_methods m ON m.id = e.payment_method_id "
                       "LEFT JOIN users u ON u.id = e.user_id "
                       "WHERE e.establishment_id = ? AND e.deleted_at IS NULL AND %4 "
                       "AND (? IS NULL OR e.category_id = ?) AND (? = 1 OR e.status = 'validated') "
                       "ORDER BY julianday(e.expense_date) DESC, e.rowid DESC")
            .arg(m_database.expenses().prefixedColumns(QStringLiteral("e")),
                 m_database.expenseCategories().prefixedColumns(QStringLiteral("c")),
                 m_database.paymentMethods().prefixedColumns(QStringLiteral("m")), period.sql);
    // An invalid QVariant is bound as NULL, which makes "? IS NULL" true and lets every category
    // through.
    const QVariant category = filter.categoryId ? QVariant(*filter.categoryId) : QVariant();
    SqlParams params { establishmentId };
    // The order follows the question marks of the SQL: shop, the period's own values, the category
    // twice, then the cancelled flag. A condition added to the text needs its value at the same
    // place here. With the flag at 0, only the status 'validated' is shown.
    params << period.params << category << category << (filter.includeCancelled ? 1 : 0);
    return m_database.watch(sql, params, parent);
}

// Reads rows produced by watchExpenses, whose joined columns carry the prefixes e, c and m because
// the tables share column names such as id.
std::vector<ExpenseRow> ExpenseService::expensesOf(const WatchedQuery& query)
{
    std::vector<ExpenseRow> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        ExpenseRow item { .expense = Expense::fromRow(row, QStringLiteral("e")),
                          .category = std::nullopt,
                          .method = std::nullopt,
                          .userName = QStringLiteral("—") };
        // After a LEFT JOIN a null id means that no row matched; the category then stays nullopt
        // instead of being built from nulls. The method below follows the same rule.
        if (!row.value(QStringLiteral("c.id")).isNull())
            item.category = ExpenseCategory::fromRow(row, QStringLiteral("c"));
        if (!row.value(QStringLiteral("m.id")).isNull())
            item.method = PaymentMethod::fromRow(row, QStringLiteral("m"));
        const QVariant name = row.value(QStringLiteral("user_full_name"));
        if (!name.isNull())
            item.userName = name.toString();
        rows.push_back(std::move(item));
    }
    return rows;
}

ExpenseCategory ExpenseService::createCategory(const AppSession& session, const QString& name)
{
    session.require(QStringLiteral("finance.create"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de la catégorie est obligatoire.")));

    return m_database.transaction([&] {
        // Compares in memory because SQLite's built-in case folding covers ASCII only, whereas
        // toLower also matches "Électricité" with "électricité". A disabled category still blocks
        // its name; a deleted one frees it. The check shares the transaction of the insert, so
        // both work on the same state.
        for (const ExpenseCategory& existing : categories(session.establishment.id))
            if (existing.name.toLower() == trimmed.toLower())
                throw ValidationException(tr(QStringLiteral("Cette catégorie existe déjà.")));
        const QDateTime now = m_clock.now();
        ExpenseCategoriesCompanion values =
            ExpenseCategoriesCompanion::insert(newId(), session.establishment.id, trimmed);
        values.createdAt = now;
        values.updatedAt = now;
        const ExpenseCategory created =
            m_writes.insert(m_database.expenseCategories(), values, session.deviceId, entityCategory);
        m_logger.log(session, QStringLiteral("create"), entityCategory,
                     { .entityId = created.id, .newValues = nlohmann::ordered_json { { "name", trimmed.toStdString() } } });
        return created;
    });
}

// Switches a category on or off without touching the expenses filed under it: watchExpenses joins
// categories whatever their is_active, so old expenses keep showing the name. Setting the state it
// already has is not refused; it is written and logged like a change.
void ExpenseService::setCategoryActive(const AppSession& session, const QString& categoryId, bool active)
{
    session.require(QStringLiteral("finance.update"));
    m_database.transaction([&] {
        // The update below finds its row by id alone, so this lookup is what keeps a session from
        // changing another shop's category.
        if (!categoryOf(m_database, categoryId, session.establishment.id))
            throw BusinessException(tr(QStringLiteral("Catégorie introuvable.")));
        ExpenseCategoriesCompanion change;
        change.isActive = active;
        m_writes.update(m_database.expenseCategories(), categoryId, change, session.deviceId, entityCategory);
        m_logger.log(session, active ? QStringLiteral("enable") : QStringLiteral("disable"), entityCategory,
                     { .entityId = categoryId });
    });
}
