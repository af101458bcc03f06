// The audit journal screen: what each column shows, that it follows new rows while open, that
// it reads the authors' names once, and the screen of an organisation without any row.

#include "support/fixtures/accounts_ui_test.h"
#include "support/list_lines.h"

#include "features/audit/domain/audit_action_label.h"
#include "features/audit/presentation/audit_page.h"
#include "core/security/session_notifier.h"
#include "features/auth/data/auth_service.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/dictionary.h"
#include "core/security/audit_logger.h"
#include "core/utils/ids.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>

namespace {

// Drives the audit journal screen against a database filled through the real services and
// AuditLogger, then reads back what the table's model would display. A test writes rows, opens a
// page with showPage, and compares cells; when rows arrive while the page is open, it waits for
// the model to grow first. Each test starts signed in as the administrator, with a journal that
// already holds one row, the initial set-up, so expected counts are that row plus what the test
// adds. The last test stands apart: it checks the label function alone, without fixture or
// database.
class AuditPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    // The interface language is shared by the whole process, and the language test ends its loop
    // in English. Putting French back here, which GoogleTest does even after a failed ASSERT,
    // keeps later tests from reading English labels.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Reads one row through the model's display role, in column order: date, author, action,
    // object. Callers drop the leading cells they can't predict or don't need: mid(1) skips the
    // date, mid(2) the date and the author.
    static QStringList line(const QTableView& table, int row)
    {
        QStringList cells;
        const QAbstractItemModel& model = *table.model();
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        return cells;
    }

    static QStringList headers(const QTableView& table)
    {
        QStringList texts;
        for (int column = 0; column < table.model()->columnCount(); ++column)
            texts << table.model()->headerData(column, Qt::Horizontal).toString();
        return texts;
    }

    // Counts the rows the model holds at this moment. The pointer is dereferenced unchecked, so a
    // test that doubts the table exists asserts that first.
    static int rowCount(const QTableView* table) { return table->model()->rowCount(); }
};

TEST_F(AuditPageTest, ShowsTheRowsNewestFirstWithTheirAuthorAndLabel)
{
    // The refused sign-in is wanted for its trace: it adds a journal row with no author, shown as
    // a dash.
    EXPECT_ANY_THROW(context().service<AuthService>().login(QStringLiteral("admin"), QStringLiteral("mauvais123")));
    AuditLogger(db()).log(session(), QStringLiteral("a_new_code"), QStringLiteral("a_new_kind"));
    const User gone = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    // Copying the session and swapping the user changes the author but keeps the organisation, so
    // the row still belongs to the journal this page shows.
    AppSession paulsSession = session();
    paulsSession.user = gone;
    AuditLogger(db()).log(paulsSession, QStringLiteral("stock_in"), QStringLiteral("stock_movement"));
    // Marks the account deleted with plain SQL, which adds no journal row, and does so before the
    // page opens, so the page has to find the name of an account that is already deleted.
    db().customStatement(QStringLiteral("UPDATE users SET deleted_at = '2024-01-01 00:00:00' WHERE id = ?"), { gone.id });

    AuditPage* page = showPage(new AuditPage(context()));
    QTableView* table = page->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(headers(*table), (QStringList { QStringLiteral("Date"), QStringLiteral("Utilisateur"),
                                              QStringLiteral("Action"), QStringLiteral("Objet") }));
    // Set-up, failed sign-in, unknown code, creation of Paul's account and his stock entry make
    // five. Newest first, the stock entry is row 0 and the set-up row 4.
    ASSERT_EQ(rowCount(table), 5);
    // A deleted account still names its rows; a failed sign-in has no author; the kind of row
    // reads as its table's name; a code without a label shows as it is.
    EXPECT_EQ(line(*table, 0).mid(1), (QStringList { QStringLiteral("Paul Mbarga"), QStringLiteral("Entrée de stock"),
                                                     QStringLiteral("Mouvement de stock") }));
    EXPECT_EQ(line(*table, 1).mid(1), (QStringList { QStringLiteral("Awa Diallo"), QStringLiteral("Création"),
                                                     QStringLiteral("Utilisateur") }));
    EXPECT_EQ(line(*table, 2).mid(1), (QStringList { QStringLiteral("Awa Diallo"), QStringLiteral("a_new_code"),
                                                     QStringLiteral("a_new_kind") }));
    EXPECT_EQ(line(*table, 3).mid(1), (QStringList { QStringLiteral("—"), QStringLiteral("Échec de connexion"),
                                                     QStringLiteral("Utilisateur") }));
    EXPECT_EQ(line(*table, 4).mid(1), (QStringList { QStringLiteral("Awa Diallo"), QStringLiteral("Configuration initiale"),
                                                     QStringLiteral("Entreprise") }));

    const AuditLog setup = *db().auditLogs().selectOne(QStringLiteral("action = 'setup'"));
    // The expected text is computed from the stored time, converted to local time, so the check
    // holds in whatever time zone the test runs.
    EXPECT_EQ(line(*table, 4)[0],
              QLocale(QStringLiteral("fr_FR")).toString(setup.createdAt.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
}

TEST_F(AuditPageTest, FollowsNewRowsAndReadsTheNamesOnlyWhenOpened)
{
    AuditPage* page = showPage(new AuditPage(context()));
    ASSERT_EQ(rowCount(page->table()), 1);

    const User paul = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    AppSession paulsSession = session();
    paulsSession.user = paul;
    AuditLogger(db()).log(paulsSession, QStringLiteral("cash_open"), QStringLiteral("cash_session"));
    // The open page picks up new rows through the event loop, hence the wait. The count goes from
    // 1 to 3 because addUser also writes a row, the creation signed by Awa Diallo, which is then
    // row 1.
    ASSERT_TRUE(waitUntil([&] { return rowCount(page->table()) == 3; }));
    // Paul's account is newer than the screen's list of names.
    EXPECT_EQ(line(*page->table(), 0).mid(1), (QStringList { QStringLiteral("—"), QStringLiteral("Ouverture de caisse"),
                                                             QStringLiteral("Session de caisse") }));
    EXPECT_EQ(line(*page->table(), 1)[1], QStringLiteral("Awa Diallo"));

    // Opened again, the screen knows him.
    page = showPage(new AuditPage(context()));
    EXPECT_EQ(line(*page->table(), 0)[1], QStringLiteral("Paul Mbarga"));
}

TEST_F(AuditPageTest, TheJournalMakesNoWidgetPerLine)
{
    AuditPage* page = showPage(new AuditPage(context()));
    const int before = rowCount(page->table());
    const int widgets = widgetsUnder(page);
    for (int i = 0; i < 300; ++i)
        AuditLogger(db()).log(session(), QStringLiteral("stock_in"), QStringLiteral("stock_movement"));
    // Waits for growth rather than for 300 more rows, so the test doesn't depend on how many lines
    // the page loads at once.
    ASSERT_TRUE(waitUntil([&] { return rowCount(page->table()) > before; }));
    EXPECT_EQ(widgetsUnder(page), widgets);
}

TEST_F(AuditPageTest, AnOrganisationWithoutRowsShowsTheHeadersOnly)
{
    AppSession elsewhere = session();
    // Inserting straight into the table gives the new organisation no set-up row, so its journal
    // is truly empty.
    elsewhere.organization = db().organizations().insertReturning(
        OrganizationsCompanion::insert(newId(), QStringLiteral("Nouvelle"), QStringLiteral("XAF")));
    AuditPage* page = showPage(new AuditPage(context()));
    ASSERT_EQ(rowCount(page->table()), 1);

    // The screen follows the session.
    context().sessionNotifier().setSession(elsewhere);
    QCoreApplication::processEvents();
    // The table is asked for again, not kept from before the session change, since the page may
    // have replaced it.
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(rowCount(page->table()), 0);
    EXPECT_TRUE(page->table()->horizontalHeader()->isVisible());
    EXPECT_EQ(page->failureMessage(), QString());
}

TEST_F(AuditPageTest, ActionsAndObjectsReadInTheInterfaceLanguage)
{
    for (const QString& label : auditEntityLabels(db()))
        EXPECT_TRUE(frenchToEnglish().contains(label)) << label.toStdString();
    AuditLogger(db()).log(session(), QStringLiteral("check_out"), QStringLiteral("hotel_reservation"));
    AuditLogger(db()).log(session(), QStringLiteral("cash_close"), QStringLiteral("cash_session"));
    AuditLogger(db()).log(session(), QStringLiteral("backup"), QStringLiteral("backup"));
    struct Shown {
        AppLanguage language;
        QStringList headers;
        std::vector<QStringList> lines;
    };
    // Lines are listed newest first, the reverse of the logging order above: the backup, logged
    // last, is lines[0], and the check-out is lines[2].
    const std::vector<Shown> cases = {
        { AppLanguage::fr,
          { QStringLiteral("Date"), QStringLiteral("Utilisateur"), QStringLiteral("Action"), QStringLiteral("Objet") },
          { { QStringLiteral("Sauvegarde"), QStringLiteral("Sauvegarde") },
            { QStringLiteral("Clôture de caisse"), QStringLiteral("Session de caisse") },
            { QStringLiteral("Départ du client"), QStringLiteral("Réservation") } } },
        { AppLanguage::en,
          { QStringLiteral("Date"), QStringLiteral("User"), QStringLiteral("Action"), QStringLiteral("Object") },
          { { QStringLiteral("Backup"), QStringLiteral("Backup") },
            { QStringLiteral("Till closed"), QStringLiteral("Till session") },
            { QStringLiteral("Guest checked out"), QStringLiteral("Booking") } } },
    };
    for (const Shown& shown : cases) {
        // The language is set before the page is built, so its headers and labels are produced in
        // that language from the start.
        I18n::setCurrent(shown.language);
        AuditPage* page = showPage(new AuditPage(context()));
        EXPECT_EQ(headers(*page->table()), shown.headers);
        for (int row = 0; row < int(shown.lines.size()); ++row)
            EXPECT_EQ(line(*page->table(), row).mid(2), shown.lines[std::size_t(row)]) << row;
        // Set-up is the oldest row, so it comes last: with three rows logged here the count is 4
        // and its index 3.
        EXPECT_EQ(line(*page->table(), rowCount(page->table()) - 1).mid(2),
                  shown.language == AppLanguage::en
                      ? (QStringList { QStringLiteral("Initial set-up"), QStringLiteral("Company") })
                      : (QStringList { QStringLiteral("Configuration initiale"), QStringLiteral("Entreprise") }));
        // Removes the page before the language changes again, so no page built in one language
        // lives on into the next case.
        delete page;
    }
}

TEST(AuditActionLabelTest, LabelsTheKnownActionsAndKeepsTheOthersCodes)
{
    // The last two pairs are the fallback: an unknown code comes back unchanged, and an empty code
    // gives an empty label.
    const std::pair<const char*, const char*> cases[] = {
        { "setup", "Configuration initiale" },   { "login", "Connexion" },
        { "login_failed", "Échec de connexion" }, { "create", "Création" },
        { "update", "Modification" },            { "activate", "Activation" },
        { "deactivate", "Désactivation" },       { "sale_validated", "Vente validée" },
        { "sale_cancelled", "Vente annulée" },   { "customer_payment", "Règlement client" },
        { "stock_in", "Entrée de stock" },       { "stock_loss", "Perte de stock" },
        { "stock_adjust", "Ajustement de stock" }, { "cash_open", "Ouverture de caisse" },
        { "cash_close", "Clôture de caisse" },   { "cash_in", "Entrée d'espèces" },
        { "cash_out", "Sortie d'espèces" },      { "module_enable", "Module activé" },
        { "module_disable", "Module désactivé" }, { "backup", "Sauvegarde" },
        { "purchase_received", "Achat reçu" },   { "check_in", "Arrivée du client" },
        { "a_new_code", "a_new_code" },          { "", "" },
    };
    // Labels are compared in French, the form that serves as key in the English dictionary. They
    // hold accents, so both sides are decoded as UTF-8.
    for (const auto& [action, label] : cases)
        EXPECT_EQ(auditActionLabel(QString::fromUtf8(action)), QString::fromUtf8(label)) << action;
    // Every label has its English words.
    for (const QString& label : auditActionLabels())
        EXPECT_TRUE(frenchToEnglish().contains(label)) << label.toStdString();
}

} // namespace
