// The synchronisation screen offscreen against the stand-in account server: linking through the
// form, the connected card and its disconnection, what a session without "settings.update" sees,
// the two arrangements, the card's lines and message box, and the two activity tabs.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_account_server.h"

#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/conflict_dialog.h"
#include "features/sync/presentation/sync_activity_card.h"
#include "features/sync/presentation/sync_connect_form.h"
#include "features/sync/presentation/sync_connected_card.h"
#include "features/sync/presentation/sync_page.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/database/app_database.h"
#include "core/synchronization/sync_service.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace std::chrono_literals;

const QString accountEmail = QStringLiteral("awa@boutique-awa.cm");
const QString accountPassword = QStringLiteral("Compte-en-ligne-42");

QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

void press(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

} // namespace

class SyncPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_server = std::make_unique<LoopbackAccountServer>();
        m_server->addAccount(accountEmail, accountPassword, QStringLiteral("Boutique Awa SARL"));
    }

    SyncController& controller() { return context().service<SyncController>(); }

    SyncPage* openPage() { return showPage(new SyncPage(context())); }

    void linkToAccount()
    {
        context().service<SyncService>().connect(accountEmail, accountPassword, m_server->origin());
        controller().reload();
    }

    bool waitIdle()
    {
        return waitUntil([&] { return controller().state() && !controller().state()->running; }, 60s);
    }

    void addQueueRow(const QString& id, const QString& entity, const QString& operation, const QString& status,
                     const QString& error, const QString& at)
    {
        db().customStatement(QStringLiteral("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, "
                                            "payload, status, last_error, created_at) VALUES (?, 'd', ?, 'e', ?, '{}', ?, ?, ?)"),
                             { id, entity, operation, status, error.isEmpty() ? QVariant() : QVariant(error), at });
    }

    void addConflict(const QString& id, const QString& entity, const QString& entityId, const QString& at)
    {
        db().customStatement(QStringLiteral("INSERT INTO sync_conflicts (id, entity_type, entity_id, local_payload, "
                                            "remote_payload, created_at) VALUES (?, ?, ?, '{}', '{}', ?)"),
                             { id, entity, entityId, at });
    }

    std::unique_ptr<LoopbackAccountServer> m_server;
};

TEST_F(SyncPageTest, TheFormLinksTheComputerRunsOnceAndTheConfirmedDisconnectionBringsTheFormBack)
{
    SyncPage* page = openPage();
    SyncConnectForm* form = page->connectForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(page->connectedCard());
    EXPECT_FALSE(form->serverField()->isVisible());
    QTest::mouseClick(form->otherServerButton(), Qt::LeftButton);
    EXPECT_TRUE(form->serverField()->isVisible());
    EXPECT_FALSE(form->otherServerButton()->isVisible());

    form->emailField()->setText(accountEmail);
    form->passwordField()->setText(accountPassword);
    form->serverField()->setText(m_server->origin());
    QTest::mouseClick(form->connectButton(), Qt::LeftButton);

    ASSERT_TRUE(page->connectedCard());
    EXPECT_EQ(noticeText(), ::tr(QStringLiteral("Poste connecté. Première synchronisation en cours…")));
    ASSERT_TRUE(waitUntil([&] { return controller().state()->lastResult.has_value(); }, 60s));
    ASSERT_TRUE(waitIdle());
    SyncConnectedCard* card = page->connectedCard();
    EXPECT_EQ(card->companyLabel()->text(), QStringLiteral("Boutique Awa SARL"));
    EXPECT_EQ(card->emailLabel()->text(), accountEmail);
    EXPECT_EQ(card->serverValue()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_NE(card->lastRunValue()->text(), QStringLiteral("jamais"));
    EXPECT_EQ(card->pendingValue()->text(), QStringLiteral("0 opération"));
    EXPECT_EQ(card->messageKind(), QStringLiteral("info"));
    EXPECT_EQ(card->messageText()->text(), *controller().state()->message);
    EXPECT_TRUE(card->syncButton()->isEnabled());

    answerNextDialog([](QWidget* dialog) { press(dialog, ::tr(QStringLiteral("Déconnecter"))); });
    QTest::mouseClick(card->disconnectButton(), Qt::LeftButton);
    EXPECT_TRUE(page->connectForm());
    EXPECT_FALSE(page->connectedCard());
    EXPECT_FALSE(context().service<SyncService>().config().connected());
    EXPECT_EQ(noticeText(), ::tr(QStringLiteral("Poste déconnecté du compte.")));
}

TEST_F(SyncPageTest, ARefusedLinkKeepsEveryTypedValueAndSendsNothing)
{
    struct Case {
        const char* name;
        QString password;
        QString address;
    };
    const std::vector<Case> cases = {
        { "wrong password", QStringLiteral("mauvais"), m_server->origin() },
        { "plain http to another computer", accountPassword, QStringLiteral("http://192.0.2.10:8080") },
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        SyncPage* page = openPage();
        SyncConnectForm* form = page->connectForm();
        QTest::mouseClick(form->otherServerButton(), Qt::LeftButton);
        form->emailField()->setText(accountEmail);
        form->passwordField()->setText(tried.password);
        form->serverField()->setText(tried.address);
        clearNotices();
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        EXPECT_EQ(page->connectForm(), form);
        EXPECT_FALSE(noticeText().isEmpty());
        EXPECT_EQ(Notices::current() ? Notices::current()->kind() : NoticeKind::success, NoticeKind::error);
        EXPECT_EQ(form->emailField()->text(), accountEmail);
        EXPECT_EQ(form->passwordField()->text(), tried.password);
        EXPECT_EQ(form->serverField()->text(), tried.address);
        EXPECT_FALSE(form->isBusy());
        EXPECT_TRUE(form->connectButton()->isEnabled());
        EXPECT_FALSE(context().service<SyncService>().config().connected());
    }
}

TEST_F(SyncPageTest, WithoutTheRightToChangeSettingsTheLockNoticeShowsAndNoDisconnection)
{
    narrowSessionTo({ QStringLiteral("sync.view") });
    SyncPage* page = openPage();
    ASSERT_TRUE(page->connectForm());
    ASSERT_TRUE(page->connectForm()->lockNotice());
    EXPECT_EQ(page->connectForm()->lockNotice()->text(), QStringLiteral("Seul un administrateur peut connecter ce poste au compte."));
    EXPECT_FALSE(page->connectForm()->emailField());
    EXPECT_FALSE(page->connectForm()->connectButton());

    linkToAccount();
    ASSERT_TRUE(page->connectedCard());
    EXPECT_FALSE(page->connectedCard()->disconnectButton());
    EXPECT_TRUE(page->connectedCard()->syncButton()->isEnabled());
}

TEST_F(SyncPageTest, TheCardsStandSideBySideOnlyAbove980Pixels)
{
    SyncPage* page = openPage();
    QCoreApplication::processEvents();
    const int margin = m_window->width() - page->body()->width();
    for (const auto& [width, side] : std::vector<std::pair<int, bool>> { { 980, false }, { 981, true }, { 1400, true } }) {
        m_window->resize(width + margin, 800);
        QCoreApplication::processEvents();
        ASSERT_EQ(page->body()->width(), width);
        EXPECT_EQ(page->isSideBySide(), side) << width;
    }
}

TEST_F(SyncPageTest, TheCardReadsTheWaitingCountAndShowsTheLastErrorBeforeAnyMessage)
{
    SyncConnectedCard card(controller(), true);
    SyncState state;
    state.config.serverUrl = QStringLiteral("https://compte.exemple.cm/api");
    state.config.token = QStringLiteral("t");
    for (const auto& [pending, text] : std::vector<std::pair<int, QString>> {
             { 0, QStringLiteral("0 opération") }, { 1, QStringLiteral("1 opération") }, { 2, QStringLiteral("2 opérations") } }) {
        state.pending = pending;
        card.showState(state);
        EXPECT_EQ(card.pendingValue()->text(), text);
    }
    EXPECT_EQ(card.companyLabel()->text(), ::tr(QStringLiteral("Compte OStrel")));
    EXPECT_EQ(card.serverValue()->text(), QStringLiteral("compte.exemple.cm"));
    EXPECT_EQ(card.lastRunValue()->text(), QStringLiteral("jamais"));
    EXPECT_TRUE(card.messageKind().isEmpty());

    state.message = QStringLiteral("1 envoyée(s), 0 reçue(s)");
    card.showState(state);
    EXPECT_EQ(card.messageKind(), QStringLiteral("info"));
    state.config.lastError = QStringLiteral("Serveur injoignable");
    card.showState(state);
    EXPECT_EQ(card.messageKind(), QStringLiteral("error"));
    EXPECT_EQ(card.messageText()->text(), QStringLiteral("Serveur injoignable"));

    state.running = true;
    card.showState(state);
    EXPECT_EQ(card.syncButton()->text(), ::tr(QStringLiteral("Synchronisation…")));
    EXPECT_FALSE(card.syncButton()->isEnabled());
}

TEST_F(SyncPageTest, TheQueueTabShowsEachStatusOperationAndErrorNewestFirst)
{
    // The set-up's own changes wait in the queue too: the tab shows only the newest 300 of them.
    {
        SyncActivityCard whole(db(), {});
        EXPECT_GT(count(QStringLiteral("sync_queue")), 300);
        EXPECT_EQ(whole.queueRows().size(), 300u);
    }
    db().customStatement(QStringLiteral("DELETE FROM sync_queue"));
    addQueueRow(QStringLiteral("q1"), QStringLiteral("sale_item"), QStringLiteral("create"), QStringLiteral("synced"), {},
                QStringLiteral("2026-03-01 08:00:00"));
    addQueueRow(QStringLiteral("q2"), QStringLiteral("product"), QStringLiteral("update"), QStringLiteral("failed"),
                QStringLiteral("Refusé"), QStringLiteral("2026-03-01 09:00:00"));
    addQueueRow(QStringLiteral("q3"), QStringLiteral("customer"), QStringLiteral("delete"), QStringLiteral("conflict"), {},
                QStringLiteral("2026-03-01 10:00:00"));
    addQueueRow(QStringLiteral("q4"), QStringLiteral("product"), QStringLiteral("purge"), QStringLiteral("processing"), {},
                QStringLiteral("2026-03-01 11:00:00"));
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    EXPECT_EQ(activity->tabs()->currentIndex(), 0);
    EXPECT_EQ(activity->tabs()->tabText(0), QStringLiteral("File d'envoi"));

    struct Expected {
        QString title;
        QString chip;
        AppIconKind icon;
        bool error;
    };
    const std::vector<Expected> expected = {
        { QStringLiteral("Product — suppression"), QStringLiteral("en attente"), AppIconKind::close, false },
        { QStringLiteral("Customer — suppression"), QStringLiteral("conflit"), AppIconKind::close, false },
        { QStringLiteral("Product — modification"), QStringLiteral("échec"), AppIconKind::priceChange, true },
        { QStringLiteral("Sale item — ") + ::tr(QStringLiteral("création")), QStringLiteral("envoyée"), AppIconKind::add, false },
    };
    ASSERT_EQ(activity->queueRows().size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const CardLine line = activity->queueLineOf(int(row));
        EXPECT_EQ(line.title, expected[row].title);
        ASSERT_EQ(line.chips.size(), 1u);
        EXPECT_EQ(line.chips[0].text, ::tr(expected[row].chip));
        EXPECT_EQ(line.avatarIcon, expected[row].icon);
        EXPECT_EQ(line.details.endsWith(QStringLiteral("  •  Refusé")), expected[row].error) << line.details.toStdString();
    }
    // A new change enters the tab with no action of the screen.
    addQueueRow(QStringLiteral("q5"), QStringLiteral("product"), QStringLiteral("create"), QStringLiteral("pending"), {},
                QStringLiteral("2026-03-02 08:00:00"));
    ASSERT_TRUE(waitUntil([&] { return activity->queueRows().size() == 5; }));
    EXPECT_EQ(activity->queueRows().front().id, QStringLiteral("q5"));
    // The waiting count follows the queue too: q2 "failed", q4 "processing" and q5.
    EXPECT_EQ(controller().state()->pending, 3);
}

TEST_F(SyncPageTest, TheConflictsTabCountsTheOpenOnesAndVuClosesOneLeavingRowAndQueueAlone)
{
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits")));
    EXPECT_TRUE(activity->conflictList()->showsEmptyState());

    addConflict(QStringLiteral("c1"), QStringLiteral("product"), QStringLiteral("abcdef0123456789"),
                QStringLiteral("2026-03-01 08:00:00"));
    addConflict(QStringLiteral("c2"), QStringLiteral("sale_item"), QStringLiteral("x12"), QStringLiteral("2026-03-01 09:00:00"));
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 2; }));
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits ({a})"), { { QStringLiteral("a"), QStringLiteral("2") } }));
    EXPECT_EQ(activity->conflictLineOf(0).title, QStringLiteral("Sale item x12"));
    EXPECT_EQ(activity->conflictLineOf(1).title, QStringLiteral("Product abcdef01"));
    EXPECT_EQ(activity->conflictLineOf(0).link, ::tr(QStringLiteral("Vu")));

    const int queued = count(QStringLiteral("sync_queue"));
    const int products = count(QStringLiteral("products"));
    activity->markSeen(1);
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 1; }));
    EXPECT_EQ(activity->conflicts().front().id, QStringLiteral("c2"));
    EXPECT_EQ(activity->tabs()->tabText(1), ::tr(QStringLiteral("Conflits ({a})"), { { QStringLiteral("a"), QStringLiteral("1") } }));
    const SqlRows closed = db().customSelect(
        QStringLiteral("SELECT resolution_status, resolved_by, resolved_at FROM sync_conflicts WHERE id = 'c1'"));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].value(QStringLiteral("resolution_status")).toString(), QStringLiteral("resolved_remote"));
    EXPECT_EQ(closed[0].value(QStringLiteral("resolved_by")).toString(), m_adminId);
    EXPECT_FALSE(closed[0].value(QStringLiteral("resolved_at")).isNull());
    EXPECT_EQ(count(QStringLiteral("sync_queue")), queued);
    EXPECT_EQ(count(QStringLiteral("products")), products);
}

class ConflictDialogTest : public SyncPageTest
{
protected:
    // A product stored with the other computer's version and the conflict of this computer's.
    QString productInConflict()
    {
        const QString id = QStringLiteral("prod-0001-conflict");
        db().customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, version, sync_status) "
                                            "VALUES (?, ?, 'Riz serveur', 200, 4, 'synced')"),
                             { id, session().establishment.id });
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

    SyncConflict conflictRow(const QString& id)
    {
        return SyncConflict::fromRow(db().customSelect(QStringLiteral("SELECT * FROM sync_conflicts WHERE id = ?"), { id }).at(0));
    }
};

TEST_F(ConflictDialogTest, AMergedChoiceIsAppliedQueuedFirstAndLeavesTheConflictsTab)
{
    const QString productId = productInConflict();
    SyncPage* page = openPage();
    SyncActivityCard* activity = page->activityCard();
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().size() == 1; }));

    ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-product")), m_window.get());
    EXPECT_EQ(dialog.width(), 720);
    ASSERT_EQ(dialog.diffs().size(), 2u);
    EXPECT_TRUE(dialog.keepLocal().isEmpty());
    auto [localName, remoteName] = dialog.choicesOf(QStringLiteral("name"));
    ASSERT_TRUE(localName && remoteName);
    EXPECT_TRUE(remoteName->isChecked());
    dialog.keepAllLocal();
    EXPECT_EQ(dialog.keepLocal().size(), 2);
    dialog.keepAllRemote();
    EXPECT_TRUE(dialog.keepLocal().isEmpty());
    QTest::mouseClick(localName, Qt::LeftButton);
    EXPECT_EQ(dialog.keepLocal(), QSet<QString> { QStringLiteral("name") });
    EXPECT_TRUE(localName->isChecked());

    dialog.show();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db().customSelect(QStringLiteral("SELECT name, sale_price FROM products WHERE id = ?"), { productId })
                  .at(0).value(QStringLiteral("name")).toString(),
              QStringLiteral("Riz local"));
    EXPECT_EQ(conflictRow(QStringLiteral("c-product")).resolutionStatus, QStringLiteral("resolved_merged"));
    ASSERT_TRUE(waitUntil([&] { return activity->conflicts().empty() && !activity->queueRows().empty(); }));
    EXPECT_EQ(activity->queueRows().front().entityId, productId);
    EXPECT_EQ(activity->queueRows().front().operation, QStringLiteral("update"));
    EXPECT_EQ(activity->queueRows().front().status, QStringLiteral("pending"));
}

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

TEST_F(ConflictDialogTest, Pictures)
{
    productInConflict();
    addConflict(QStringLiteral("c-second"), QStringLiteral("customer"), QStringLiteral("cust-0002"),
                QStringLiteral("2026-03-01 09:00:00"));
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
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::en ? QStringLiteral("-en.png") : QStringLiteral("-fr.png");
        {
            SyncPage* page = openPage();
            saveScreenshot(m_window.get(), QStringLiteral("sync-connect-form") + suffix);
            delete page;
        }
        linkToAccount();
        SyncPage* page = openPage();
        saveScreenshot(m_window.get(), QStringLiteral("sync-connected-queue") + suffix);
        page->activityCard()->tabs()->setCurrentIndex(1);
        saveScreenshot(m_window.get(), QStringLiteral("sync-conflicts") + suffix);
        {
            ConflictDialog dialog(context(), conflictRow(QStringLiteral("c-product")), m_window.get());
            QTest::mouseClick(dialog.choicesOf(QStringLiteral("name")).first, Qt::LeftButton);
            dialog.show();
            saveScreenshot(&dialog, QStringLiteral("sync-conflict-dialog") + suffix);
        }
        delete page;
        context().service<SyncService>().disconnect();
        controller().reload();
    }
    I18n::setCurrent(AppLanguage::fr);
}
