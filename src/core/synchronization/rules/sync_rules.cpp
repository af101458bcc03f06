#include "core/synchronization/rules/sync_rules.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/synchronization/rules/bill_take_back.h"
#include "core/synchronization/rules/billed_order_cancellation.h"
#include "core/synchronization/rules/booking_clashes.h"
#include "core/synchronization/rules/closed_sessions.h"
#include "core/synchronization/rules/held_ticket_sales.h"
#include "core/synchronization/rules/completion_take_back.h"
#include "core/synchronization/rules/key_merges.h"
#include "core/synchronization/rules/kitchen_sends.h"
#include "core/synchronization/rules/one_time_rows.h"
#include "core/synchronization/rules/open_order_merge.h"
#include "core/synchronization/rules/open_work_orders.h"
#include "core/synchronization/rules/received_products.h"
#include "core/synchronization/rules/return_take_back.h"
#include "core/synchronization/rules/shortfall_notices.h"
#include "core/synchronization/rules/stock_balances.h"
#include "core/synchronization/rules/till_money_twice.h"
#include "core/synchronization/rules/typed_reasons.h"
#include "core/synchronization/rules/whole_documents.h"

#include <cstring>

namespace {

// Versions decide: a pulled change that is not forced, carries a version and is not above the
// local row's is not written, unless a rule before this one said that versions do not decide.
class NewerVersionWins final : public SyncRule
{
public:
    const char* name() const override { return "newer_version"; }
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override
    {
        if (!row.stored || !row.versionsDecide || page.force || row.change.version <= 0)
            return RowStep::write;
        const qint64 local = row.stored->value(QStringLiteral("version")).toLongLong();
        return local >= row.change.version ? RowStep::skip : RowStep::write;
    }
};

// A return beyond what is left of its sale line, once the take-backs have settled which returns
// stand, is refused whole (pulled_documents.h).
class ReturnsBeyondSold final : public SyncRule
{
public:
    explicit ReturnsBeyondSold(AppDatabase& database)
        : m_database(database)
    {
    }
    const char* name() const override { return "returns_beyond_sold"; }
    bool concerns(const Table&) const override { return false; }
    void preparePage(PulledPage& page) override
    {
        page.refused = refusedDocuments(m_database, page.tables, page.changes, page.settledDocuments);
    }

private:
    AppDatabase& m_database;
};

// The rules a service enforces and no index holds, checked on every row written (pulled_rules.h).
class ServiceRules final : public SyncRule
{
public:
    explicit ServiceRules(AppDatabase& database)
        : m_database(database)
    {
    }
    const char* name() const override { return "service_rules"; }
    void afterWrite(PulledPage&, PulledRow& row) override
    {
        row.kept = checkPulledRules(m_database, row.table, row.change.entityId, row.values, row.changed);
    }
    void finishPull(const QDateTime& now) override { settleEndedBreaches(m_database, now); }

private:
    AppDatabase& m_database;
};

// Stored totals follow their ledgers (ledger_totals.h).
class LedgerTotals final : public SyncRule
{
public:
    explicit LedgerTotals(AppDatabase& database)
        : m_database(database)
    {
    }
    const char* name() const override { return "ledger_totals"; }
    bool concerns(const Table& table) const override
    {
        return !ledger_totals_detail::usesOf(table.actualTableName()).empty();
    }
    void afterWrite(PulledPage& page, PulledRow& row) override
    {
        // A ledger row moved to another document (a refund whose standing copy names the other
        // till's session) leaves the one it counted in: both are recounted.
        if (row.stored) {
            ColumnValues before;
            for (const TableColumn& column : row.table.columns())
                before.emplace_back(column.name, row.stored->value(column.name));
            page.totals.note(row.table.actualTableName(), row.change.entityId, before);
        }
        page.totals.note(row.table.actualTableName(), row.change.entityId, row.values);
    }
    void finishPage(PulledPage& page) override { page.totals.recount(m_database); }
    bool settlesDifference(const QString& table, const QString& column, const QString& local,
                           const QString& remote) const override
    {
        return isRecountedDifference(table, column, local, remote);
    }

private:
    AppDatabase& m_database;
};

} // namespace

bool madeHere(AppDatabase& database, const QString& entityId)
{
    return !database
                .customSelect(QStringLiteral("SELECT 1 FROM sync_queue WHERE entity_id = ? AND operation = 'create' LIMIT 1"),
                              { entityId })
                .empty();
}

SyncRules::SyncRules(AppDatabase& database, SyncedTables& tables, SystemClock clock)
    : m_diff(
          tables,
          [this](const QString& table, const QString& column, const QString& local, const QString& remote) {
              return settlesDifference(table, column, local, remote);
          },
          [this](const QString& table, const ColumnValues& local, const ColumnValues& remote) {
              return reachedState(table, local, remote);
          })
    , m_database(database)
{
    // The one order of the rules, and why:
    //   - the till money first: a one-time change's cash movement made at two tills keeps each
    //     till's own in its drawer before the one-time rows take the account's copy;
    //   - the one-time rows before the rules of a page, with which they have nothing to do: of the
    //     rules that settle a push the account refused they alone take the account's copy whole,
    //     in place of this computer's row, where the others have it applied as any pulled copy;
    //     asked first, a row made twice is taken whole whatever else would also settle it;
    //   - the typed reasons with them: a document cancelled on both with two reasons keeps both
    //     before any rule offers the difference; and a bill made twice that differs in more than
    //     circumstances, taken whole after them, where a row's choice would split the bill;
    //   - the return take-back first: it decides which of two returns of one unit stands before
    //     anything else reads the page, and the refusal of a return beyond what was sold counts
    //     only the returns that stand;
    //   - the bill take-back before the kitchen rule: a line of a yielding bill names the bill
    //     that stands before its ticket is compared;
    //   - the billed order before the kitchen rule and the versions: a bill meeting a cancellation
    //     of its order stands whatever the versions say, and the kitchen rule sees the row kept;
    //   - the kitchen rule before the versions: its ticket decides, whatever the versions say;
    //   - the received products with it, before the versions: a transfer's line booked in on two
    //     computers into two products carries one version on both, and the account's copy decides;
    //   - the completion take-back and the open-order merge after the versions: they look only
    //     at rows that are to be written (the account's copies after a refused push);
    //   - the merges of two rows of one key after those: they write the local row that yields
    //     only when the pulled one is written;
    //   - the service rules once the row is written and merged, on what the table now holds;
    //   - the booking clashes beside them, on the booking as written: no rule before writes a
    //     booking, and none after reads the notices they write;
    //   - the open work orders of one vehicle with them: both orders stand, and the notice is
    //     decided from the orders the page left, once its every row is written;
    //   - the closed sessions before the stored totals: a session closed here keeps the figures of
//     its close whatever a pulled copy says, and a movement that reaches it afterwards is told
//     once the page is written, never counted into that close;
//   - the stored totals next: they are recounted from the ledgers the page, its take-backs
    //     and its merges left; a purchase's cancellation that met a receipt or a payment made
    //     apart is overruled there, by its status's recount (no rule of its own: the status is a
    //     total of its ledger, and the choice a person makes on its conflict is recounted alike);
    //   - the stock balances after every rule that writes a movement itself (a take-back's, a
    //     received line's, the account's copy of a one-time row), so that each movement written
    //     here, pulled or a rule's own, moves its balance once;
    //   - the shortfall notices last: they read the stock and the lot a pulled sale's movement
    //     left, once every rule before has written it.
    m_rules.push_back(std::make_unique<TillMoneyTwice>(database, m_diff, clock));
    m_rules.push_back(std::make_unique<OneTimeRows>(database, m_diff));
    m_rules.push_back(std::make_unique<TypedReasons>(database, m_diff, clock));
    m_rules.push_back(std::make_unique<WholeDocuments>(database, m_diff, clock));
    m_rules.push_back(std::make_unique<ReturnTakeBack>(database, clock));
    m_rules.push_back(std::make_unique<ReturnsBeyondSold>(database));
    m_rules.push_back(std::make_unique<BillTakeBack>(database, clock));
    m_rules.push_back(std::make_unique<BilledOrderCancellation>(database, clock));
    m_rules.push_back(std::make_unique<KitchenSends>(database, clock));
    m_rules.push_back(std::make_unique<ReceivedProducts>(database));
    m_rules.push_back(std::make_unique<NewerVersionWins>());
    m_rules.push_back(std::make_unique<CompletionTakeBack>(database, m_diff, clock));
    m_rules.push_back(std::make_unique<OpenOrderMerge>(database, clock));
    m_rules.push_back(std::make_unique<KeyMerges>(database, clock));
    m_rules.push_back(std::make_unique<ServiceRules>(database));
    m_rules.push_back(std::make_unique<BookingClashes>(database, clock));
    m_rules.push_back(std::make_unique<HeldTicketSales>(database, clock));
    m_rules.push_back(std::make_unique<OpenWorkOrders>(database, clock));
    m_rules.push_back(std::make_unique<ClosedSessions>(database, clock));
    m_rules.push_back(std::make_unique<LedgerTotals>(database));
    m_rules.push_back(std::make_unique<StockBalances>(database, clock));
    m_rules.push_back(std::make_unique<ShortfallNotices>(database));
}

SyncRules::~SyncRules() = default;

const std::vector<SyncRule*>& SyncRules::rowRules(const Table& table)
{
    auto found = m_byTable.find(&table);
    if (found == m_byTable.end()) {
        std::vector<SyncRule*> rules;
        for (const auto& rule : m_rules) {
            if (rule->concerns(table))
                rules.push_back(rule.get());
        }
        found = m_byTable.insert(&table, std::move(rules));
    }
    return found.value();
}

void SyncRules::preparePage(PulledPage& page)
{
    for (const auto& rule : m_rules)
        rule->preparePage(page);
}

RowStep SyncRules::beforeWrite(PulledPage& page, PulledRow& row)
{
    for (SyncRule* rule : rowRules(row.table)) {
        const RowStep step = rule->beforeWrite(page, row);
        if (step != RowStep::write)
            return step;
    }
    return RowStep::write;
}

size_t SyncRules::position(const SyncRule& rule) const
{
    for (size_t i = 0; i < m_rules.size(); ++i) {
        if (m_rules[i].get() == &rule || std::strcmp(m_rules[i]->name(), rule.name()) == 0)
            return i;
    }
    return m_rules.size();
}

void SyncRules::afterWrite(PulledPage& page, PulledRow& row)
{
    const size_t writer = row.writtenBy ? position(*row.writtenBy) : 0;
    for (SyncRule* rule : rowRules(row.table)) {
        if (!row.writtenBy || position(*rule) > writer)
            rule->afterWrite(page, row);
    }
}

void SyncRules::finishWrite(PulledPage& page, const Table& table, const SyncRule& writer)
{
    const size_t after = position(writer);
    for (SyncRule* rule : rowRules(table)) {
        if (position(*rule) > after)
            rule->finishPage(page);
    }
}

void SyncRules::finishPage(PulledPage& page)
{
    for (const auto& rule : m_rules)
        rule->finishPage(page);
}

SyncRule* SyncRules::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                 const nlohmann::ordered_json& server) const
{
    for (const auto& rule : m_rules) {
        if (rule->settlesPush(tables, entityType, pushed, server))
            return rule.get();
    }
    return nullptr;
}

SyncRule* SyncRules::takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const
{
    for (const auto& rule : m_rules) {
        if (rule->takesRefusedCopy(tables, entityType, pushed))
            return rule.get();
    }
    return nullptr;
}

bool SyncRules::settlesDifference(const QString& table, const QString& column, const QString& local, const QString& remote) const
{
    for (const auto& rule : m_rules) {
        if (rule->settlesDifference(table, column, local, remote))
            return true;
    }
    return false;
}

std::optional<ReachedState> SyncRules::reachedState(const QString& table, const ColumnValues& local,
                                                    const ColumnValues& remote) const
{
    for (const auto& rule : m_rules) {
        if (std::optional<ReachedState> reached = rule->reachedState(table, local, remote))
            return reached;
    }
    return std::nullopt;
}

void SyncRules::writeChoice(const Table& table, const QString& rowId, const std::function<void()>& write)
{
    const QString name = table.actualTableName();
    const QString byId = QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(name);
    const SqlRows before = m_database.customSelect(byId, { rowId });
    LedgerTotalsToRecount totals;
    const auto note = [&](const SqlRow& row) {
        ColumnValues values;
        for (const TableColumn& column : table.columns())
            values.emplace_back(column.name, row.value(column.name));
        totals.note(name, rowId, values);
    };
    if (!before.empty())
        note(before.front());
    write();
    const SqlRows after = m_database.customSelect(byId, { rowId });
    if (after.empty())
        return;
    note(after.front());
    totals.recount(m_database);
    const SqlRows recounted = m_database.customSelect(byId, { rowId });
    for (const auto& rule : m_rules)
        rule->afterChoice(table, before.empty() ? nullptr : &before.front(), recounted.front());
}

void SyncRules::startBatch()
{
    for (const auto& rule : m_rules)
        rule->startBatch();
}

bool SyncRules::endsBatchBefore(const QString& entityType, const QString& entityId)
{
    for (const auto& rule : m_rules) {
        if (rule->endsBatchBefore(entityType, entityId))
            return true;
    }
    return false;
}

void SyncRules::finishPull(const QDateTime& now)
{
    for (const auto& rule : m_rules)
        rule->finishPull(now);
}

std::vector<const char*> SyncRules::names() const
{
    std::vector<const char*> names;
    for (const auto& rule : m_rules)
        names.push_back(rule->name());
    return names;
}
