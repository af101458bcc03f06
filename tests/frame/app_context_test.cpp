// The provider container over a real installation: the session it requires, one service object
// per run, and the enabled modules following the session and the module tables.

#include "support/database_test.h"
#include "support/installation.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/password_hasher.h"
#include "core/synchronization/sync_queue_writer.h"
#include "core/utils/ids.h"
#include "features/auth/application/session_notifier.h"
#include "features/establishments/establishment_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"
#include "features/users/data/user_service.h"
#include "modules/modules.h"
#include "shared/widgets/session_money.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// French grouping uses no-break spaces.
QString plainSpaces(QString text)
{
    // Both the narrow no-break space (U+202F) and the usual one (U+00A0) become plain spaces, so
    // an expected text can be typed normally and does not depend on which of the two the formatter
    // chose.
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

class AppContextTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The order matters: the installation is written through the fixture's database first,
        // then that database is moved into the context. From there on m_database is spent, and
        // tests reach the tables through m_context->database().
        DatabaseTest::SetUp();
        const ModuleRegistry registry = buildModuleRegistry();
        m_adminId = setUpInstallation(*m_database, registry, {}, QStringLiteral("EUR"));
        m_context = std::make_unique<AppContext>(std::move(m_database), directories(), QString::fromLatin1(key), registry, true);
    }

    // Destroys the context, with the database handed to it, while the fixture's other members are
    // still alive.
    void TearDown() override { m_context.reset(); }

    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
};

} // namespace

TEST_F(AppContextTest, RequireSessionFailsBeforeAnySignInAndKeepsTheLastOneAfterSignOut)
{
    // Without a session the set is present but empty; an absent one would compare unequal here.
    EXPECT_EQ(m_context->enabledModules().codes(), QSet<QString>());
    try {
        m_context->requireSession();
        // Reached when nothing was thrown. Without it the test would pass silently, since the
        // check on the message sits in the catch block.
        ADD_FAILURE() << "a session without sign-in";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Aucune session");
    }
    // The same stored integer is read by currency. With no session it falls back to FCFA without
    // decimals, so 150000 shows as 150 000; once the euro shop is open it counts cents, and 150000
    // / 100 gives 1 500,00.
    EXPECT_EQ(plainSpaces(formatMoney(*m_context, 150000)), QStringLiteral("150 000 FCFA"));

    m_context->sessionNotifier().openFor(m_adminId);
    EXPECT_EQ(plainSpaces(formatMoney(*m_context, 150000)), QStringLiteral("1 500,00 €"));
    m_context->sessionNotifier().logout();
    // Signing out empties the notifier's session, yet requireSession still answers with the last
    // one, so code that runs during or after the sign-out does not throw.
    EXPECT_FALSE(m_context->sessionNotifier().session());
    EXPECT_EQ(m_context->requireSession().user.id, m_adminId);
}

TEST_F(AppContextTest, EachServiceIsBuiltOnceForTheRun)
{
    // Comparing addresses shows that two calls return the same object, not two equal ones.
    EXPECT_EQ(&m_context->userService(), &m_context->userService());
    EXPECT_EQ(&m_context->establishmentService(), &m_context->establishmentService());
    EXPECT_EQ(&m_context->attachmentService(), &m_context->attachmentService());
}

TEST_F(AppContextTest, EnabledModulesFollowTheModuleTablesAndTheSessionsShop)
{
    m_context->sessionNotifier().openFor(m_adminId);
    const AppSession session = *m_context->sessionNotifier().session();
    // A second shop, made before the hotel module is switched on in the first.
    const Establishment second = m_context->establishmentService().create(session, QStringLiteral("Boutique Deux"), {}, {}, false);
    // A copy, so that the later change of the enabled set cannot alter what is checked here.
    const QSet<QString> before = *m_context->enabledModules().codes();
    for (const ModulePointer& module : m_context->moduleRegistry().mandatory())
        EXPECT_TRUE(before.contains(module->id())) << module->id().toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("hotel")));

    // Switching the hotel module on for this shop gives a new set holding it.
    QSignalSpy changes(&m_context->enabledModules(), &EnabledModules::changed);
    // The row goes straight into the table, with no call to EnabledModules. The set has to notice
    // the write by itself, possibly after a turn of the event loop, hence the retrying check
    // below.
    m_context->database().establishmentModules().insert(EstablishmentModulesCompanion::insert(
        newId(), session.establishment.id, stableId(QStringLiteral("module"), QStringLiteral("hotel"))));
    QTRY_VERIFY(m_context->enabledModules().codes()->contains(QStringLiteral("hotel")));
    // A lower bound, because one write may be announced more than once.
    EXPECT_GE(changes.count(), 1);

    // The session moves to the other shop: its own modules.
    m_context->sessionNotifier().switchTo(second.id);
    EXPECT_EQ(m_context->sessionNotifier().session()->establishment.id, second.id);
    // Checked without waiting: the new shop's set must be in place when switchTo returns. The
    // hotel row belongs to the first shop, so the second must not show it.
    EXPECT_FALSE(m_context->enabledModules().codes()->contains(QStringLiteral("hotel")));
}
