// Every place of the schema where two computers writing apart could end different has a declared
// way to end alike: each unique key of a synchronised table (as the opened database holds it),
// each column a declaration marks as a total and each one-time change the program declares; and
// each way names a rule of the registry, every rule of which is named by one. Read from the
// declarations themselves, so a new key, total, change or rule without a policy fails here.

#include "sync_fixture.h"

#include "core/database/schema.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/synchronization/policies/merge_policies.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/key_merges.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/rules/sync_rules.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// The declared one-time change `name`.
const OneTimeChangeKind& kindNamed(const std::string& name)
{
    const auto& kinds = oneTimeChanges();
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const OneTimeChangeKind* kind) { return name == kind->name; });
    if (found == kinds.end())
        throw std::logic_error(name + ": no such one-time change");
    return **found;
}

// The ways to end alike where nothing ever meets, and so no rule acts.
bool needsNoRule(MergePolicy policy)
{
    return policy == MergePolicy::uniqueByConstruction || policy == MergePolicy::writtenWithItsRows;
}

} // namespace

class MergePoliciesTest : public SyncFixture
{
protected:
    // Every synchronised table's declaration, by name: the tables declared with an entity name,
    // whose rows travel one by one (and so carry the synchronised-row columns).
    static std::map<std::string, const TableDeclaration*> synchronised()
    {
        std::map<std::string, const TableDeclaration*> tables;
        for (const TableDeclaration* table : Schema::current().tables()) {
            if (table->entityName.empty())
                continue;
            EXPECT_TRUE(table->hasSyncColumns()) << table->name << ": synchronised without the synchronised-row columns";
            tables[table->name] = table;
        }
        return tables;
    }

    // "table a,b" of every unique key of a synchronised table, as the opened database holds it:
    // declared keys, unique columns and unique indexes, partial ones included.
    std::set<std::string> uniqueKeys()
    {
        std::set<std::string> keys;
        for (const auto& [name, table] : synchronised())
            for (const UniqueKey& key : ::uniqueKeys(*m_database, QString::fromStdString(name)))
                keys.insert(name + ' ' + key.columns.join(u',').toStdString());
        return keys;
    }

    // Whether the registry's rule `rule` exists, or no rule is named where none acts.
    void expectRuleOf(MergePolicy policy, const std::string& rule, const std::string& what)
    {
        if (needsNoRule(policy)) {
            EXPECT_EQ(rule, "") << what << ": nothing meets, so no rule acts";
        } else {
            EXPECT_TRUE(m_ruleNames.contains(rule)) << what << ": no rule of the registry is named " << rule;
            m_named.insert(rule);
        }
    }

    void SetUp() override
    {
        SyncFixture::SetUp();
        SyncedTables tables(*m_database);
        const SyncRules rules(*m_database, tables, SystemClock());
        for (const char* name : rules.names())
            EXPECT_TRUE(m_ruleNames.insert(name).second) << name << ": two rules of one name";
    }

    std::set<std::string> m_ruleNames;  // the registry's
    std::set<std::string> m_named;      // by the policies checked
};

TEST_F(MergePoliciesTest, EveryUniqueKeyOfASynchronisedTableHasAPolicy)
{
    const std::set<std::string> keys = uniqueKeys();
    ASSERT_FALSE(keys.empty());
    std::set<std::string> declared;
    for (const KeyPolicy& policy : keyPolicies()) {
        const std::string key = std::string(policy.table) + ' ' + policy.columns;
        EXPECT_TRUE(declared.insert(key).second) << key << ": declared twice";
        EXPECT_TRUE(keys.contains(key)) << key << ": no such unique key of a synchronised table";
        EXPECT_STRNE(policy.reason, "") << key;
        expectRuleOf(policy.policy, policy.rule, key);
        EXPECT_NE(policy.policy, MergePolicy::recountedFromLedger) << key;
        EXPECT_NE(policy.policy, MergePolicy::writtenWithItsRows) << key;
    }
    for (const std::string& key : keys)
        EXPECT_TRUE(declared.contains(key)) << key << ": a unique key with no way for two computers to end alike";
}

// The keys of the set-up the key merges settle are the ones declared merged by them, column for column.
TEST_F(MergePoliciesTest, EverySetUpKeyTheKeyMergesSettleIsDeclaredSo)
{
    for (const KeyMerges::SetUpKey& key : KeyMerges::setUpKeys()) {
        const std::string name = key.table.toStdString() + ' ' + key.columns.join(u',').toStdString();
        const auto declared = std::find_if(keyPolicies().begin(), keyPolicies().end(), [&](const KeyPolicy& policy) {
            return std::string(policy.table) + ' ' + policy.columns == name;
        });
        ASSERT_NE(declared, keyPolicies().end()) << name << ": no such declared key";
        EXPECT_EQ(declared->policy, MergePolicy::mergedByRule) << name;
        EXPECT_STREQ(declared->rule, "key_merges") << name;
    }
}

// A stored total is a column its declaration marks so, or one a ledger total recounts; the
// integer ones a ledger recounts are marked too, so the declaration alone says what a total is.
TEST_F(MergePoliciesTest, EveryStoredTotalHasAPolicyAndTheRecountedOnesAreTheLedgersOwn)
{
    const auto tables = synchronised();
    std::set<std::string> recounted;
    for (const LedgerTotal& total : ledgerTotals()) {
        for (const QString& column : total.columns) {
            const std::string name = total.table.toStdString() + '.' + column.toStdString();
            recounted.insert(name);
            const auto table = tables.find(total.table.toStdString());
            ASSERT_NE(table, tables.end()) << name << ": recounted in no synchronised table";
            const ColumnDeclaration* declared = table->second->column(column.toStdString());
            ASSERT_TRUE(declared) << name << ": no such column";
            if (declared->type == ColumnType::Integer) {
                EXPECT_TRUE(declared->total) << name << ": recounted from its ledger, but not declared a total";
            }
        }
    }
    std::set<std::string> totals = recounted;
    for (const auto& [name, table] : tables) {
        for (const ColumnDeclaration& column : table->columns) {
            if (!column.total)
                continue;
            EXPECT_EQ(column.type, ColumnType::Integer) << name << '.' << column.name << ": a total is a figure";
            totals.insert(name + '.' + column.name);
        }
    }

    std::set<std::string> declared;
    for (const TotalPolicy& policy : totalPolicies()) {
        const std::string total = std::string(policy.table) + '.' + policy.column;
        EXPECT_TRUE(declared.insert(total).second) << total << ": declared twice";
        EXPECT_TRUE(totals.contains(total)) << total << ": no such stored total";
        EXPECT_STRNE(policy.reason, "") << total;
        EXPECT_EQ(policy.policy == MergePolicy::recountedFromLedger, recounted.contains(total))
            << total << ": recounted if and only if a ledger total declares it";
        expectRuleOf(policy.policy, policy.rule, total);
        if (policy.policy == MergePolicy::recountedFromLedger) {
            EXPECT_STREQ(policy.rule, "ledger_totals") << total;
        }
    }
    for (const std::string& total : totals)
        EXPECT_TRUE(declared.contains(total)) << total << ": a stored total with no way for two computers to end alike";
}

// Every one-time change the program declares (beside the operation that makes it) has its policy,
// settled by the one-time rows; the other events a rule keeps once name their own rule.
TEST_F(MergePoliciesTest, EveryOneTimeChangeHasAPolicy)
{
    std::set<std::string> kinds;
    for (const OneTimeChangeKind* kind : oneTimeChanges()) {
        EXPECT_TRUE(kinds.insert(kind->name).second) << kind->name << ": declared twice";
        EXPECT_STRNE(kind->subject, "");
        EXPECT_STRNE(kind->writes, "");
    }
    ASSERT_FALSE(kinds.empty());
    std::set<std::string> declared;
    for (const ChangePolicy& policy : changePolicies()) {
        EXPECT_TRUE(declared.insert(policy.change).second) << policy.change << ": declared twice";
        expectRuleOf(policy.policy, policy.rule, policy.change);
        EXPECT_STRNE(policy.reason, "") << policy.change;
        EXPECT_EQ(std::string(policy.rule) == "one_time_rows", kinds.contains(policy.change))
            << policy.change << ": a change whose rows take derived ids is a declared one-time change";
    }
    for (const std::string& kind : kinds)
        EXPECT_TRUE(declared.contains(kind)) << kind << ": a one-time change with no policy";
}

// Every policy names a rule of the registry (checked with each list above and here), and every
// rule of the registry is named by at least one policy, of whichever list.
TEST_F(MergePoliciesTest, EveryRuleOfTheRegistryHasAPolicy)
{
    ASSERT_FALSE(m_ruleNames.empty());
    for (const KeyPolicy& policy : keyPolicies())
        expectRuleOf(policy.policy, policy.rule, std::string(policy.table) + ' ' + policy.columns);
    for (const TotalPolicy& policy : totalPolicies())
        expectRuleOf(policy.policy, policy.rule, std::string(policy.table) + '.' + policy.column);
    for (const ChangePolicy& policy : changePolicies())
        expectRuleOf(policy.policy, policy.rule, policy.change);
    std::set<std::string> kept;
    for (const RulePolicy& policy : rulePolicies()) {
        const std::string what = std::string(policy.rule) + ": " + policy.keeps;
        EXPECT_TRUE(kept.insert(what).second) << what << ": declared twice";
        EXPECT_STRNE(policy.keeps, "") << policy.rule;
        EXPECT_STRNE(policy.reason, "") << what;
        EXPECT_FALSE(needsNoRule(policy.policy)) << what << ": a rule's policy says how the rule ends it";
        expectRuleOf(policy.policy, policy.rule, what);
    }
    for (const std::string& rule : m_ruleNames)
        EXPECT_TRUE(m_named.contains(rule)) << rule << ": a rule of the registry that no policy names";
}

// The ids a one-time change writes: the same for the same change of the same thing, another for
// another change or another thing, never drawn at random, and back to random ones once it ends.
TEST_F(MergePoliciesTest, AOneTimeChangeWritesTheSameIdsOnEveryComputer)
{
    const OneTimeChangeKind& saleCancellation = kindNamed("sale_cancellation");
    const OneTimeChangeKind& expenseCancellation = kindNamed("expense_cancellation");
    const OneTimeChangeKind& quoteInvoicing = kindNamed("quote_invoicing");
    const auto idsOf = [](const OneTimeChangeKind& kind, const QString& subject) {
        const OneTimeChange once(kind, subject);
        QStringList ids { newId(), newId() };
        EXPECT_NE(freshId(), OneTimeChange::idOf(kind, subject, 2));
        ids << newId();
        return ids;
    };
    const QStringList first = idsOf(saleCancellation, QStringLiteral("sale-1"));
    EXPECT_EQ(first, idsOf(saleCancellation, QStringLiteral("sale-1")));
    EXPECT_EQ(first.at(0), OneTimeChange::idOf(saleCancellation, QStringLiteral("sale-1"), 0));
    EXPECT_EQ(first.at(2), OneTimeChange::idOf(saleCancellation, QStringLiteral("sale-1"), 2))
        << "a fresh id taken meanwhile leaves the sequence as it was";
    EXPECT_NE(first, idsOf(saleCancellation, QStringLiteral("sale-2")));
    EXPECT_NE(first, idsOf(expenseCancellation, QStringLiteral("sale-1")));
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3);

    {
        const OneTimeChange outer(quoteInvoicing, QStringLiteral("quote-1"));
        const QString before = newId();
        QString inner;
        {
            const OneTimeChange nested(saleCancellation, QStringLiteral("sale-1"));
            inner = newId();
        }
        EXPECT_EQ(before, OneTimeChange::idOf(quoteInvoicing, QStringLiteral("quote-1"), 0));
        EXPECT_EQ(inner, first.at(0)) << "the innermost change names the ids";
        EXPECT_EQ(newId(), OneTimeChange::idOf(quoteInvoicing, QStringLiteral("quote-1"), 1));
    }
    EXPECT_NE(newId(), newId()) << "random again";
    EXPECT_EQ(newId().at(14), u'7');
}

// The id of a row named by its unique key: the same for the n-th row of one key on every
// computer, the next one once a row of the key exists or the id is already held here.
TEST_F(MergePoliciesTest, ARowNamedByItsKeyTakesTheIdOfTheNthRowOfTheKey)
{
    const auto idOf = [&] {
        return keyedId(*m_database, QStringLiteral("products"), { QStringLiteral("name") }, { QStringLiteral("Savon") });
    };
    const QString first = idOf();
    EXPECT_EQ(first, stableId(QStringLiteral("products"), QStringLiteral("Savon/0")));
    EXPECT_EQ(first, idOf()) << "nothing written: the same id";
    const QString made = insertProduct(QStringLiteral("Savon"), 1);
    EXPECT_EQ(idOf(), stableId(QStringLiteral("products"), QStringLiteral("Savon/1"))) << "the key's second row";
    m_database->customStatement(QStringLiteral("UPDATE products SET id = ? WHERE id = ?"),
                                { stableId(QStringLiteral("products"), QStringLiteral("Savon/1")), made });
    EXPECT_EQ(idOf(), stableId(QStringLiteral("products"), QStringLiteral("Savon/2"))) << "an id held here is passed over";
}
