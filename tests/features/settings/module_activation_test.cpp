// Switching modules on and off per shop: dependencies, refusals, the stored rows and the audit.

#include "support/fixed_clock.h"
#include "support/fixtures/onboarding_test.h"
#include "support/refusals.h"

#include "features/settings/data/module_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <QDateTime>

namespace {

// Switches modules on and off in a shop that starts with the mandatory ones alone, so an optional
// module found later was put there by the test. Operations go through ModuleService; their effects
// are read back with direct queries on the shop's module rows, the audit log and the sync queue.
// Rows are compared in order of insertion, which makes the order in which dependencies are written
// part of what is tested.
class ModuleActivationTest : public OnboardingTest
{
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        SetupRequest request = wizardRequest();
        request.modules = {};  // only the mandatory modules
        m_session = sessionFor(setupService().setup(request));
        m_service.emplace(*m_database, m_registry);
    }

    // The codes of the shop's module rows in their order of creation, with "-" for those off.
    QStringList rowsInOrder()
    {
        QStringList codes;
        for (const SqlRow& row : m_database->customSelect(
                 QStringLiteral("SELECT m.code, em.is_enabled FROM establishment_modules em JOIN modules m "
                                "ON m.id = em.module_id WHERE em.establishment_id = ? ORDER BY em.rowid"),
                 {m_session.establishment.id}))
            codes << (row.at(1).toBool() ? QString() : QStringLiteral("-")) + row.at(0).toString();
        return codes;
    }

    // The entity id is printed unchanged because, for these actions, it is the module's code and
    // not a generated id.
    QStringList audited()
    {
        QStringList entries;
        for (const SqlRow& row : m_database->customSelect(
                 QStringLiteral("SELECT action, entity_type, entity_id FROM audit_logs WHERE action LIKE 'module_%' "
                                "ORDER BY rowid")))
            entries << QStringLiteral("%1 %2 %3").arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString());
        return entries;
    }

    // The condition is spliced into the SQL; the default "1" is true for each row and so counts
    // them all. Rows queued earlier are included, so compare two counts instead of expecting an
    // absolute one.
    int queued(const QString& where = QStringLiteral("1"))
    {
        return m_database->customSelect(QStringLiteral("SELECT count(*) FROM sync_queue WHERE entity_type = "
                                                       "'establishment_module' AND ") + where)
            .front()
            .at(0)
            .toInt();
    }

    // The query is created without a parent, so it belongs to this function and is deleted here,
    // after the codes have been taken from it. The result is a set and says nothing about order.
    QSet<QString> enabledNow()
    {
        WatchedQuery* query = m_service->watchEnabled(m_session.establishment.id, nullptr);
        QSet<QString> codes = m_service->enabledCodes(*query);
        delete query;
        return codes;
    }

    // Listed in the order in which setup creates the rows. rowsInOrder() is compared with it as a
    // prefix, so rearranging it breaks the test.
    const QStringList mandatory = {QStringLiteral("dashboard"), QStringLiteral("users"), QStringLiteral("audit"),
                                   QStringLiteral("sync"), QStringLiteral("backup"), QStringLiteral("settings")};
    AppSession m_session;
    std::optional<ModuleService> m_service;
};

TEST_F(ModuleActivationTest, EnablingSwitchesOnTheModuleThenItsMissingDependenciesWithOneAuditRow)
{
    // Taken before the call so that rows already queued by the setup are not counted.
    const int queuedBefore = queued();
    m_service->enable(m_session, QStringLiteral("supermarket"));

    const QStringList switchedOn = {QStringLiteral("supermarket"), QStringLiteral("retail"), QStringLiteral("sales"),
                                    QStringLiteral("catalog"), QStringLiteral("cash"), QStringLiteral("inventory")};
    // The requested module is written first and its dependencies after it. The comparison is
    // exact, so an extra module, or one left off and shown with "-", fails too.
    EXPECT_EQ(rowsInOrder(), mandatory + switchedOn);
    // One row for the request itself: the five modules that came along with it are not audited
    // separately.
    EXPECT_EQ(audited(), QStringList {QStringLiteral("module_enable module supermarket")});
    // Supermarket and its five missing dependencies, one queued change each.
    EXPECT_EQ(queued() - queuedBefore, 6);
    // In catalogue order.
    EXPECT_EQ(m_service->currentCodes(m_session.establishment.id).join(u' '),
              QStringLiteral("dashboard sales catalog inventory cash users audit sync backup settings retail supermarket"));

    // Already on: only the audit row.
    m_service->enable(m_session, QStringLiteral("retail"));
    EXPECT_EQ(queued() - queuedBefore, 6);
    EXPECT_EQ(audited().size(), 2);
}

TEST_F(ModuleActivationTest, DisablingANeededOrMandatoryModuleIsRefusedAndWritesNothing)
{
    // Retail brings in sales as a dependency, which is what makes sales impossible to switch off
    // below.
    m_service->enable(m_session, QStringLiteral("retail"));
    const QStringList before = rowsInOrder();
    const int audits = audited().size();

    // Two different reasons to refuse: sales is needed by a module that is on, and settings is
    // mandatory. The messages use the modules' display names, not their codes.
    const struct {
        QString code;
        QString message;
    } cases[] = {
        {QStringLiteral("sales"), QStringLiteral("Le module « Ventes » est requis par : Commerce de détail.")},
        {QStringLiteral("settings"), QStringLiteral("Le module « Paramètres » est obligatoire.")},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.code.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->disable(m_session, refused.code); }), refused.message);
    }
    // An unknown code has no display name, so the message repeats the code itself.
    EXPECT_EQ(businessRefusalOf([&] { m_service->enable(m_session, QStringLiteral("teleport")); }),
              QStringLiteral("Module inconnu : teleport"));
    // Codes of switched-off rows carry a "-", so this also catches a row that was merely turned
    // off, not just one added or removed.
    EXPECT_EQ(rowsInOrder(), before);
    EXPECT_EQ(audited().size(), audits);

    // Without the right, nothing is read or written.
    AppSession viewer = m_session;
    // A copy of the session is narrowed, so m_session keeps its rights.
    viewer.permissions = {QStringLiteral("settings.view")};
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->enable(viewer, QStringLiteral("hotel")); })
                     .isEmpty());
    EXPECT_FALSE(
        businessRefusalOf<PermissionDeniedException>([&] { m_service->disable(viewer, QStringLiteral("retail")); })
            .isEmpty());
    EXPECT_EQ(rowsInOrder(), before);
}

TEST_F(ModuleActivationTest, DisablingLeavesTheDependenciesOnAndSwitchingBackReusesTheRow)
{
    // Holds the time for the whole test. Each step then moves to another day, 2, 3 and 4 March, so
    // that an activation time tells which step wrote it.
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    m_service->enable(m_session, QStringLiteral("retail"));
    // The module's id is derived from its code, so it can be computed here without a query.
    const QString retailId = stableId(QStringLiteral("module"), QStringLiteral("retail"));
    // Reads the database again at each call, whereas first and again are copies frozen at their
    // moment. The row must exist, since the result is dereferenced unchecked.
    const auto row = [&] {
        return *m_database->establishmentModules().selectOne(QStringLiteral("establishment_id = ? AND module_id = ?"),
                                                             {m_session.establishment.id, retailId});
    };
    const EstablishmentModule first = row();

    clock.fixAt(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    m_service->disable(m_session, QStringLiteral("retail"));
    EXPECT_FALSE(enabledNow().contains(QStringLiteral("retail")));
    // Sales and inventory came on through retail, yet they stay on when retail goes off.
    EXPECT_TRUE(enabledNow().contains(QStringLiteral("sales")));
    EXPECT_TRUE(enabledNow().contains(QStringLiteral("inventory")));
    EXPECT_EQ(row().activatedAt, first.activatedAt);  // switching off keeps the time

    clock.fixAt(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    m_service->enable(m_session, QStringLiteral("retail"));
    const EstablishmentModule again = row();
    // The same id means the existing row was switched back on, not replaced by a new one.
    EXPECT_EQ(again.id, first.id);
    // Each switch raises the version by one: off, then on again, makes two.
    EXPECT_EQ(again.version, first.version + 2);
    EXPECT_TRUE(again.isEnabled);
    // Switching on again writes a new activation time, 4 March in place of 2 March.
    EXPECT_EQ(again.activatedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 4), QTime(9, 0))));
    // Each of the three calls leaves its own audit row, although they all act on a single module
    // row.
    EXPECT_EQ(audited(), (QStringList {QStringLiteral("module_enable module retail"),
                                       QStringLiteral("module_disable module retail"),
                                       QStringLiteral("module_enable module retail")}));
}

// With its rows deleted the shop must still report the mandatory modules, so they cannot depend on
// what is stored. An exact comparison also shows that no optional module appears.
TEST_F(ModuleActivationTest, AShopWithoutRowsStillHasTheMandatoryModules)
{
    m_database->customStatement(QStringLiteral("DELETE FROM establishment_modules"));
    const QSet<QString> expected(mandatory.begin(), mandatory.end());
    EXPECT_EQ(enabledNow(), expected);
}

} // namespace
