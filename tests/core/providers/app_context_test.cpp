// The provider container over a real installation: the session it requires, one service object
// per run, and the enabled modules following the session and the module tables.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/sessions.h"

#include "app/app_composition.h"
#include "core/attachments/attachment_service.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/password_hasher.h"
#include "core/security/session_notifier.h"
#include "core/utils/ids.h"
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
    // U+202F is the narrow no-break space and U+00A0 the ordinary one. Both become a plain space,
    // so the expected amounts below can be typed normally.
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Gives null when nobody is signed in, which is how formatMoney is told that there is no session.
// The callers use the pointer within the same expression and do not keep it.
const AppSession* signedIn(AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

class AppContextTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because m_database is dereferenced two lines below.
        DatabaseTest::SetUp();
        const ModuleRegistry registry = buildModuleRegistry();
        // The installation is written while the fixture still holds the database. The next line
        // moves m_database into the context, so from then on the tests reach it through
        // m_context->database().
        m_adminId = setUpInstallation(*m_database, registry, {}, QStringLiteral("EUR"));
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), registry, true);
    }

    // Destroys the context while the other fixture members are still alive. Resetting an empty
    // pointer does nothing, so a test may already have destroyed the context itself.
    void TearDown() override { m_context.reset(); }

    // The user id returned by setUpInstallation, from which the tests seed a session.
    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
};

} // namespace

TEST_F(AppContextTest, RequireSessionFailsBeforeAnySignInAndKeepsTheLastOneAfterSignOut)
{
    // Without a session the codes are a known, empty set. An absent optional would not compare
    // equal to it.
    EXPECT_EQ(m_context->enabledModules().codes(), QSet<QString>());
    try {
        m_context->requireSession();
        ADD_FAILURE() << "a session without sign-in";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Aucune session");
    }
    // The same 150000 is read twice: without a session as whole FCFA, then in the EUR session as
    // hundredths, 150000 / 100 = 1 500,00.
    EXPECT_EQ(plainSpaces(formatMoney(signedIn(*m_context), 150000)), QStringLiteral("150 000 FCFA"));

    seedSession(*m_context, m_adminId);
    EXPECT_EQ(plainSpaces(formatMoney(signedIn(*m_context), 150000)), QStringLiteral("1 500,00 €"));
    m_context->sessionNotifier().logout();
    EXPECT_FALSE(m_context->sessionNotifier().session());
    // Logging out empties session(), yet requireSession still returns the last one instead of
    // throwing as it did before the first sign-in.
    EXPECT_EQ(m_context->requireSession().user.id, m_adminId);
}

TEST_F(AppContextTest, EachServiceIsBuiltOnceForTheRun)
{
    // Addresses are compared, not values: a second request must give back the very object the
    // first one built.
    EXPECT_EQ(&m_context->service<UserService>(), &m_context->service<UserService>());
    EXPECT_EQ(&m_context->service<EstablishmentService>(), &m_context->service<EstablishmentService>());
    EXPECT_EQ(&m_context->service<AttachmentService>(), &m_context->service<AttachmentService>());
}

TEST_F(AppContextTest, EnabledModulesFollowTheModuleTablesAndTheSessionsShop)
{
    const AppSession session = seedSession(*m_context, m_adminId);
    // A second shop, made before the hotel module is switched on in the first.
    const Establishment second = m_context->service<EstablishmentService>().create(session, QStringLiteral("Boutique Deux"), {}, {}, false);
    // A copy of the set, taken before the switch. The optional may be dereferenced because a
    // session has just been seeded.
    const QSet<QString> before = *m_context->enabledModules().codes();
    for (const ModulePointer& module : m_context->moduleRegistry().mandatory())
        EXPECT_TRUE(before.contains(module->id())) << module->id().toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("hotel")));

    // Switching the hotel module on for this shop gives a new set holding it.
    QSignalSpy changes(&m_context->enabledModules(), &EnabledModules::changed);
    // The row goes straight into the table, past any service, so the set can only follow by
    // noticing the table change. The module is referred to by the id that stableId derives from
    // its code.
    m_context->database().establishmentModules().insert(EstablishmentModulesCompanion::insert(
        newId(), session.establishment.id, stableId(QStringLiteral("module"), QStringLiteral("hotel"))));
    // The macro keeps processing events while it retries, so the new set may arrive after the
    // insert has returned.
    QTRY_VERIFY(m_context->enabledModules().codes()->contains(QStringLiteral("hotel")));
    EXPECT_GE(changes.count(), 1);

    // The session moves to the other shop: its own modules.
    m_context->sessionNotifier().switchTo(second.id);
    // Nothing is waited for here: once switchTo returns, both the session and the set must already
    // be those of the second shop.
    EXPECT_EQ(m_context->sessionNotifier().session()->establishment.id, second.id);
    EXPECT_FALSE(m_context->enabledModules().codes()->contains(QStringLiteral("hotel")));
}

namespace {

// Two services of a test's own: the second asks for the first when it is built, and both note
// when they go.
struct Journal {
    std::vector<std::string> events;
};

// Holds the journal by reference and writes to it from the destructor too, so the journal has to
// outlive the service.
struct FirstService {
    explicit FirstService(Journal& journal) : journal(journal) { journal.events.push_back("first built"); }
    ~FirstService() { journal.events.push_back("first gone"); }
    Journal& journal;
};

// Keeps a reference to the first service, which is why it has to be destroyed before that one.
struct SecondService {
    SecondService(Journal& journal, FirstService& first) : journal(journal), first(first)
    {
        journal.events.push_back("second built");
    }
    ~SecondService() { journal.events.push_back("second gone"); }
    Journal& journal;
    FirstService& first;
};

} // namespace

TEST_F(AppContextTest, TheGenericSlotBuildsOnFirstUseAndDestroysInReverseOrder)
{
    // Local to the test, while the context belongs to the fixture. The context is therefore reset
    // inside the test; left to TearDown, the service destructors would write to a journal already
    // gone.
    Journal journal;
    int firstBuilds = 0;
    m_context->provide<FirstService>([&](AppContext&) {
        ++firstBuilds;
        return std::make_unique<FirstService>(journal);
    });
    m_context->provide<SecondService>([&](AppContext& context) {
        // Asking the context from inside a factory builds the first service on the spot, so "first
        // built" is noted before "second built" even though only the second was requested.
        return std::make_unique<SecondService>(journal, context.service<FirstService>());
    });
    EXPECT_TRUE(journal.events.empty());  // nothing is built before it is asked for

    SecondService& second = m_context->service<SecondService>();
    EXPECT_EQ(&second.first, &m_context->service<FirstService>());
    EXPECT_EQ(firstBuilds, 1);
    EXPECT_EQ(journal.events, (std::vector<std::string> { "first built", "second built" }));

    m_context.reset();
    EXPECT_EQ(journal.events,
              (std::vector<std::string> { "first built", "second built", "second gone", "first gone" }));
}

TEST_F(AppContextTest, AServiceWithoutFactoryIsAProgrammingError)
{
    // A type local to this test, for which no factory has been provided.
    struct Unprovided {};
    EXPECT_THROW(m_context->service<Unprovided>(), std::logic_error);
}
