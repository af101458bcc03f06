// The synchronisation screen offscreen against the stand-in account server: linking through the
// form, the connected card and its disconnection, what a session without "settings.update" sees,
// the two arrangements, the card's lines and message box, and the two activity tabs.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_account_server.h"

#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/conflict_dialog.h"
#include "features/sync/presentation/conflict_words.h"
#include "features/sync/presentation/sync_activity_card.h"
#include "features/sync/presentation/sync_connect_form.h"
#include "features/sync/presentation/sync_connected_card.h"
#include "features/sync/presentation/sync_page.h"
#include "features/sync/presentation/sync_texts.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/sync_applier.h"
#include "core/synchronization/sync_service.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "features/cash/data/cash_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/sales/data/sales_service.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using namespace std::chrono_literals;

// The server registers these same two values in SetUp and the tests type them into the form, so a
// link with both of them succeeds. The card's account label is compared with this constant too,
// which is why no test spells the address again.
const QString accountEmail = QStringLiteral("awa@boutique-awa.cm");
const QString accountPassword = QStringLiteral("Compte-en-ligne-42");

// Gives an empty string when no notice is up, so a test that compares texts fails with a readable
// difference instead of following a null pointer. Call clearNotices before the action under test,
// otherwise an earlier notice can satisfy the check.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Looks the button up by its visible text, so the caller passes the label already translated into
// the current language. The first match is clicked and the loop left at once: the click may close
// the dialog, and the remaining pointers of the list should not be read after that.
void press(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    // ADD_FAILURE records the failure without leaving the caller. The helper runs inside a dialog
    // callback, where a fatal assertion would end only the function it stands in and not the test.
    ADD_FAILURE() << "no button " << text.toStdString();
}

} // namespace

// Each test starts with an administrator signed in and a server that knows one account, but with
// the computer not yet linked. A test then links either through the form, to check the form
// itself, or through linkToAccount when the link is just a starting point.
class SyncPageTest : public AccountsUiTest
{
protected:
    // The base set-up runs before anything else here, since signing in works on what it prepares.
    // Tests that need a weaker session narrow this administrator's rights afterwards instead of
    // signing in as someone else.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_server = std::make_unique<LoopbackAccountServer>();
        m_server->addAccount(accountEmail, accountPassword, QStringLiteral("Boutique Awa SARL"));
    }

    // The service comes from the same context the pages are built on, so a reload made here also
    // changes a page that is already open. The lock notice test relies on this to see the form
    // give way to the card.
    SyncController& controller() { return context().service<SyncController>(); }

    // Builds a new page on each call. Widgets fetched from an earlier page belong to that page, so
    // fetch the form, the card and the activity card again after every call.
    SyncPage* openPage() { return showPage(new SyncPage(context())); }

    // Links without the form, so it works for a session that may not use it and posts none of the
    // form's notices. The service is called directly, so the controller has to reread the
    // configuration: reload must follow connect, or open pages keep showing the unlinked state.
    void linkToAccount()
    {
        context().service<SyncService>().connect(accountEmail, accountPassword, m_server->origin());
        controller().reload();
    }

    // A controller with no state yet counts as not idle, so this waits for the state to be loaded
    // as well as for a run to end. It is also true before a run has begun: after an action that
    // starts one later, first wait for a sign that it took place. It returns false after 60
    // seconds, hence the ASSERT_TRUE around the calls.
    bool waitIdle()
    {
        return waitUntil([&] { return controller().state() && !controller().state()->running; }, 60s);
    }

    // Every row gets the entity id 'e' and an empty payload, so nothing in it can name the record
    // and the tab falls back on the table's label and that id. Tests that need a real record
    // update entity_id, and the payload if needed, right after the call.
    void addQueueRow(const QString& id, const QString& entity, const QString& operation, const QString& status,
                     const QString& error, const QString& at)
    {
        // An empty error is stored as NULL, so the row reads as having no error instead of an
        // error with no text. The bound values follow the order of the question marks: id, entity,
        // operation, status, error, time.
        db().customStatement(QStringLiteral("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, "
                                            "payload, status, last_error, created_at) VALUES (?, 'd', ?, 'e', ?, '{}', ?, ?, ?)"),
                             { id, entity, operation, status, error.isEmpty() ? QVariant() : QVariant(error), at });
    }

    // Leaves resolution_status to the column's default, with which the conflicts tab counts the
    // row as open. The entity type is stored as given, without a check, which lets a test use a
    // type that has no table.
    void addConflict(const QString& id, const QString& entity, const QString& entityId, const QString& at)
    {
        db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, "
                                            "remote_payload, created_at) VALUES (?, ?, ?, '{}', '{}', ?)"),
                             { id, entity, entityId, at });
    }

    // Lives as long as the fixture object, thus through the whole test body, so a run still going
    // in the background finds its server. Its origin and port are asked for at run time and should
    // not be written into a test.
    std::unique_ptr<LoopbackAccountServer> m_server;
};

// Goes the whole way round on one page object: form, card, then form again. The page swaps its
// content itself, so connectForm and connectedCard are asked again after each step and the one not
// shown is null.
TEST_F(SyncPageTest, TheFormLinksTheComputerRunsOnceAndTheConfirmedDisconnectionBringsTheFormBack)
{
    SyncPage* page = openPage();
    SyncConnectForm* form = page->connectForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(page->connectedCard());
    EXPECT_FALSE(form->serverField()->isVisible());
    QTest::mouseClick(form->otherServerButton(), Qt::LeftButton);
    EXPECT_TRUE(form->serverField()->isVisible());
    // The button that reveals the address field hides itself, so the click works in one direction.
    // A test that needs the address field has to click it once on every new page.
    EXPECT_FALSE(form->otherServerButton()->isVisible());

    form->emailField()->setText(accountEmail);
    form->passwordField()->setText(accountPassword);
    form->serverField()->setText(m_server->origin());
    QTest::mouseClick(form->connectButton(), Qt::LeftButton);

    // No wait is needed here: the link is complete when the click returns. The form pointer taken
    // above no longer stands for what the page shows from this line on.
    ASSERT_TRUE(page->connectedCard());
    EXPECT_EQ(noticeText(), ::tr(QStringLiteral("Poste connecté. Première synchronisation en cours…")));
    // Both waits are needed, in this order. Just after the link the controller may not be running
    // yet and waitIdle would pass at once; a last result proves that the first run took place, and
    // waitIdle then proves that it ended.
    ASSERT_TRUE(waitUntil([&] { return controller().state()->lastResult.has_value(); }, 60s));
    ASSERT_TRUE(waitIdle());
    SyncConnectedCard* card = page->connectedCard();
    EXPECT_EQ(card->companyLabel()->text(), QStringLiteral("Boutique Awa SARL"));
    EXPECT_EQ(card->emailLabel()->text(), accountEmail);
    // The card shows the host alone. The origin given to the form also held a scheme and the
    // server's port, and neither may appear here.
    EXPECT_EQ(card->serverValue()->text(), QStringLiteral("127.0.0.1"));
    // The time of the run differs from one execution to the next, so the test checks only that the
    // text for "no run yet" is gone.
    EXPECT_NE(card->lastRunValue()->text(), QStringLiteral("jamais"));
    EXPECT_EQ(card->pendingValue()->text(), QStringLiteral("0 opération"));
    EXPECT_EQ(card->messageKind(), QStringLiteral("info"));
    EXPECT_EQ(card->messageText()->text(), *controller().state()->message);
    EXPECT_TRUE(card->syncButton()->isEnabled());

    // The answer has to be prepared before the click, because the click opens a confirmation that
    // must be closed before the test goes on. The lines after it can then check the result
    // directly.
    answerNextDialog([](QWidget* dialog) { press(dialog, ::tr(QStringLiteral("Déconnecter"))); });
    QTest::mouseClick(card->disconnectButton(), Qt::LeftButton);
    EXPECT_TRUE(page->connectForm());
    EXPECT_FALSE(page->connectedCard());
    EXPECT_FALSE(context().service<SyncService>().config().connected());
    EXPECT_EQ(noticeText(), ::tr(QStringLiteral("Poste déconnecté du compte.")));
}

TEST_F(SyncPageTest, ARefusedLinkKeepsEveryTypedValueAndSendsNothing)
{
    // The name only labels the trace of a failure. The two other fields are what gets typed, and
    // are compared with the fields again after the refusal.
    struct Case {
        const char* name;
        QString password;
        QString address;
    };
    // Each case has one thing wrong. The first reaches the right server with a wrong password; the
    // second has the right password and an address from a range reserved for documentation, over
    // plain http, so the address alone explains the refusal.
    const std::vector<Case> cases = {
        { "wrong password", QStringLiteral("mauvais"), m_server->origin() },
        { "plain http to another computer", accountPassword, QStringLiteral("http://192.0.2.10:8080") },
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        // A new page for each case, so that neither the typed values nor the already opened server
        // field of the first case can make the second one pass.
        SyncPage* page = openPage();
        SyncConnectForm* form = page->connectForm();
        QTest::mouseClick(form->otherServerButton(), Qt::LeftButton);
        form->emailField()->setText(accountEmail);
        form->passwordField()->setText(tried.password);
        form->serverField()->setText(tried.address);
        // Cleared after the typing and just before the click, so the notice read below comes from
        // this attempt. Without it the error of the first case would still satisfy the second.
        clearNotices();
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        // The same pointer is expected, not merely some form: a form rebuilt after the refusal
        // would have lost what was typed.
        EXPECT_EQ(page->connectForm(), form);
        EXPECT_FALSE(noticeText().isEmpty());
        // With no notice up the comparison falls back on success, which differs from error, so the
        // line fails cleanly instead of reading through a null pointer.
        EXPECT_EQ(Notices::current() ? Notices::current()->kind() : NoticeKind::success, NoticeKind::error);
        EXPECT_EQ(form->emailField()->text(), accountEmail);
        EXPECT_EQ(form->passwordField()->text(), tried.password);
        EXPECT_EQ(form->serverField()->text(), tried.address);
        // After a refusal the form must be ready for another try at once: no longer busy, with its
        // button enabled.
        EXPECT_FALSE(form->isBusy());
        EXPECT_TRUE(form->connectButton()->isEnabled());
        EXPECT_FALSE(context().service<SyncService>().config().connected());
    }
}

// The rights shape the widgets when they are built: what the session may not do is absent, not
// greyed out. The accessors therefore return null, and a caller that does not know the rights has
// to test them first.
TEST_F(SyncPageTest, WithoutTheRightToChangeSettingsTheLockNoticeShowsAndNoDisconnection)
{
    // Must come before openPage, so that the form is built for the narrowed session. The right to
    // view is all that is left of the administrator's rights.
    narrowSessionTo({ QStringLiteral("sync.view") });
    SyncPage* page = openPage();
    ASSERT_TRUE(page->connectForm());
    ASSERT_TRUE(page->connectForm()->lockNotice());
    EXPECT_EQ(page->connectForm()->lockNotice()->text(), QStringLiteral("Seul un administrateur peut connecter ce poste au compte."));
    EXPECT_FALSE(page->connectForm()->emailField());
    EXPECT_FALSE(page->connectForm()->connectButton());

    // The form offers this session no field to fill, so the link is made behind it through the
    // service. The page already open follows the controller's reload and swaps the form for the
    // card.
    linkToAccount();
    ASSERT_TRUE(page->connectedCard());
    EXPECT_FALSE(page->connectedCard()->disconnectButton());
    // The right to view is enough to start a run; breaking the link is what needs more.
    EXPECT_TRUE(page->connectedCard()->syncButton()->isEnabled());
}

// The limit itself belongs to the stacked arrangement: 980 gives one column and 981 gives two. The
// width that counts is the body's, not the window's.
TEST_F(SyncPageTest, TheCardsStandSideBySideOnlyAbove980Pixels)
{
    SyncPage* page = openPage();
    // The layout has to be applied before any width is read, otherwise the margin would be
    // measured on sizes that are not final.
    QCoreApplication::processEvents();
    // What the window adds around the body, used to turn a wanted body width into a window width.
    // With a window of 1300 and a body of 1040 the margin is 260, so a body of 981 needs a window
    // of 1241.
    const int margin = m_window->width() - page->body()->width();
    for (const auto& [width, side] : std::vector<std::pair<int, bool>> { { 980, false }, { 981, true }, { 1400, true } }) {
        m_window->resize(width + margin, 800);
        QCoreApplication::processEvents();
        // A fatal check, because the arrangement says nothing about the limit if the body did not
        // get the exact width asked for.
        ASSERT_EQ(page->body()->width(), width);
        EXPECT_EQ(page->isSideBySide(), side) << width;
    }
}

// The card is built alone, with no page around it, and fed states made by hand. showState can thus
// be checked for combinations that a real run would hardly produce on demand.
TEST_F(SyncPageTest, TheCardReadsTheWaitingCountAndShowsTheLastErrorBeforeAnyMessage)
{
    SyncConnectedCard card(controller(), true);
    // One state is changed step by step and shown again, so each step inherits the earlier ones.
    // The company name and the last run are left unset, which is what the fallback texts checked
    // below depend on.
    SyncState state;
    state.config.serverUrl = QStringLiteral("https://compte.exemple.cm/api");
    state.config.token = QStringLiteral("t");
    // French uses the singular for zero as well as for one, so the plural starts at 2. These three
    // values cover both sides of that change.
    for (const auto& [pending, text] : std::vector<std::pair<int, QString>> {
             { 0, QStringLiteral("0 opération") }, { 1, QStringLiteral("1 opération") }, { 2, QStringLiteral("2 opérations") } }) {
        state.pending = pending;
        card.showState(state);
        EXPECT_EQ(card.pendingValue()->text(), text);
    }
    EXPECT_EQ(card.companyLabel()->text(), ::tr(QStringLiteral("Compte OStrel")));
    EXPECT_EQ(card.serverValue()->text(), QStringLiteral("compte.exemple.cm"));
    EXPECT_EQ(card.lastRunValue()->text(), QStringLiteral("jamais"));
    // An empty kind stands for no message at all. It is checked before a message is set, as the
    // state keeps its message from the next step on.
    EXPECT_TRUE(card.messageKind().isEmpty());

    state.message = QStringLiteral("1 envoyée(s), 0 reçue(s)");
    card.showState(state);
    EXPECT_EQ(card.messageKind(), QStringLiteral("info"));
    // The message set above is still there, so this step proves the precedence: with both present,
    // the error is shown and the message is hidden.
    state.config.lastError = QStringLiteral("Serveur injoignable");
    card.showState(state);
    EXPECT_EQ(card.messageKind(), QStringLiteral("error"));
    EXPECT_EQ(card.messageText()->text(), QStringLiteral("Serveur injoignable"));

    // The error is still set while the run is on. The button follows the running flag alone: it
    // changes its text and refuses a second start.
    state.running = true;
    card.showState(state);
    EXPECT_EQ(card.syncButton()->text(), ::tr(QStringLiteral("Synchronisation…")));
    EXPECT_FALSE(card.syncButton()->isEnabled());
}

TEST_F(SyncPageTest, TheQueueTabShowsEachStatusOperationAndErrorNewestFirst)
{
    // The set-up's own changes wait in the queue too: the tab shows only the newest 300 of them.
    {
        // The card stands in its own block so that it is gone before the queue is emptied below.
        // More than 300 stored rows against exactly 300 shown ones proves that the limit works and
        // was really reached.
        SyncActivityCard whole(db(), {});
        EXPECT_GT(count(QStringLiteral("sync_queue")), 300);
        EXPECT_EQ(whole.queueRows().size(), 300u);
    }
    // Removes what the set-up queued, so the positions and counts below depend on the rows of this
    // test alone.
    db().customStatement(QStringLiteral("DELETE FROM sync_queue"));
    addQueueRow(QStringLiteral("q1"), QStringLiteral("sale_item"), QStringLiteral("create"), QStringLiteral("synced"), {},
                QStringLiteral("2026-03-01 08:00:00"));
    addQueueRow(QStringLiteral("q2"), QStringLiteral("product"), QStringLiteral("update"), QStringLiteral("failed"),
                QStringLiteral("Refusé"), QStringLiteral("2026-03-01 09:00:00"));
    addQueueRow(QStringLiteral("q3"), QStringLiteral("customer"), QStringLiteral("delete"), QStringLiteral("conflict"), {},
                QStringLiteral("2026-03-01 10:00:00"));
    // The stored words "purge" and "processing" have no wording of their own on the screen: the
    // first reads as a deletion and the second as waiting, as the first expected line shows.
    addQueueRow(QStringLiteral("q4"), QStringLiteral("product"), QStringLiteral("purge"), QStringLiteral("processing"), {},
                QStringLiteral("2026-03-01 11:00:00"));
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    EXPECT_EQ(activity->tabs()->currentIndex(), 0);
    EXPECT_EQ(activity->tabs()->tabText(0), QStringLiteral("File d'envoi"));

    // The title is the final text, while the chip is a source text that goes through tr when it is
    // compared. The error flag says whether the details must end with the stored error.
    struct Expected {
        QString title;
        QString chip;
        AppIconKind icon;
        bool error;
    };
    // Listed as the tab shows them, newest first, hence the reverse of the insertion: position 0
    // is q4 of 11:00 and position 3 is q1 of 08:00.
    const std::vector<Expected> expected = {
        // Rows this computer does not hold, whose changes carry no name: their table and id.
        { QStringLiteral("Produit e — suppression"), QStringLiteral("en attente"), AppIconKind::close, false },
        { QStringLiteral("Client e — suppression"), QStringLiteral("conflit"), AppIconKind::close, false },
        { QStringLiteral("Produit e — modification"), QStringLiteral("échec"), AppIconKind::priceChange, true },
        { QStringLiteral("Ligne de vente e — ") + ::tr(QStringLiteral("création")), QStringLiteral("envoyée"), AppIconKind::add,
          false },
    };
    // Fatal, because the loop below reads the rows by position up to the expected count.
    ASSERT_EQ(activity->queueRows().size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const CardLine line = activity->queueLineOf(int(row));
        EXPECT_EQ(line.title, expected[row].title);
        ASSERT_EQ(line.chips.size(), 1u);
        EXPECT_EQ(line.chips[0].text, ::tr(expected[row].chip));
        EXPECT_EQ(line.avatarIcon, expected[row].icon);
        // Compares the presence of the ending with the flag, so it works both ways: the failed row
        // must end with its error, and the three others must not.
        EXPECT_EQ(line.details.endsWith(QStringLiteral("  •  Refusé")), expected[row].error) << line.details.toStdString();
    }
    // A new change enters the tab with no action of the screen.
    addQueueRow(QStringLiteral("q5"), QStringLiteral("product"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-02 08:00:00"));
    // The tab learns of the new row through the event loop, so the fifth row is waited for and not
    // expected at once.
    ASSERT_TRUE(waitUntil([&] { return activity->queueRows().size() == 5; }));
    EXPECT_EQ(activity->queueRows().front().id, QStringLiteral("q5"));
    // The waiting count follows the queue too: q2 "failed", q4 "processing" and q5.
    EXPECT_EQ(controller().state()->pending, 3);
}

// Marking a conflict as seen is a change to the conflict row alone. The test therefore counts the
// queue and the products before and after, besides reading what was written into the conflict.
TEST_F(SyncPageTest, TheConflictsTabCountsTheOpenOnesAndVuClosesOneLeavingRowAndQueueAlone)
{
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    // With no open conflict the tab has its bare name, without a zero in brackets, and the list
    // shows its empty state.
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits")));
    EXPECT_TRUE(activity->conflictList()->showsEmptyState());

    addConflict(QStringLiteral("c1"), QStringLiteral("product"), QStringLiteral("abcdef0123456789"),
                QStringLiteral("2026-03-01 08:00:00"));
    addConflict(QStringLiteral("c2"), QStringLiteral("sale_item"), QStringLiteral("x12"), QStringLiteral("2026-03-01 09:00:00"));
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 2; }));
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits ({a})"), { { QStringLiteral("a"), QStringLiteral("2") } }));
    // Newest first here too: c2 of 09:00 is at position 0 and c1 of 08:00 at position 1.
    EXPECT_EQ(activity->conflictLineOf(0).title, QStringLiteral("Ligne de vente x12"));
    // A record that cannot be named is shown by the first eight characters of its id:
    // abcdef0123456789 becomes abcdef01. A shorter id such as x12 in the line above is shown
    // whole.
    EXPECT_EQ(activity->conflictLineOf(1).title, QStringLiteral("Produit abcdef01"));
    EXPECT_EQ(activity->conflictLineOf(0).link, ::tr(QStringLiteral("Vu")));

    // Both counts are taken just before the action, so they include whatever the set-up left and
    // need no fixed figure.
    const int queued = count(QStringLiteral("sync_queue"));
    const int products = count(QStringLiteral("products"));
    // Takes a position in the current list, not a conflict id. Position 1 is c1 here, and any new
    // or closed conflict shifts the positions, so look the row up again after each change.
    activity->markSeen(1);
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 1; }));
    EXPECT_EQ(activity->conflicts().front().id, QStringLiteral("c2"));
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits ({a})"), { { QStringLiteral("a"), QStringLiteral("1") } }));
    const SqlRows closed = db().customSelect(
        QStringLiteral("SELECT resolution_status, resolved_by, resolved_at FROM sync_conflicts WHERE id = 'c1'"));
    ASSERT_EQ(closed.size(), 1u);
    // Seen means that the version received from the other side stands, so the closing is recorded
    // as settled in favour of the remote one, together with who did it and when.
    EXPECT_EQ(closed[0].value(QStringLiteral("resolution_status")).toString(), QStringLiteral("resolved_remote"));
    EXPECT_EQ(closed[0].value(QStringLiteral("resolved_by")).toString(), m_adminId);
    EXPECT_FALSE(closed[0].value(QStringLiteral("resolved_at")).isNull());
    EXPECT_EQ(count(QStringLiteral("sync_queue")), queued);
    EXPECT_EQ(count(QStringLiteral("products")), products);
}

// Adds to the page fixture a product whose two versions disagree, and a way to read a conflict
// back. The dialog takes a conflict row as a value, so it can be opened without going through the
// list.
class ConflictDialogTest : public SyncPageTest
{
protected:
    // A product stored with the other computer's version and the conflict of this computer's.
    QString productInConflict()
    {
        // The product's and the conflict's ids are fixed so that tests can refer to them. Calling
        // this twice in one test would insert the same ids again.
        const QString id = QStringLiteral("prod-0001-conflict");
        // The row already holds the remote side's name and price. Keeping everything remote would
        // thus leave those values as they are, while keeping a local value has to change the row.
        db().customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, version, sync_status) "
                                            "VALUES (?, ?, 'Riz serveur', 200, 4, 'synced')"),
                             { id, session().establishment.id });
        // The two versions differ in name and price only; id, shop and active flag are equal on
        // both sides. That is why the dialog is expected to show exactly two differences. The keys
        // are written as the payload has them, salePrice, while the dialog speaks of the column,
        // sale_price.
        const auto payload = [&](const char* name, int price) {
            return QString::fromStdString(nlohmann::ordered_json {
                { "id", id.toStdString() }, { "establishmentId", session().establishment.id.toStdString() },
                { "name", name }, { "salePrice", price }, { "isActive", true } }.dump());
        };
        db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                            "VALUES ('c-product', 'product', ?, ?, ?)"),
                             { id, payload("Riz local", 150), payload("Riz serveur", 200) });
        return id;
    }

    // Reads the table again on every call, so it shows the status written by a dialog or by
    // markSeen. The id must exist, since the first row of the result is taken without a test.
    SyncConflict conflictRow(const QString& id)
    {
        return SyncConflict::fromRow(db().customSelect(QStringLiteral("SELECT * FROM sync_conflicts WHERE id = ?"), { id }).at(0));
    }
};

// Follows one merged decision from the radio buttons to the product row, the conflict's status and
// the queue. The page stays open behind the dialog to show that its two tabs follow without being
// told.
TEST_F(ConflictDialogTest, AMergedChoiceIsAppliedQueuedFirstAndLeavesTheConflictsTab)
{
    const QString productId = productInConflict();
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 1; }));

    ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-product")), m_window.get());
    EXPECT_GE(dialog.width(), ConflictDialog::minimumWidthPx);
    ASSERT_EQ(dialog.diffs().size(), 2u);
    // keepLocal lists the columns for which this computer's value wins. It is empty at first, so
    // applying the dialog untouched would keep the remote version throughout.
    EXPECT_TRUE(dialog.keepLocal().isEmpty());
    // The pair holds the local choice first and the remote one second. Columns are asked for by
    // their name in the table, not by the label on the screen.
    auto [localName, remoteName] = dialog.choicesOf(QStringLiteral("name"));
    ASSERT_TRUE(localName && remoteName);
    EXPECT_TRUE(remoteName->isChecked());
    // Goes to all local and back to all remote, so that both shortcuts are checked and the single
    // choice below starts from a known position.
    dialog.keepAllLocal();
    EXPECT_EQ(dialog.keepLocal().size(), 2);
    dialog.keepAllRemote();
    EXPECT_TRUE(dialog.keepLocal().isEmpty());
    // One column local and the other remote makes the decision a merged one: the local name goes
    // with the remote price of 200.
    QTest::mouseClick(localName, Qt::LeftButton);
    EXPECT_EQ(dialog.keepLocal(), QSet<QString> { QStringLiteral("name") });
    EXPECT_TRUE(localName->isChecked());

    // Shown without exec, so the test keeps control: the click on the button runs the whole
    // decision, and the result can be read on the next line.
    dialog.show();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db().customSelect(QStringLiteral("SELECT name, sale_price FROM products WHERE id = ?"), { productId })
                  .at(0).value(QStringLiteral("name")).toString(),
              QStringLiteral("Riz local"));
    // The status records how the conflict was settled. A mix of both sides has its own value,
    // different from the one that "Vu" writes.
    EXPECT_EQ(conflictRow(QStringLiteral("c-product")).resolutionStatus, QStringLiteral("resolved_merged"));
    // The write reaches the two tabs through the event loop, hence the wait. The queue also holds
    // the changes of the set-up, so it is the front row, checked below, that proves the new change
    // was queued and is the newest.
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().empty() && !activity->queueRows().empty(); }));
    EXPECT_EQ(activity->queueRows().front().entityId, productId);
    EXPECT_EQ(activity->queueRows().front().operation, QStringLiteral("update"));
    EXPECT_EQ(activity->queueRows().front().status, QStringLiteral("pending"));
}

// The dialog still opens for a type it cannot resolve, and says so. The shortcuts for all local
// and all remote are absent, while the apply button is there but disabled.
TEST_F(ConflictDialogTest, AnEntityTypeWithoutATableShowsTheRefusalAndCannotBeApplied)
{
    addConflict(QStringLiteral("c-odd"), QStringLiteral("no_such_thing"), QStringLiteral("x1"), QStringLiteral("2026-03-01 08:00:00"));
    ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-odd")), m_window.get());
    ASSERT_TRUE(dialog.error());
    EXPECT_EQ(dialog.messageLabel()->text(), ::tr(QStringLiteral("Type de fiche inconnu : résolution manuelle impossible.")));
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    EXPECT_FALSE(dialog.allLocalButton());
    EXPECT_FALSE(dialog.allRemoteButton());
}

// Takes pictures of the form, the two tabs and the dialog in each language and makes no check of
// its own. The rows are prepared once, while the link is made and undone within each pass.
TEST_F(ConflictDialogTest, Pictures)
{
    productInConflict();
    addConflict(QStringLiteral("c-second"), QStringLiteral("customer"), QStringLiteral("cust-0002"),
                QStringLiteral("2026-03-01 09:00:00"));
    // Leaves four rows with four different statuses, so that one picture shows each of them at the
    // top of the list.
    db().customStatement(QStringLiteral("DELETE FROM sync_queue"));
    addQueueRow(QStringLiteral("q1"), QStringLiteral("sale"), QStringLiteral("create"), QStringLiteral("synced"), {},
                QStringLiteral("2026-03-01 08:00:00"));
    addQueueRow(QStringLiteral("q2"), QStringLiteral("product"), QStringLiteral("update"), QStringLiteral("failed"),
                QStringLiteral("Sans réponse du serveur."), QStringLiteral("2026-03-01 09:00:00"));
    addQueueRow(QStringLiteral("q3"), QStringLiteral("customer"), QStringLiteral("update"), QStringLiteral("conflict"), {},
                QStringLiteral("2026-03-01 10:00:00"));
    addQueueRow(QStringLiteral("q4"), QStringLiteral("stock_movement"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 11:00:00"));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so that its texts are made in the right language from the
        // start.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::en ? QStringLiteral("-en.png") : QStringLiteral("-fr.png");
        {
            SyncPage* page = openPage();
            saveScreenshot(m_window.get(), QStringLiteral("sync-connect-form") + suffix);
            // This page has served for the form picture. Deleting it before the link keeps it from
            // following the controller to the connected card beside the page built next.
            delete page;
        }
        linkToAccount();
        SyncPage* page = openPage();
        saveScreenshot(m_window.get(), QStringLiteral("sync-connected-queue") + suffix);
        page->activityCard()->tabs()->setCurrentIndex(1);
        saveScreenshot(m_window.get(), QStringLiteral("sync-conflicts") + suffix);
        {
            // The dialog stands on the stack with the window as its parent. The inner block
            // destroys it first, which takes it off the parent's list, so the window does not
            // delete it a second time.
            ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-product")), m_window.get());
            QTest::mouseClick(dialog.choicesOf(QStringLiteral("name")).first, Qt::LeftButton);
            dialog.show();
            saveScreenshot(&dialog, QStringLiteral("sync-conflict-dialog") + suffix);
        }
        // Gone before the link is undone, so the old page does not go back to the form while the
        // next pass builds its own.
        delete page;
        // The reverse of linkToAccount, with the same need to reload after it. Without this the
        // second pass would photograph the connected card where the form is wanted.
        context().service<SyncService>().disconnect();
        controller().reload();
    }
    // The language is set for the whole process and not per test. The tests that follow compare
    // French texts, so each test that changes it puts it back at its end.
    I18n::setCurrent(AppLanguage::fr);
}

// What the screens call rows, what they say of each kind of conflict, and how « Comparer » shows
// the values: on real rows of this computer (a product, a sale made at the till, its return).
class SyncWordsTest : public ConflictDialogTest
{
protected:
    // Builds a small real history after the base set-up: a product, an open till, a sale paid in
    // cash and a return of that sale. The order matters, since the sale needs the product and the
    // till, and the return needs the sale.
    void SetUp() override
    {
        ConflictDialogTest::SetUp();
        m_product = QStringLiteral("prod-riz-parfume");
        // The numbers are stored as integers: a minimum stock of 5000 is shown as 5 and a tax rate
        // of 1925 as 19,25 %. The comparison test uses these same values.
        db().customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, min_stock, tax_rate_bp) "
                                            "VALUES (?, ?, 'Riz parfumé 25 kg', 1050, 5000, 1925)"),
                             { m_product, session().establishment.id });
        // Opens a till session only when there is none, with an opening balance of zero, because
        // the sale below takes cash.
        if (!CashService(db()).openSession(session()))
            CashService(db()).open(session(), 0);
        // The id is looked up by the method's code, which is the stable part, so the fixture does
        // not depend on how ids are given out.
        const QString cash =
            db().connection().selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = 'cash'")).toString();
        // A quantity of 1000 is one unit, so the line comes to 1050 and the single cash payment of
        // 1050 settles it whole. The line is marked as not stockable, since the fixture gives the
        // product no stock.
        const CheckoutResult sold = SalesService(db()).checkout(
            session(), { .lines = { { .productId = m_product, .name = QStringLiteral("Riz parfumé 25 kg"), .quantity = 1000,
                                      .unitPrice = 1050, .isStockable = false, .unitCost = 700 } },
                         .payments = { { .paymentMethodId = cash, .amount = 1050, .affectsCash = true } } });
        m_sale = sold.sale.id;
        // The service gives out the invoice number, so the tests compare with the one kept here
        // and not with a fixed text.
        m_invoice = sold.sale.invoiceNumber;
        // The sale has a single line, so this query has one possible answer.
        m_saleItem = db().connection().selectValue(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ?"), { m_sale }).toString();
        m_return = QStringLiteral("ret-0001");
        // Written straight into the table with a fixed number, which the tests then expect in the
        // titles. It points to the real sale made above and covers its full amount.
        db().customStatement(QStringLiteral("INSERT INTO sale_returns (id, establishment_id, sale_id, return_number, return_date, "
                                            "total_amount, refunded_amount, reason, user_id) VALUES (?, ?, ?, "
                                            "'AV-2026-P01-000001', '2026-03-01 10:00:00', 1050, 1050, 'Abîmé', ?)"),
                             { m_return, session().establishment.id, m_sale, m_adminId });
    }

    // The tile's sentence as one line, its words held together by no-break spaces read as blanks.
    static QString summaryOf(const CardLine& line)
    {
        // Works on a copy, because replace changes the string it is called on and the line is
        // received as const.
        return QString(line.details).replace(u'\n', u' ').replace(QChar(0x00a0), u' ');
    }

    // Ids of the rows made in SetUp, and the sale's invoice number, kept so that tests can point
    // queue rows and conflicts at records that exist.
    QString m_product;
    QString m_sale;
    QString m_invoice;
    QString m_saleItem;
    QString m_return;
};

// Covers the ways a row gets its name: from its own columns, from the sale and product it belongs
// to, and from the values its change carries when the row is gone.
TEST_F(SyncWordsTest, RowsAreNamedByWhatAPersonKnowsAndTablesByTheirFrenchNames)
{
    db().customStatement(QStringLiteral("DELETE FROM sync_queue"));
    addQueueRow(QStringLiteral("q1"), QStringLiteral("product"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 08:00:00"));
    // addQueueRow has written the id 'e', so each row is pointed at its real record afterwards.
    // This has to be done before the page is opened, as the titles are read from the first list
    // shown.
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = ? WHERE id = 'q1'"), { m_product });
    addQueueRow(QStringLiteral("q2"), QStringLiteral("sale_item"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 09:00:00"));
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = ? WHERE id = 'q2'"), { m_saleItem });
    addQueueRow(QStringLiteral("q3"), QStringLiteral("sale_return"), QStringLiteral("update"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 10:00:00"));
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = ? WHERE id = 'q3'"), { m_return });
    // A row no longer here is named from the values its change carries.
    addQueueRow(QStringLiteral("q4"), QStringLiteral("customer"), QStringLiteral("delete"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 11:00:00"));
    // No customer has this id, so the name can come from nowhere but the payload. It is written
    // there as fullName, the payload's spelling of the full_name column.
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = 'cust-gone', payload = ? WHERE id = 'q4'"),
                         { QStringLiteral("{\"id\":\"cust-gone\",\"fullName\":\"Awa Ndiaye\"}") });
    addConflict(QStringLiteral("c1"), QStringLiteral("product"), m_product, QStringLiteral("2026-03-01 08:00:00"));

    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    ASSERT_TRUE(waitUntil([&] { return activity->queueRows().size() == 4 && activity->conflicts().size() == 1; }));
    // Newest first, so position 0 is q4 and position 3 is q1, the reverse of the order in which
    // they were added above.
    EXPECT_EQ(activity->queueLineOf(0).title, QStringLiteral("Client « Awa Ndiaye » — suppression"));
    EXPECT_EQ(activity->queueLineOf(1).title, QStringLiteral("Retour de vente « AV-2026-P01-000001 » — modification"));
    const QString line = activity->queueLineOf(2).title;
    // The title is checked in parts: a sale line must mention both the invoice it belongs to and
    // its product, while the words that join them stay free to change.
    EXPECT_TRUE(line.startsWith(QStringLiteral("Ligne de vente « "))) << line.toStdString();
    EXPECT_TRUE(line.contains(m_invoice) && line.contains(QStringLiteral("Riz parfumé 25 kg"))) << line.toStdString();
    EXPECT_EQ(activity->queueLineOf(3).title, QStringLiteral("Produit « Riz parfumé 25 kg » — ") + ::tr(QStringLiteral("création")));
    EXPECT_EQ(activity->conflictLineOf(0).title, QStringLiteral("Produit « Riz parfumé 25 kg »"));

    // Every table whose rows travel has its French name.
    SyncApplier applier(db());
    QStringList unnamed;
    // A table belongs to the synchronisation when the applier gives the same table back for its
    // name; the others need no label. Adding a synchronised table without giving it a label makes
    // this test fail.
    for (Table* table : db().allTables())
        if (applier.tableFor(table->actualTableName()) == table && !tableLabel(table->actualTableName()))
            unnamed.append(table->actualTableName());
    // Compared with an empty list instead of being tested for emptiness, so that a failure prints
    // the names of the tables still to be labelled.
    EXPECT_EQ(unnamed, QStringList());
}

// Four kinds of conflict each bring a stored sentence. The list and the dialog must show it
// unchanged, followed by advice in the interface language; the stored part stays in French even
// when the interface is in English.
TEST_F(SyncWordsTest, EachStoredSentenceIsShownWithWhatToDoInBothLanguages)
{
    const QString returnTakenBack = QStringLiteral(
        "Retour « AV-2026-P01-000001 » repris : le même article a déjà été retourné sur un autre poste (retour "
        "« AV-2026-P02-000001 »). Son remboursement de 1 050 FCFA est annulé dans la vente et l'article ressort du stock, "
        "mais les espèces versées restent sorties de la caisse : récupérez-les auprès du client ou justifiez l'écart à la "
        "clôture.");
    // The marker is filled with the invoice number of the fixture's sale, since the service chose
    // it. The other number in the sentence is fixed text.
    const QString billTakenBack = QStringLiteral(
        "Vente « %1 » reprise : ses lignes ont déjà été encaissées sur un autre poste (vente « FAC-2026-P02-000004 »). Elle "
        "est annulée et ses articles reviennent en stock, mais les espèces reçues restent dans la caisse : rendez les 1 050 "
        "FCFA au client ou justifiez l'écart à la clôture.")
                                      .arg(m_invoice);
    const QDateTime now = QDateTime::currentDateTime();
    // Returns the id of the conflict row it writes, which is how the cases below find the notice
    // again. The sentence is passed whole and is expected on the screen exactly as given.
    const QString returnNotice = writeTakeBackNotice(db(), now, QStringLiteral("sale_returns"), QStringLiteral("sale_return"),
                                                     m_return, returnTakenBack);
    const QString billNotice = writeTakeBackNotice(db(), now, QStringLiteral("sales"), QStringLiteral("sale"), m_sale, billTakenBack);
    const QString keptReason = QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « Caisse 1 » : "
                                              "clôturez l'une des deux.");
    // The sentence travels inside the local payload under _error, and _row_kept tells that the
    // record was kept all the same. Both sides have the same name here, so no visible value
    // differs.
    db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                        "VALUES ('c-kept', 'product', ?, ?, '{\"name\":\"Riz parfumé 25 kg\"}')"),
                         { m_product, QString::fromStdString(nlohmann::ordered_json {
                                          { "name", "Riz parfumé 25 kg" }, { "_error", keptReason.toStdString() }, { "_row_kept", true } }
                                                                 .dump()) });
    // A change refused here whose version differs from the row this computer holds: « Vu »
    // would leave the computers apart, so « Comparer » alone is offered.
    const QString refusedReason = QStringLiteral("Modification contraire à une règle de ce poste : elle n'y est pas reprise.");
    // Here _row_kept is missing and the names differ, 25 kg against 50 kg. Those two facts set
    // this conflict apart from c-kept and lead to other advice and another choice of buttons.
    db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                        "VALUES ('c-refused', 'product', ?, ?, '{\"name\":\"Riz parfumé 50 kg\"}')"),
                         { m_product, QString::fromStdString(nlohmann::ordered_json {
                                          { "name", "Riz parfumé 25 kg" }, { "_error", refusedReason.toStdString() } }
                                                                 .dump()) });

    // The conflict's id serves both to find the row and to label a failure. The flag marks the two
    // take-back notices, whose dialog has to say that both versions are the same.
    struct Case {
        QString conflict;
        QString reason;
        QString frenchAdvice;
        QString englishAdvice;
        bool nothingToCompare;
    };
    const std::vector<Case> cases = {
        { returnNotice, returnTakenBack, QStringLiteral("Rien n'est à choisir : une fois cela fait, « Vu » retire ce message."),
          QStringLiteral("Nothing to choose: once that is done, “Seen” removes this message."), true },
        { billNotice, billTakenBack, QStringLiteral("Rien n'est à choisir : une fois cela fait, « Vu » retire ce message."),
          QStringLiteral("Nothing to choose: once that is done, “Seen” removes this message."), true },
        { QStringLiteral("c-kept"), keptReason,
          QStringLiteral("Les deux fiches restent sur chaque poste : ce conflit se règle de lui-même une fois l'une d'elles "
                         "clôturée."),
          QStringLiteral("Both records stay on every computer: this conflict settles itself once one of them is closed."), false },
        { QStringLiteral("c-refused"), refusedReason,
          QStringLiteral("Ce changement venu d'un autre poste n'a pas été enregistré ici : comparez pour choisir la version à "
                         "garder, qui sera envoyée à chaque poste."),
          QStringLiteral("This change from another computer was not recorded here: compare to choose the version to keep, "
                         "which will be sent to every computer."),
          false },
    };
    // Opened once, in French, and kept for both languages. This works because the lines are asked
    // for again within each pass.
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 4; }));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        for (const Case& expected : cases) {
            SCOPED_TRACE(expected.conflict.toStdString());
            const QString advice = language == AppLanguage::en ? expected.englishAdvice : expected.frenchAdvice;
            // Found by id, because the order depends on creation times this test does not fix. The
            // iterator is used before events are processed again: a refresh of the list could make
            // it invalid.
            const auto listed = std::find_if(activity->conflicts().begin(), activity->conflicts().end(),
                                             [&](const SyncConflict& row) { return row.id == expected.conflict; });
            ASSERT_NE(listed, activity->conflicts().end());
            const QString summary = summaryOf(activity->conflictLine(*listed));
            // Sentence and advice must follow each other with one blank between them. summaryOf
            // has already undone the line breaks and the no-break spaces, so where the tile wraps
            // does not matter here.
            EXPECT_TRUE(summary.contains(expected.reason + u' ' + advice)) << summary.toStdString();
            EXPECT_FALSE(summary.contains(QStringLiteral("Modifié en même temps"))) << summary.toStdString();

            ConflictDialog dialog(context(), conflictRow(expected.conflict), m_window.get());
            ASSERT_TRUE(dialog.reasonLabel());
            // The dialog shows the same words with no wrapping put into the text, so they are
            // compared directly and in full.
            EXPECT_EQ(dialog.reasonLabel()->text(), expected.reason + u' ' + advice);
            if (expected.nothingToCompare) {
                ASSERT_TRUE(dialog.messageLabel());
                EXPECT_EQ(dialog.messageLabel()->text(),
                          language == AppLanguage::en
                              ? QStringLiteral("Both versions of the record are the same: there is nothing to compare, only this "
                                               "message to follow.")
                              : QStringLiteral("Les deux versions de la fiche sont identiques : il n'y a rien à comparer, "
                                               "seulement ce message à suivre."));
            }
        }
    }
    // Back to French before the next check, which looks for the French sentence.
    I18n::setCurrent(AppLanguage::fr);

    // A row changed on two computers keeps its sentence.
    addConflict(QStringLiteral("c-twice"), QStringLiteral("product"), m_product, QStringLiteral("2026-03-01 08:00:00"));
    // The added conflict makes five: two notices, one kept, one refused and this one, which has no
    // stored sentence and therefore gets the general wording.
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 5; }));
    EXPECT_TRUE(summaryOf(activity->conflictLine(conflictRow(QStringLiteral("c-twice"))))
                    .startsWith(QStringLiteral("Modifié en même temps sur deux postes (")));

    // The conflict list after a take-back, on a laptop's screen: each sentence whole, on lines
    // that fit the tile, which is as tall as they are; « Comparer » only where there is
    // something to compare.
    m_window->resize(1366, 768);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // A new page for each language, with the activity pointer moved to it. The checks after
        // the loop work on the page of the last pass.
        activity = openPage()->activityCard();
        ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 5; }));
        // The conflicts tab has to be in front and the events processed before the view is
        // measured, otherwise row heights and rectangles would not be those on the screen.
        activity->tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        QTableView* view = activity->conflictList()->view();
        const CardLineDelegate* cards = activity->conflictList()->cardLines();
        ASSERT_TRUE(cards);
        // The same view font is given to geometryOf below. With another font the widths measured
        // and the widths available would not be comparable.
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < int(activity->conflicts().size()); ++row) {
            const SyncConflict& conflict = activity->conflicts()[std::size_t(row)];
            SCOPED_TRACE(conflict.id.toStdString());
            const CardLine line = activity->conflictLineOf(row);
            const QStringList lines = line.details.split(u'\n');
            // The tile reserves its height from this number, so it must agree with the line breaks
            // really present in the text.
            EXPECT_EQ(line.detailsLines, lines.size());
            // The wording depends on whether "Vu" is offered for the conflict, so the same answer
            // has to be passed here as the tile uses.
            const QString whole = conflictSummary(conflict, activity->offersSeen(conflict));
            // With breaks and no-break spaces turned into blanks on both sides, equal texts prove
            // that the wrapping neither dropped nor shortened a word.
            EXPECT_EQ(QString(line.details).replace(u'\n', u' ').replace(QChar(0x00a0), u' '),
                      QString(whole).replace(QChar(0x00a0), u' '));
            // Asks the delegate for the rectangles it would use in this very row, so the checks
            // follow the real tile and not a copy of its arithmetic.
            const CardLineDelegate::Geometry geometry = cards->geometryOf(line, view->visualRect(view->model()->index(row, 0)), view->font());
            EXPECT_GE(geometry.details.height(), int(lines.size()) * metrics.height());
            // The row must hold everything from the top of the title to the bottom of the details,
            // or the last lines would be cut.
            EXPECT_GE(view->rowHeight(row), geometry.details.bottom() - geometry.title.top());
            for (const QString& part : lines)
                EXPECT_LE(metrics.horizontalAdvance(part), geometry.details.width()) << part.toStdString();
            // Only the row changed on two computers and the change refused here have something to
            // compare; « Vu » is everywhere but on the change refused here.
            const bool refused = conflict.id == QStringLiteral("c-refused");
            // The presence of paintControl stands for the presence of the "Comparer" control in
            // the tile.
            EXPECT_EQ(bool(line.paintControl), conflict.id == QStringLiteral("c-twice") || refused);
            EXPECT_EQ(line.link, refused ? QString() : ::tr(QStringLiteral("Vu")));
        }
        saveScreenshot(m_window.get(), language == AppLanguage::en ? QStringLiteral("sync-notices-1366-en.png")
                                                                   : QStringLiteral("sync-notices-1366-fr.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    // A notice's « Comparer » is not there to press: nothing asks for the comparison.
    int asked = 0;
    // Sender and receiver live in the same thread, so the slot runs during the emit and the count
    // is final when the loop ends.
    QObject::connect(activity, &SyncActivityCard::compareRequested, activity, [&asked] { ++asked; });
    // Sends the list's signal by hand for the rows that draw no such control, to prove that the
    // card itself ignores it and does not merely hide the way to it.
    for (int row = 0; row < int(activity->conflicts().size()); ++row)
        if (activity->conflicts()[std::size_t(row)].id != QStringLiteral("c-twice")
            && activity->conflicts()[std::size_t(row)].id != QStringLiteral("c-refused"))
            emit activity->conflictList()->controlClicked(row);
    EXPECT_EQ(asked, 0);
    // « Vu » asked anyway on the change refused here is refused, and it stays open.
    const auto refusedRow = std::find_if(activity->conflicts().begin(), activity->conflicts().end(),
                                         [](const SyncConflict& row) { return row.id == QStringLiteral("c-refused"); });
    ASSERT_NE(refusedRow, activity->conflicts().end());
    // markSeen wants a position, which is the distance of the found row from the start of the
    // list.
    activity->markSeen(int(refusedRow - activity->conflicts().begin()));
    QApplication::processEvents();
    // Read from the table, as that is where a closing would be written, and after the pending
    // events have had their chance to run.
    EXPECT_EQ(conflictRow(QStringLiteral("c-refused")).resolutionStatus, QStringLiteral("open"));
}

// The payloads carry raw integers and the dialog must show them as a person would type them, while
// what is applied stays the raw value.
TEST_F(SyncWordsTest, CompareShowsTheValuesAsTheProductFormDoes)
{
    const auto payload = [&](qint64 minStock, qint64 price, qint64 tax) {
        return QString::fromStdString(nlohmann::ordered_json { { "id", m_product.toStdString() },
                                                                { "minStock", minStock },
                                                                { "salePrice", price },
                                                                { "taxRateBp", tax } }
                                          .dump());
    };
    // The local side repeats the values the product already has and the remote side changes all
    // three: 5000 becomes 12500, 1050 becomes 1200 and 1925 becomes 0. The zero checks that an
    // empty rate is still shown as a value.
    db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                        "VALUES ('c-values', 'product', ?, ?, ?)"),
                         { m_product, payload(5000, 1050, 1925), payload(12500, 1200, 0) });
    m_window->resize(1366, 768);
    ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-values")), m_window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conflit — Produit « Riz parfumé 25 kg »"));
    // Keyed by column, so the comparison depends neither on the order of the fields nor on their
    // place in the dialog. The id, equal on both sides, must not appear at all.
    std::map<QString, std::tuple<QString, QString, QString>> shown;
    for (const FieldDiff& field : dialog.diffs())
        shown[field.column] = { field.label, field.local, field.remote };
    const std::map<QString, std::tuple<QString, QString, QString>> expected = {
        { QStringLiteral("min_stock"), { QStringLiteral("Seuil d'alerte"), QStringLiteral("5"), QStringLiteral("12,5") } },
        { QStringLiteral("sale_price"), { QStringLiteral("Prix de vente"), formatMoney(&session(), 1050), formatMoney(&session(), 1200) } },
        { QStringLiteral("tax_rate_bp"), { QStringLiteral("Taux de taxe"), QStringLiteral("19,25\u00a0%"), QStringLiteral("0\u00a0%") } },
    };
    EXPECT_EQ(shown, expected);
    // The expected prices above are made by formatMoney itself, so this line pins its output: a
    // narrow no-break space between the thousands and a no-break space before the currency.
    EXPECT_EQ(formatMoney(&session(), 1050), QStringLiteral("1\u202f050\u00a0FCFA"));
    // The chosen value is still the stored one.
    QTest::mouseClick(dialog.choicesOf(QStringLiteral("min_stock")).first, Qt::LeftButton);
    dialog.show();
    saveScreenshot(&dialog, QStringLiteral("sync-compare-product-1366.png"));
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(db().connection().selectValue(QStringLiteral("SELECT min_stock FROM products WHERE id = ?"), { m_product }).toLongLong(),
              5000);
}

// Two conflicts whose values are ids, one on a till transaction and one on a till session. The
// dialog must replace the ids with names people recognise, and still show both sides whole on a
// small screen.
TEST_F(SyncWordsTest, CompareNamesTheSessionAndTheUserSignsAGapAndHoldsBothSidesAt1366)
{
    // This computer's open session, and a session of the other computer that came through the
    // account; a second cashier.
    const SqlRow here = db().customSelect(QStringLiteral("SELECT * FROM cash_sessions WHERE status = 'open'")).at(0);
    const QString sessionHere = here.value(QStringLiteral("id")).toString();
    const QString sessionThere = QStringLiteral("sess-p02-0001");
    // Already closed, so the till opened by the fixture stays the open one. It uses the same
    // register, and its figures agree: 2000 counted against 0 expected gives a gap of 2000.
    db().customStatement(QStringLiteral("INSERT INTO cash_sessions (id, cash_register_id, user_id, opened_at, closed_at, "
                                        "opening_balance, expected_balance, counted_balance, difference, status, device_name) "
                                        "VALUES (?, ?, ?, '2026-03-01 08:30:00', '2026-03-01 18:00:00', 0, 0, 2000, 2000, "
                                        "'closed', 'Poste P02')"),
                         { sessionThere, here.value(QStringLiteral("cash_register_id")), m_adminId });
    const User cashier = addUser(QStringLiteral("Fatou Mbaye"), QStringLiteral("fatou"));
    const QString operation =
        db().connection().selectValue(QStringLiteral("SELECT id FROM cash_transactions WHERE reference_id = ?"), { m_sale }).toString();
    // Stops here if the sale left no till transaction, since both payloads and the conflict are
    // built on this id.
    ASSERT_FALSE(operation.isEmpty());
    // Only the session and the amount differ between the two sides, so these are the two fields
    // the dialog has to show.
    const auto payload = [&](const QString& session, qint64 amount) {
        return QString::fromStdString(nlohmann::ordered_json { { "id", operation.toStdString() },
                                                                { "cashSessionId", session.toStdString() },
                                                                { "amount", amount } }
                                          .dump());
    };
    db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                        "VALUES ('c-cash', 'cash_transaction', ?, ?, ?)"),
                         { operation, payload(sessionHere, 1050), payload(sessionThere, 1500) });
    const auto sessionPayload = [&](const QString& user, qint64 gap) {
        return QString::fromStdString(nlohmann::ordered_json { { "id", sessionThere.toStdString() },
                                                                { "userId", user.toStdString() },
                                                                { "status", "closed" },
                                                                { "difference", gap } }
                                          .dump());
    };
    // The local side names the administrator and a shortage of 500, the remote one the second
    // cashier and a surplus of 2000. A changed user and a changed sign are thus covered together.
    db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, remote_payload) "
                                        "VALUES ('c-session', 'cash_session', ?, ?, ?)"),
                         { sessionThere, sessionPayload(m_adminId, -500), sessionPayload(cashier.id, 2000) });

    // Turns the stored text into local time in the way the screen is expected to, so the test
    // passes in any time zone. It is called once before the language loop, which is enough as the
    // pattern gives digits alone.
    const auto stamp = [](const QString& stored) {
        return QLocale(I18n::localeName())
            .toString(DateTimeCodec::fromSql(stored).toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    const QString storedHere = here.value(QStringLiteral("device_name")).toString();
    const QString hereStamp = stamp(here.value(QStringLiteral("opened_at")).toString());
    const QString thereStamp = stamp(QStringLiteral("2026-03-01 08:30:00"));
    m_window->resize(1366, 768);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const bool english = language == AppLanguage::en;
        // A computer's default name, stored in French, reads in the interface language.
        const auto computerName = [english](const QString& stored) {
            // Six characters are dropped, the word "Poste" and its blank: "Poste P02" becomes
            // "Computer P02". A name that does not start like a default one was chosen by someone
            // and stays as it is in both languages.
            return english && stored.startsWith(QStringLiteral("Poste P")) ? QStringLiteral("Computer ") + stored.mid(6) : stored;
        };
        const QString hereName = computerName(storedHere);
        // A session without a computer name is known by its opening time alone, with no separator
        // left in front of it.
        const QString sessionHereName = hereName.isEmpty() ? hereStamp : hereName + QStringLiteral(" · ") + hereStamp;
        const QString sessionThereName = computerName(QStringLiteral("Poste P02")) + QStringLiteral(" · ") + thereStamp;
        ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-cash")), m_window.get());
        EXPECT_EQ(dialog.windowTitle(), english ? QStringLiteral("Conflict — Till transaction « Sale %1 »").arg(m_invoice)
                                                : QStringLiteral("Conflit — Opération de caisse « Vente %1 »").arg(m_invoice));
        std::map<QString, std::pair<QString, QString>> shown;
        for (const FieldDiff& field : dialog.diffs())
            shown[field.column] = { field.local, field.remote };
        // Each side is a session id in the payload. What must appear is the computer and the
        // opening time of that session, the local one first.
        EXPECT_EQ(shown[QStringLiteral("cash_session_id")], std::pair(sessionHereName, sessionThereName));
        EXPECT_EQ(shown[QStringLiteral("amount")], std::pair(formatMoney(&session(), 1050), formatMoney(&session(), 1500)));
        // Each field is named in the interface language.
        QStringList labels;
        // Reads the labels really present in the dialog, besides the list of differences, so a
        // field named in the wrong language on the screen is noticed.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(english ? QStringLiteral("Amount") : QStringLiteral("Montant"))) << labels.join(u'|').toStdString();
        EXPECT_TRUE(labels.contains(english ? QStringLiteral("Till session") : QStringLiteral("Session de caisse")));

        // Both sides whole inside the dialog, with no scroll bar sideways.
        dialog.show();
        // Sizes and positions mean something only once the dialog has been shown and laid out.
        QApplication::processEvents();
        EXPECT_GE(dialog.width(), ConflictDialog::minimumWidthPx);
        EXPECT_LE(dialog.width(), 1366);
        for (QScrollArea* area : dialog.findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        for (const FieldDiff& field : dialog.diffs())
            for (QRadioButton* side : { dialog.choicesOf(field.column).first, dialog.choicesOf(field.column).second }) {
                // The button's corner is brought into the dialog's coordinates, so the test holds
                // whatever containers lie between them. The width check after it makes sure that
                // the text is not cut within its own button.
                const QRect box(side->mapTo(&dialog, QPoint(0, 0)), side->size());
                EXPECT_TRUE(dialog.rect().contains(box)) << field.column.toStdString();
                EXPECT_GE(side->width(), side->sizeHint().width()) << field.column.toStdString();
            }
        saveScreenshot(&dialog, english ? QStringLiteral("sync-compare-cash-operation-1366-en.png")
                                        : QStringLiteral("sync-compare-cash-operation-1366-fr.png"));

        ConflictDialog sessionDialog(context(), conflictRow(QStringLiteral("c-session")), m_window.get());
        EXPECT_EQ(sessionDialog.windowTitle(), (english ? QStringLiteral("Conflict — Till session « %1 »")
                                                        : QStringLiteral("Conflit — Session de caisse « %1 »"))
                                                   .arg(sessionThereName));
        // The map is used again for the second dialog. Without clearing it, the fields of the till
        // transaction would stay among those of the session.
        shown.clear();
        for (const FieldDiff& field : sessionDialog.diffs())
            shown[field.column] = { field.local, field.remote };
        EXPECT_EQ(shown[QStringLiteral("user_id")], std::pair(QStringLiteral("Awa Diallo"), QStringLiteral("Fatou Mbaye")));
        // A till's gap is signed: a surplus reads with its « + ».
        const Currency currency = currentCurrency(&session());
        // A surplus gets an explicit plus in front of the amount, a shortage keeps the minus that
        // formatMoney writes, and zero has no sign. All three are tried in each language.
        EXPECT_EQ(fieldValueText(QStringLiteral("difference"), QStringLiteral("2000"), currency),
                  QStringLiteral("+") + formatMoney(&session(), 2000));
        EXPECT_EQ(fieldValueText(QStringLiteral("difference"), QStringLiteral("-500"), currency), formatMoney(&session(), -500));
        EXPECT_EQ(fieldValueText(QStringLiteral("difference"), QStringLiteral("0"), currency), formatMoney(&session(), 0));
    }
    I18n::setCurrent(AppLanguage::fr);
}

// Two records that have no name of their own. A stay is named through its reservation and the
// customer of that reservation; a till transaction is named after what it settled, with the sale's
// invoice number.
TEST_F(SyncWordsTest, AStayIsNamedAfterItsGuestAndADebtPaidAfterItsKind)
{
    const QString shop = session().establishment.id;
    db().customStatement(QStringLiteral("INSERT INTO customers (id, establishment_id, full_name) VALUES ('cust-kamga', ?, "
                                        "'Jean Kamga')"),
                         { shop });
    db().customStatement(QStringLiteral("INSERT INTO hotel_rooms (id, establishment_id, room_number, room_type, price_per_night) "
                                        "VALUES ('room-12', ?, '12', 'Double', 25000)"),
                         { shop });
    // The link between the stay and the guest: the stay inserted below holds just the
    // reservation's id, and the reservation holds the customer's.
    db().customStatement(QStringLiteral("INSERT INTO hotel_reservations (id, establishment_id, reservation_number, customer_id, "
                                        "room_id, check_in, check_out, nightly_rate, expected_amount, status, user_id) VALUES "
                                        "('res-1', ?, 'RES-2026-P01-000001', 'cust-kamga', 'room-12', '2026-03-01', "
                                        "'2026-03-03', 25000, 50000, 'checked_in', ?)"),
                         { shop, m_adminId });
    // Checked in by the cashier: the stay is still the guest's.
    const User cashier = addUser(QStringLiteral("Fatou Mbaye"), QStringLiteral("fatou"));
    db().customStatement(QStringLiteral("INSERT INTO hotel_stays (id, establishment_id, reservation_id, actual_check_in, user_id) "
                                        "VALUES ('stay-1', ?, 'res-1', '2026-03-01 14:00:00', ?)"),
                         { shop, cashier.id });

    // A sale on credit, its debt paid later in cash.
    const QString cash =
        db().connection().selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = 'cash'")).toString();
    // Sold to a customer with no payment, so the whole 1050 stays owed. paySale then takes it in
    // cash, which is why the transaction must read as a settlement and not as a sale, as it does
    // for the fixture's cash sale.
    const CheckoutResult credit = SalesService(db()).checkout(
        session(), { .lines = { { .productId = m_product, .name = QStringLiteral("Riz parfumé 25 kg"), .quantity = 1000,
                                  .unitPrice = 1050, .isStockable = false, .unitCost = 700 } },
                     .customerId = QStringLiteral("cust-kamga") });
    SalesService(db()).paySale(session(), credit.sale.id, { { .paymentMethodId = cash, .amount = 1050, .affectsCash = true } });
    const QString paid = db().connection()
                             .selectValue(QStringLiteral("SELECT id FROM cash_transactions WHERE reference_id = ?"), { credit.sale.id })
                             .toString();

    // Emptied after the services have done their work, because the sale and its payment queue
    // changes of their own and the test counts on exactly two rows.
    db().customStatement(QStringLiteral("DELETE FROM sync_queue"));
    addQueueRow(QStringLiteral("q1"), QStringLiteral("hotel_stay"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 08:00:00"));
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = 'stay-1' WHERE id = 'q1'"));
    addQueueRow(QStringLiteral("q2"), QStringLiteral("cash_transaction"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-01 09:00:00"));
    db().customStatement(QStringLiteral("UPDATE sync_queue SET entity_id = ? WHERE id = 'q2'"), { paid });
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    ASSERT_TRUE(waitUntil([&] { return activity->queueRows().size() == 2; }));
    // The stay's change is the older of the two, so it comes second.
    EXPECT_EQ(activity->queueLineOf(1).title, QStringLiteral("Séjour « Jean Kamga » — ") + ::tr(QStringLiteral("création")));
    EXPECT_EQ(activity->queueLineOf(0).title,
              QStringLiteral("Opération de caisse « Règlement %1 » — ").arg(credit.sale.invoiceNumber) + ::tr(QStringLiteral("création")));
}

// Three promises of the card in one test: the count is right as soon as it opens, the button does
// not move when a message appears, and the keyboard focus is not left on the button that breaks
// the link.
TEST_F(SyncPageTest, TheCardCountsWhatWaitsAsItOpensAndKeepsTheButtonAndTheKeyboardInPlace)
{
    linkToAccount();
    // The controller is started and left to come to rest before any row is written, so that no run
    // still going takes the 17 rows with it.
    controller().build();
    ASSERT_TRUE(waitIdle());
    // Changes written while no screen watched the queue.
    for (int i = 0; i < 17; ++i)
        addQueueRow(QStringLiteral("w%1").arg(i), QStringLiteral("product"), QStringLiteral("update"), QStringLiteral("pending"), {},
                    QStringLiteral("2026-03-01 08:00:00"));
    // Asked from the service, because other changes may be waiting besides the 17. The card has to
    // show this exact number, whatever it is.
    const int waiting = context().service<SyncService>().pendingCount();
    ASSERT_GE(waiting, 17);
    SyncPage* page = openPage();
    SyncConnectedCard* card = page->connectedCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->pendingValue()->text(), QStringLiteral("%1 opérations").arg(waiting));

    // A message that comes or goes leaves the button where it is.
    SyncState state = *controller().state();
    state.message.reset();
    state.config.lastError.reset();
    card->showState(state);
    QCoreApplication::processEvents();
    // Measured in the window's coordinates and after the layout has settled, so a move of the
    // whole card would be noticed as well as a move inside it.
    const QPoint before = card->syncButton()->mapTo(m_window.get(), QPoint());
    state.config.lastError = QStringLiteral("Le serveur OStrel ne répond pas (délai dépassé).");
    card->showState(state);
    QCoreApplication::processEvents();
    ASSERT_TRUE(card->messageBox()->isVisible());
    EXPECT_EQ(card->syncButton()->mapTo(m_window.get(), QPoint()), before);

    // The keyboard stays on the button through a run, never on « Déconnecter ».
    m_window->activateWindow();
    // Qt gives the keyboard focus to a widget of an active window, so without this wait the focus
    // checks would say nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    card->syncButton()->setFocus();
    ASSERT_TRUE(card->syncButton()->hasFocus());
    // The button is disabled during the run, and Qt moves the focus away from a widget that
    // becomes disabled. The next lines check that it does not land on the button to disconnect.
    QTest::keyClick(card->syncButton(), Qt::Key_Space);
    EXPECT_TRUE(controller().state()->running);
    EXPECT_NE(QApplication::focusWidget(), card->disconnectButton());
    ASSERT_TRUE(waitIdle());
    // The focus comes back to the button by itself after the run, so the same key can start
    // another one.
    EXPECT_EQ(QApplication::focusWidget(), card->syncButton());

    // The question to unlink starts on « Annuler »: Enter keeps the computer linked.
    answerNextDialog([](QWidget* dialog) {
        // The buttons are found by object name, which does not change with the language. Return
        // presses the dialog's default button, so the default decides what a hurried key press
        // does.
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        ASSERT_TRUE(cancel && ok);
        EXPECT_TRUE(cancel->isDefault());
        EXPECT_FALSE(ok->isDefault());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    card->disconnectComputer();
    EXPECT_TRUE(context().service<SyncService>().config().connected());
}

// A run by hand that finds nothing to do would seem useless right after an automatic one that did
// the work. The message therefore has to repeat the figures and the hour of that earlier run.
TEST_F(SyncPageTest, ARunByHandJustAfterTheTimersSaysWhatTheTimersRunDid)
{
    linkToAccount();
    controller().build();
    ASSERT_TRUE(waitIdle());
    SyncPage* page = openPage();
    SyncConnectedCard* card = page->connectedCard();
    ASSERT_TRUE(card);
    ProductDraft soap;
    soap.name = QStringLiteral("Savon de Marseille");
    soap.salePrice = 500;
    // Created through the service, so that the change is queued and the next run has something to
    // send.
    CatalogService(db()).createProduct(session(), soap);
    // The argument marks the run as automatic, as lastResultAutomatic confirms below. The run by
    // hand further down goes through the card instead.
    controller().syncNow(true);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(controller().state()->lastResultAutomatic);
    // Copied before the second run, since the controller's state may be replaced by it.
    const SyncResult automatic = *controller().state()->lastResult;
    // Taken from the recorded result and not from the clock, so the test also passes when a minute
    // ends in between.
    const QString hour = controller().state()->lastResultAt->toString(QStringLiteral("HH:mm"));
    // The run's summary, then what the online storage did.
    EXPECT_TRUE(card->messageText()->text().startsWith(
        QStringLiteral("Synchronisation automatique de %1 : %2").arg(hour, automatic.summary())))
        << card->messageText()->text().toStdString();

    clearNotices();
    card->synchronise();
    ASSERT_TRUE(waitIdle());
    // A precondition of the sentence below: it is the automatic run that sent something, so there
    // are figures to repeat.
    ASSERT_GT(automatic.sent, 0);
    // Both markers are filled in a single call, so a percent sign in the summary cannot be taken
    // for a marker.
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("Synchronisation terminée : rien de nouveau depuis la synchronisation "
                                                       "automatique de %1, qui a fait : %2")
                                            .arg(hour, automatic.summary())))
        << noticeText().toStdString();
}

// Two counts must not be confused: the conflicts a run creates, kept in its result, and the
// conflicts still open, which the message and the tab show.
TEST_F(SyncPageTest, TheRunCountsTheOpenConflictsAsTheTabAndTheTimersEmptyRunKeepsTheLastFigures)
{
    linkToAccount();
    controller().build();
    ASSERT_TRUE(waitIdle());
    // Two conflicts already open before the run, none made by it.
    addConflict(QStringLiteral("c-a"), QStringLiteral("product"), QStringLiteral("p-a"), QStringLiteral("2026-03-01 08:00:00"));
    addConflict(QStringLiteral("c-b"), QStringLiteral("product"), QStringLiteral("p-b"), QStringLiteral("2026-03-01 09:00:00"));
    SyncPage* page = openPage();
    SyncConnectedCard* card = page->connectedCard();
    ASSERT_TRUE(card);
    ProductDraft soap;
    soap.name = QStringLiteral("Savon de Marseille");
    soap.salePrice = 500;
    CatalogService(db()).createProduct(session(), soap);

    // Cleared just before the run, so the notice read further down is the one of this run.
    clearNotices();
    card->synchronise();
    ASSERT_TRUE(waitIdle());
    const SyncResult byHand = *controller().state()->lastResult;
    ASSERT_GT(byHand.sent, 0);
    // The run made no conflict of its own, yet the message must speak of the 2 that are open. The
    // figure shown therefore comes from the open rows and not from this result.
    EXPECT_EQ(byHand.conflicts, 0);
    // Kept as text, so that the message after the empty automatic run can be compared with it
    // character by character.
    const QString figures = card->messageText()->text();
    ASSERT_TRUE(waitUntil([&] { return page->activityCard()->conflicts().size() == 2; }));
    EXPECT_EQ(page->activityCard()->tabs()->tabText(1), QStringLiteral("Conflits (2)"));
    EXPECT_TRUE(figures.contains(QStringLiteral(" · 2 conflits"))) << figures.toStdString();
    EXPECT_TRUE(noticeText().contains(QStringLiteral(" · 2 conflits"))) << noticeText().toStdString();

    // The timer's run that finds nothing keeps the figures of the run that sent.
    controller().syncNow(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(card->messageText()->text(), figures);
    // An automatic run with nothing to report replaces neither the result nor its origin: the last
    // result is still the one by hand, so the flag below stays false.
    EXPECT_EQ(controller().state()->lastResult, byHand);
    EXPECT_FALSE(controller().state()->lastResultAutomatic);

    // One by hand says there is nothing new since, with those figures, in both languages.
    const QString hour = controller().state()->lastResultAt->toString(QStringLiteral("HH:mm"));
    // Both passes expect the same hour. The first empty run by hand must therefore leave the last
    // useful run in place, or the second would refer to the wrong one.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        clearNotices();
        card->synchronise();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(card->messageText()->text().startsWith(
            language == AppLanguage::en ? QStringLiteral("nothing new since the synchronisation at %1, which did: ").arg(hour)
                                        : QStringLiteral("rien de nouveau depuis la synchronisation de %1, qui a fait : ").arg(hour)))
            << card->messageText()->text().toStdString();
        EXPECT_TRUE(card->messageText()->text().contains(QStringLiteral(" · 2 conflits")));
    }
    I18n::setCurrent(AppLanguage::fr);
}

// An address typed without a scheme fails for a reason the user cannot guess, so the whole
// sentence is compared and not just the kind of notice.
TEST_F(SyncPageTest, AnAddressWithoutItsSchemeIsSaidPlainlyInBothLanguages)
{
    // The complete sentence for each language. It must name the missing scheme, say what was tried
    // and give an example of a full address.
    const std::vector<std::pair<AppLanguage, QString>> said = {
        { AppLanguage::fr, QStringLiteral("Adresse sans http:// ni https:// : OStrel l'a essayée en https://, que ce serveur ne "
                                          "parle pas. Saisissez l'adresse entière, par exemple http://127.0.0.1:8080 pour un "
                                          "serveur de cet ordinateur.") },
        { AppLanguage::en, QStringLiteral("Address without http:// or https://: OStrel tried it over https://, which this server "
                                          "does not speak. Type the whole address, for example http://127.0.0.1:8080 for a server "
                                          "on this computer.") },
    };
    for (const auto& [language, sentence] : said) {
        I18n::setCurrent(language);
        // Opened after the language is set and anew for each pass, so the form has its fields
        // empty and its address field hidden again.
        SyncPage* page = openPage();
        SyncConnectForm* form = page->connectForm();
        QTest::mouseClick(form->otherServerButton(), Qt::LeftButton);
        form->emailField()->setText(accountEmail);
        form->passwordField()->setText(accountPassword);
        // The stand-in speaks plain HTTP: tried over https://, it cannot answer.
        const QString typed = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
        form->serverField()->setText(typed);
        clearNotices();
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        EXPECT_EQ(noticeText(), sentence);
        // The field keeps the text as typed: the scheme that was tried is not written into it, and
        // the user can complete the address.
        EXPECT_EQ(form->serverField()->text(), typed);
        EXPECT_FALSE(context().service<SyncService>().config().connected());
    }
    I18n::setCurrent(AppLanguage::fr);
}
