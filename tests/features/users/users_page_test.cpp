// The users screen: its list, creating an account through the form, switching accounts off and
// on, and the controls each right shows.

#include "support/fixtures/accounts_ui_test.h"
#include "support/list_lines.h"

#include "core/security/session_notifier.h"
#include "features/users/presentation/new_user_dialog.h"
#include "features/users/presentation/users_page.h"
#include "shared/widgets/active_switch.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

// A click on the switch of the listed account `userId`, where the list paints it.
void clickSwitch(UsersPage& page, const QString& userId)
{
    // The list paints its switches and has no widget to look up, so the account's position in
    // rows() serves as its line number in the list.
    const std::vector<UserRow>& rows = page.rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const UserRow& row) { return row.user.id == userId; });
    // An account that isn't listed would give an index past the last line. The failed check leaves
    // only this helper: the calling test is marked as failed but goes on.
    ASSERT_NE(found, rows.end());
    clickLinePart(*page.usersList(), int(found - rows.begin()), CardLinePart::control);
}

// Empty when no notice is showing, so comparing it with QString() checks that nothing was said.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Names come in the page's own order, so comparing the result checks the sorting as well as the
// content.
std::vector<QString> listedNames(const UsersPage& page)
{
    std::vector<QString> names;
    for (const UserRow& row : page.rows())
        names.push_back(row.user.fullName);
    return names;
}

// Every test here starts with the administrator signed in. What createThroughForm sees of the form
// is copied into the members at the end, because the form has closed by the time the test body can
// check it.
class UsersPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    // The current language is shared by the whole process and the expected texts are mostly
    // French, so French is put back before the next test runs.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    UsersPage* openPage() { return showPage(new UsersPage(context())); }

    // Presses "Nouvel utilisateur" and fills the form that opens; `create` presses "Créer",
    // otherwise "Annuler". Returns once the account's creation, run off the UI thread, has ended.
    // A refused creation leaves the form open: its error notice and whether the typing stayed are
    // kept in m_refusal and m_typingKept, then the form is cancelled.
    void createThroughForm(UsersPage* page, const QString& fullName, const QString& username, const QString& password,
                           bool create = true)
    {
        // Both are filled by the callback below while the click on the page's button is still
        // being handled. They are captured by reference, so they have to outlive that click, and
        // are copied to the members after it.
        QStringList roleNames;
        QString preselected;
        // Registered before the click that opens the form: the click does not return until the
        // form has closed, so nothing after it could answer the form.
        answerNextDialog([&](QWidget* dialog) {
            auto* form = qobject_cast<NewUserDialog*>(dialog);
            ASSERT_NE(form, nullptr);
            for (int i = 0; i < form->roleField()->count(); ++i)
                roleNames << form->roleField()->itemText(i);
            preselected = form->roleField()->currentText();
            // Read before any typing or clicking, so it shows where the form itself puts the focus
            // when it opens.
            EXPECT_EQ(form->focusWidget(), form->fullNameField());
            QTest::keyClicks(form->fullNameField(), fullName);
            QTest::keyClicks(form->usernameField(), username);
            QTest::keyClicks(form->passwordField()->lineEdit(), password);
            // The buttons are found by object name, not by label, so the lookup does not depend on
            // the language.
            QTest::mouseClick(form->findChild<QPushButton*>(create ? QStringLiteral("createButton")
                                                                     : QStringLiteral("cancelButton")),
                              Qt::LeftButton);
            if (!create)
                return;
            // Creation runs off the UI thread and ends in one of two ways: the form closes on
            // success, or a notice appears over the open form on refusal. Checking without waiting
            // would look at a creation still under way.
            ASSERT_TRUE(waitUntil([form] { return !form->isVisible() || Notices::current() != nullptr; }));
            // A closed form means the account was accepted. Its success notice is left in place
            // for the test to read.
            if (!form->isVisible())
                return;
            // The wait ended with the form still visible, so a notice must have ended it and
            // current() is not null here.
            m_refusal = { noticeText(), Notices::current()->kind() };
            m_typingKept = form->fullNameField()->text() == fullName && form->usernameField()->text() == username
                && form->passwordField()->lineEdit()->text() == password;
            // The notice is cleared only once its text and kind are kept. Rejecting the form then
            // ends the dialog, which lets the click that opened it return.
            clearNotices();
            form->reject();
        });
        // Reset before the click, since the callback writes both during it. Otherwise a second
        // call in the same test could read the refusal of the first.
        m_refusal.reset();
        m_typingKept = false;
        QTest::mouseClick(page->createButton(), Qt::LeftButton);
        m_roleNames = roleNames;
        m_preselected = preselected;
        // The form may close before the page has finished with the creation, so the page's own
        // state is waited for too. A cancelled form skips this.
        if (page->isCreating()) {
            // The button stays disabled until the account exists or is refused.
            EXPECT_FALSE(page->createButton()->isEnabled());
            ASSERT_TRUE(waitUntil([page] { return !page->isCreating(); }));
        }
        // Holds after all three endings: created, refused and cancelled.
        EXPECT_TRUE(page->createButton()->isEnabled());
    }

    QStringList m_roleNames;
    QString m_preselected;
    // Text and kind of the notice that refused the last form. Empty when that form was accepted or
    // cancelled.
    std::optional<std::pair<QString, NoticeKind>> m_refusal;
    bool m_typingKept = false;
};

TEST_F(UsersPageTest, ListsTheShopsAccountsByNameWithTheirRole)
{
    // Paul is added before Béatrice, so the expected order Awa, Béatrice, Paul comes from sorting
    // by name and not from the order of insertion.
    addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"), QStringLiteral("stock_manager"));
    // With no role given, addUser makes a cashier, which the details below show as "Caissier".
    const User off = addUser(QStringLiteral("Béatrice Ngo"), QStringLiteral("bea"));
    context().service<UserService>().setActive(session(), off.id, false);
    // An account of the organisation working in another shop only.
    const QString otherShop = newId();
    db().establishments().insert(EstablishmentsCompanion::insert(otherShop, session().organization.id,
                                                                 QStringLiteral("Boutique Nord"), QStringLiteral("EST02")));
    const User elsewhere = db().users().insertReturning(UsersCompanion::insert(
        newId(), session().organization.id, QStringLiteral("Ailleurs"), QStringLiteral("ailleurs"), QStringLiteral("x")));
    // The link row ties an account to a shop and carries its role there. This one names only the
    // other shop, which is what keeps the account off the first list.
    db().userEstablishments().insert(
        UserEstablishmentsCompanion::insert(newId(), elsewhere.id, otherShop, roleCoded(QStringLiteral("cashier")).id));

    UsersPage* page = openPage();
    EXPECT_EQ(listedNames(*page), (std::vector<QString> { QStringLiteral("Awa Diallo"), QStringLiteral("Béatrice Ngo"),
                                                          QStringLiteral("Paul Mbarga") }));
    QStringList details;
    for (const UserRow& row : page->rows())
        details << page->lineOf(row.user.id).details;
    EXPECT_EQ(details, (QStringList { QStringLiteral("admin  •  Administrateur"), QStringLiteral("bea  •  Caissier"),
                                      QStringLiteral("paul  •  Gestionnaire de stock") }));
    // The deactivated account stays listed, its switch off.
    ASSERT_TRUE(page->switchOf(off.id).has_value());
    // value_or(false) reads the same for a switch that is off and one that is missing, hence the
    // check for presence just before.
    EXPECT_FALSE(page->switchOf(off.id).value_or(false));
    EXPECT_TRUE(page->switchOf(m_adminId).value_or(false));
    EXPECT_FALSE(page->switchOf(elsewhere.id).has_value());

    // Working for the other shop, the screen lists that shop's accounts.
    AppSession north = session();
    // Only the shop changes: user, organisation and rights stay the administrator's. The same page
    // object is then read again, as it follows the notifier.
    north.establishment = *db().establishments().findById(otherShop);
    context().sessionNotifier().setSession(north);
    EXPECT_EQ(listedNames(*page), (std::vector<QString> { QStringLiteral("Ailleurs") }));
    EXPECT_TRUE(page->switchOf(elsewhere.id).has_value());
}

// Calls the function on a row built by hand, with no page or database. Parts that have no value
// behave differently: a missing role becomes a dash, while a missing sign-in is left out
// altogether.
TEST(UserDetailsLineTest, AddsTheLastSignInAndADashForAMissingRole)
{
    UserRow row;
    row.user.username = QStringLiteral("paul");
    EXPECT_EQ(userDetailsLine(row), QStringLiteral("paul  •  —"));

    row.role = Role {};
    row.role->name = QStringLiteral("Caissier");
    row.user.lastLoginAt = QDateTime(QDate(2024, 3, 5), QTime(10, 15));
    EXPECT_EQ(userDetailsLine(row), QStringLiteral("paul  •  Caissier  •  dernière connexion 05/03/2024 10:15"));
    // Only the label is translated. The role's name is data and stays "Caissier", and the date
    // keeps its day-first form.
    I18n::setCurrent(AppLanguage::en);
    EXPECT_EQ(userDetailsLine(row), QStringLiteral("paul  •  Caissier  •  last sign-in 05/03/2024 10:15"));
    // This test has no fixture to put the language back, so it does so itself.
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(UsersPageTest, CreatesACashierThroughTheForm)
{
    UsersPage* page = openPage();
    // The stray spaces and the capitals are deliberate: " Paul.M " must be stored as "paul.m" and
    // the full name without its outer spaces. The lookup by username below finds the row only if
    // that was done.
    createThroughForm(page, QStringLiteral("  Paul Mbarga "), QStringLiteral(" Paul.M "), QStringLiteral("caisse2024"));

    // The seven system roles, the cashier's preselected.
    EXPECT_EQ(m_roleNames.size(), 7);
    EXPECT_EQ(m_preselected, QStringLiteral("Caissier"));
    EXPECT_EQ(noticeText(), QStringLiteral("Utilisateur créé."));
    const std::optional<User> created = db().users().selectOne(QStringLiteral("username = 'paul.m'"));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->fullName, QStringLiteral("Paul Mbarga"));
    EXPECT_TRUE(created->isActive);
    // The role and the shop are stored on the link, not on the user, so a user row alone would not
    // prove the creation complete.
    const std::optional<UserEstablishment> link = db().userEstablishments().selectOne(QStringLiteral("user_id = ?"), { created->id });
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->roleId, roleCoded(QStringLiteral("cashier")).id);
    EXPECT_EQ(link->establishmentId, session().establishment.id);

    // The list follows the database.
    EXPECT_TRUE(waitUntil([&] { return page->rows().size() == 2; }));
    EXPECT_EQ(listedNames(*page), (std::vector<QString> { QStringLiteral("Awa Diallo"), QStringLiteral("Paul Mbarga") }));
}

TEST_F(UsersPageTest, ARefusedOrCancelledFormWritesNothing)
{
    UsersPage* page = openPage();
    // Counted once the page is open, so that rows written while preparing the test don't weigh in
    // the comparison at the end.
    const int users = count(QStringLiteral("users"));
    const int audit = count(QStringLiteral("audit_logs"));

    struct Case {
        const char* fullName;
        const char* username;
        const char* password;
        const char* message;
    };
    // The first case has two faults, an empty name and a username of 2 characters, and shows that
    // the name is reported first. "caisse" has 6 characters where 8 are needed. " ADMIN " becomes
    // "admin" once trimmed and lowercased, which the signed-in administrator already uses.
    const Case cases[] = {
        { "", "ab", "caisse2024", "Le nom est obligatoire." },
        { "Paul", "ab", "caisse2024", "Identifiant invalide (3 à 40 caractères : lettres, chiffres, . _ -)." },
        { "Paul", "paul", "caisse", "Le mot de passe doit contenir au moins 8 caractères." },
        { "Paul", " ADMIN ", "caisse2024", "Cet identifiant est déjà utilisé." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        createThroughForm(page, QString::fromUtf8(c.fullName), QString::fromUtf8(c.username),
                          QString::fromUtf8(c.password));
        // Shown over the form, which stays open with what was typed.
        EXPECT_EQ(m_refusal, std::make_pair(QString::fromUtf8(c.message), NoticeKind::error));
        EXPECT_TRUE(m_typingKept);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        clearNotices();
    }
    // The same input would be accepted if created, so cancelling is the only reason why nothing is
    // written.
    createThroughForm(page, QStringLiteral("Paul"), QStringLiteral("paul"), QStringLiteral("caisse2024"), false);
    EXPECT_EQ(noticeText(), QString());

    EXPECT_EQ(count(QStringLiteral("users")), users);
    EXPECT_EQ(count(QStringLiteral("audit_logs")), audit);
}

TEST_F(UsersPageTest, SwitchesAnotherAccountOffAndOnButNeverOnesOwn)
{
    const User paul = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    UsersPage* page = openPage();
    const int audit = count(QStringLiteral("audit_logs"));

    // The account is already changed in the database when the click returns, but the list catches
    // up later. That is why the row is checked at once and the switch is waited for.
    clickSwitch(*page, paul.id);
    EXPECT_FALSE(db().users().findById(paul.id)->isActive);
    EXPECT_EQ(noticeText(), QString());
    // Compares an optional with false: a missing switch is not equal to false, so an account that
    // dropped off the list would not pass.
    ASSERT_TRUE(waitUntil([&] { return page->switchOf(paul.id) == false; }));

    clickSwitch(*page, paul.id);
    EXPECT_TRUE(db().users().findById(paul.id)->isActive);
    ASSERT_TRUE(waitUntil([&] { return page->switchOf(paul.id) == true; }));
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("entity_id = ? AND action = 'deactivate'"), { paul.id }), 1);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("entity_id = ? AND action = 'activate'"), { paul.id }), 1);

    // One's own switch: refused, nothing written, the switch stays on.
    clickSwitch(*page, m_adminId);
    EXPECT_EQ(noticeText(), QStringLiteral("Vous ne pouvez pas désactiver votre propre compte."));
    EXPECT_TRUE(db().users().findById(m_adminId)->isActive);
    EXPECT_TRUE(page->switchOf(m_adminId).value_or(false));
    // Two more entries than at the start, one for each switch of Paul's account. The refused click
    // adds none.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), audit + 2);
}

TEST_F(UsersPageTest, TheListMakesNoWidgetPerLine)
{
    UsersPage* page = openPage();
    const std::size_t before = page->rows().size();
    // Counted with the short list, as the figure the long list has to match.
    const int widgets = widgetsUnder(page);
    const QString cashier = roleCoded(QStringLiteral("cashier")).id;
    // One transaction commits the 600 inserts together, a user and a link for each of the 300
    // accounts.
    db().transaction([&] {
        for (int i = 0; i < 300; ++i) {
            const QString name = QStringLiteral("Caissier %1").arg(i, 3, 10, QLatin1Char('0'));
            const User user = db().users().insertReturning(UsersCompanion::insert(
                newId(), session().organization.id, name, QStringLiteral("caisse%1").arg(i), QStringLiteral("x")));
            db().userEstablishments().insert(
                UserEstablishmentsCompanion::insert(newId(), user.id, session().establishment.id, cashier));
        }
    });
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == before + 300; }));
    EXPECT_EQ(widgetsUnder(page), widgets);
}

TEST_F(UsersPageTest, ShowsOnlyTheControlsTheSessionsRightsAllow)
{
    const User paul = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    UsersPage* page = openPage();
    EXPECT_NE(page->createButton(), nullptr);
    EXPECT_TRUE(page->switchOf(paul.id).has_value());

    // The screen is built again for each new session.
    narrowSessionTo({ QStringLiteral("users.view") });
    // The button is asked for again after each change of rights, since a rebuilt screen does not
    // keep the earlier one.
    EXPECT_EQ(page->createButton(), nullptr);
    EXPECT_FALSE(page->switchOf(paul.id).has_value());
    // The right to view is enough to list both accounts, the administrator's and Paul's.
    EXPECT_EQ(page->rows().size(), 2u);

    // Creating and updating are separate rights: this one brings back the button without the
    // switches, and the next does the reverse.
    narrowSessionTo({ QStringLiteral("users.view"), QStringLiteral("users.create") });
    EXPECT_NE(page->createButton(), nullptr);
    EXPECT_FALSE(page->switchOf(paul.id).has_value());

    narrowSessionTo({ QStringLiteral("users.view"), QStringLiteral("users.update") });
    EXPECT_EQ(page->createButton(), nullptr);
    EXPECT_TRUE(page->switchOf(paul.id).has_value());
}

TEST_F(UsersPageTest, SaysSoWhenTheOrganisationHasNoRole)
{
    // The roles are only marked as deleted and their rows remain, so the page has to leave out
    // marked rows to find that none is left.
    db().customStatement(QStringLiteral("UPDATE roles SET deleted_at = '2024-01-01 00:00:00'"));
    UsersPage* page = openPage();
    // Should a form open all the same, it is turned down, so the test ends either way.
    int formsOpened = 0;
    QTimer refuser;
    // An open modal form would hold the click below in its own event loop. The timer still fires
    // inside that loop, so it can reject the form and let the click return.
    QObject::connect(&refuser, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++formsOpened;
            dialog->reject();
        }
    });
    refuser.start(20);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    refuser.stop();

    EXPECT_EQ(formsOpened, 0);
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun profil n'est défini pour cette organisation."));
}

} // namespace
