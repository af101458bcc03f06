// The promotions and aisles screens with their dialogs: states and texts of the list, the
// dialog's fields read back as a draft, the aisle cards and family moves, and the screenshots
// in French and English.

#include "support/database_snapshot.h"
#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/catalog/data/catalog_service.h"
#include "core/database/watched_query.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/status_chip.h"
#include "features/supermarket/presentation/pages/aisles_page.h"
#include "features/supermarket/presentation/pages/promotions_page.h"
#include "features/supermarket/presentation/pages/scales_page.h"
#include "features/supermarket/presentation/widgets/aisle_dialog.h"
#include "features/supermarket/presentation/widgets/aisle_families_dialog.h"
#include "features/supermarket/presentation/widgets/promotion_dialog.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/i18n/app_language.h"
#include "core/security/app_session.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QComboBox>
#include <QFile>
#include <QUrl>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Wednesday 10 June 2026 at 10:00, local time.
const QDateTime now(QDate(2026, 6, 10), QTime(10, 0));
// Local midnight in 2026. It serves as a first day and as an end that is itself excluded: an end
// of day(7, 1) makes 30 June the last day.
const QDateTime day(int month, int dayOfMonth) { return QDateTime(QDate(2026, month, dayOfMonth), QTime(0, 0)); }

// Base fixture of the promotions, aisles and scales tests: an administrator signed in and two
// active products without a category. Rows that a screen merely reads go straight into the tables,
// while promotions and aisles are saved through the service.
class SupermarketPagesTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        // The order matters: addProduct() takes the establishment from the session, so the sign-in
        // comes before the first product.
        AccountsUiTest::SetUp();
        signInAdmin();
        m_oil = addProduct(QStringLiteral("Huile végétale 1 l"), 1200);
        m_rice = addProduct(QStringLiteral("Riz parfumé 5 kg"), 2500);
    }

    void TearDown() override
    {
        // Notices and the language are shared by the whole process. Without this reset a test
        // ending in English would hand its language to the next one, whose expected texts are
        // French.
        clearNotices();
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // The purchase price is half the sale price in whole francs, so 1500 gives 750; the stock
    // value expected on the aisle card rests on that. An inactive product is still inserted and
    // can still be the target of a promotion.
    QString addProduct(const QString& name, qint64 salePrice, const std::optional<QString>& category = std::nullopt,
                       bool active = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.salePrice = salePrice;
        values.purchasePrice = salePrice / 2;
        values.categoryId = category;
        values.isActive = active;
        return db().products().insertReturning(values).id;
    }

    QString addCategory(const QString& name, const std::optional<QString>& aisle = std::nullopt)
    {
        CategoriesCompanion values = CategoriesCompanion::insert(newId(), session().establishment.id, name);
        values.aisleId = aisle;
        return db().categories().insertReturning(values).id;
    }

    SupermarketService& supermarket() { return context().service<SupermarketService>(); }

    // Fields a draft leaves out keep their defaults, so each caller names just those its kind of
    // promotion needs.
    Promotion save(PromotionDraft draft) { return supermarket().savePromotion(session(), draft); }

    // One promotion in each state at `now`, and one on a product no longer active.
    void seedPromotions()
    {
        // Days count from Monday as 1, so { 5, 1 } reads back as "Lun, Ven". The clock stands on a
        // Wednesday, yet this one is listed as running: the state follows the dates, not the
        // weekdays.
        save({ .name = QStringLiteral("Huile en fête"), .kind = QStringLiteral("price"), .targetType = QStringLiteral("product"),
               .targetId = m_oil, .price = 990, .startsAt = day(6, 1), .endsAt = day(7, 1), .daysOfWeek = { 5, 1 } });
        // Rates are in basis points: 1250 is 12,50 %. A start in September lies after the fixed 10
        // June, which makes this the upcoming one.
        save({ .name = QStringLiteral("Rentrée"), .kind = QStringLiteral("percent"), .targetType = QStringLiteral("all"),
               .percentBp = 1250, .startsAt = day(9, 1) });
        // The end, 1 June at 00:00, has passed by 10 June, hence the ended state.
        save({ .name = QStringLiteral("Fête des mères"), .kind = QStringLiteral("multibuy"), .targetType = QStringLiteral("all"),
               .buyQuantity = 3, .payQuantity = 2, .startsAt = day(5, 1), .endsAt = day(6, 1) });
        // Its dates include 10 June, so the switch alone explains its state. It is saved first
        // because switching off needs the id of the stored row.
        const Promotion off = save({ .name = QStringLiteral("Riz −10 %"), .kind = QStringLiteral("percent"),
                                     .targetType = QStringLiteral("product"), .targetId = m_rice, .percentBp = 1000,
                                     .startsAt = day(6, 2) });
        supermarket().setPromotionActive(session(), off.id, false);
        // The promotion stays valid and running although its product is inactive; the list then
        // has no name to show and writes "Produit : ?".
        const QString gone = addProduct(QStringLiteral("Ancien produit"), 100, std::nullopt, false);
        save({ .name = QStringLiteral("Déstockage"), .kind = QStringLiteral("percent"), .targetType = QStringLiteral("product"),
               .targetId = gone, .percentBp = 5000, .startsAt = day(6, 3) });
    }

    QString m_oil;
    QString m_rice;
};

TEST_F(SupermarketPagesTest, ThePromotionsListSortsByStateAndSaysTargetsDaysAndLabels)
{
    // The clock is set before anything is saved or shown, because the expected states are those of
    // 10 June 2026 and would change with the real date.
    FixedClock clock(now);
    seedPromotions();
    auto* page = showPage(new PromotionsPage(context()));
    ASSERT_EQ(page->shown().size(), 5u);
    const QString nnbsp = QString(QChar(0x202F));
    const QString nbsp = QString(QChar(0x00A0));
    // Running ones come first, then upcoming, ended and switched off. Within the running ones the
    // later start leads: 3 June before 1 June.
    EXPECT_EQ(page->titles(), (QStringList { QStringLiteral("Déstockage  ·  −50 %"),
                                             QStringLiteral("Huile en fête  ·  Prix promo 990") + nbsp + QStringLiteral("FCFA"),
                                             QStringLiteral("Rentrée  ·  −12,50 %"),
                                             QStringLiteral("Fête des mères  ·  3 pour 2"),
                                             QStringLiteral("Riz −10 %  ·  −10 %") }));
    // The end shown is the last day included, one day before the stored end: 1 July is written
    // 30/06/2026, and 1 June is written 31/05/2026.
    EXPECT_EQ(page->subtitles(), (QStringList { QStringLiteral("Produit : ?\nDu 03/06/2026 (sans fin)"),
                                                QStringLiteral("Produit : Huile végétale 1 l\nDu 01/06/2026 au 30/06/2026 — Lun, Ven"),
                                                QStringLiteral("Tout le magasin\nDu 01/09/2026 (sans fin)"),
                                                QStringLiteral("Tout le magasin\nDu 01/05/2026 au 31/05/2026"),
                                                QStringLiteral("Produit : Riz parfumé 5 kg\nDu 02/06/2026 (sans fin)") }));
    (void)nnbsp;
    QStringList states;
    // The chips are expected in the order of the rows, so the nth state belongs to the nth title
    // above.
    for (StatusChip* chip : page->findChildren<StatusChip*>(QStringLiteral("promotionState")))
        states << chip->text();
    EXPECT_EQ(states, (QStringList { QStringLiteral("En cours"), QStringLiteral("En cours"), QStringLiteral("À venir"),
                                     QStringLiteral("Terminée"), QStringLiteral("Désactivée") }));

    // The switch turns a promotion off; the list follows.
    const QList<ActiveSwitch*> switches = page->findChildren<ActiveSwitch*>(QStringLiteral("promotionSwitch"));
    ASSERT_EQ(switches.size(), 5);
    // The signal is emitted directly, as a click on the first row's switch would do. That row is
    // "Déstockage"; its start of 3 June puts it ahead of the rice promotion of 2 June, at index 3
    // behind the three still switched on.
    emit switches.front()->toggleRequested(false);
    // Switched off, it goes among the switched-off ones, latest start first.
    ASSERT_TRUE(waitUntil([&] { return !page->shown().at(3).isActive && page->shown().at(3).name == u"Déstockage"; }));

    // Deleting asks first, then the row leaves the list.
    answerNextDialog([](QWidget* dialog) {
        // The button is found by its French text, so this step depends on the language being
        // French. The answer is registered before remove() because the dialog opens during that
        // call.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == u"Supprimer")
                button->click();
    });
    page->remove(page->shown().front());
    ASSERT_TRUE(waitUntil([&] { return page->shown().size() == 4u; }));
}

TEST_F(SupermarketPagesTest, AnEmptyListShowsItsPlaceholder)
{
    // No fixed clock is needed here: with no promotion stored, nothing on the page depends on the
    // date.
    auto* page = showPage(new PromotionsPage(context()));
    EXPECT_TRUE(page->showsEmptyState());
    ASSERT_NE(page->newButton(), nullptr);
    // The rights are narrowed before the second page is built, and that page then has no button
    // for a new promotion. The first page, built with the administrator's rights, has one.
    narrowSessionTo({ QStringLiteral("supermarket.view") });
    auto* viewer = showPage(new PromotionsPage(context()));
    EXPECT_EQ(viewer->newButton(), nullptr);
}

TEST_F(SupermarketPagesTest, TheDialogReadsItsFieldsAsADraftInWholeLocalDays)
{
    FixedClock clock(now);
    // A promotion on a category with a weekday and an end, so that the round trip covers the
    // target, the rate, both dates and the days at once.
    const Promotion stored = save({ .name = QStringLiteral("Huile en fête"), .kind = QStringLiteral("percent"),
                                    .targetType = QStringLiteral("category"), .targetId = addCategory(QStringLiteral("Épicerie")),
                                    .percentBp = 1250, .startsAt = day(6, 1), .endsAt = day(7, 1), .daysOfWeek = { 3 } });
    // The choices offered by the dialog come from outside it. The product is not the stored
    // target, but it has to be there for the later change to a price promotion.
    PromotionDialog::Targets targets { .products = { { m_oil, QStringLiteral("Huile végétale 1 l") } },
                                       .categories = { { *stored.targetId, QStringLiteral("Épicerie") } },
                                       .aisles = {} };
    PromotionDialog dialog(context(), targets, stored, m_window.get());
    EXPECT_EQ(dialog.windowTitle(), u"Promotion Huile en fête");
    // In the field 1250 basis points lose their trailing zero, whereas the list writes the same
    // rate as 12,50 %.
    EXPECT_EQ(dialog.percentField()->text(), u"12,5");
    EXPECT_EQ(dialog.endButton()->text(), u"Au 30/06/2026 inclus");
    const PromotionDraft read = dialog.draft();
    // Reading an untouched dialog has to give back what was stored; otherwise opening a promotion
    // and saving it would alter it.
    const PromotionDraft expected = PromotionDraft::of(stored);
    EXPECT_EQ(read.kind, expected.kind);
    EXPECT_EQ(read.targetType, expected.targetType);
    EXPECT_EQ(read.targetId, expected.targetId);
    EXPECT_EQ(read.percentBp, 1250);
    EXPECT_EQ(read.startsAt, expected.startsAt);
    EXPECT_EQ(read.endsAt, expected.endsAt);
    EXPECT_EQ(read.daysOfWeek, expected.daysOfWeek);
    // The other kinds' fields keep their texts while hidden: a lot starts at 3 bought, 2 paid.
    EXPECT_EQ(read.buyQuantity, 3);
    EXPECT_EQ(read.payQuantity, 2);

    // A price is for one product: the category chosen before is dropped.
    dialog.kindBox()->setCurrentIndex(dialog.kindBox()->findData(QStringLiteral("price")));
    // Qt emits activated() when the user picks an entry, not when code calls setCurrentIndex(), so
    // the test emits it itself to run the dialog's reaction.
    emit dialog.kindBox()->activated(dialog.kindBox()->currentIndex());
    // With the kind "price" the product is the one target type left, and no target is chosen until
    // the user picks one.
    EXPECT_EQ(dialog.targetTypeBox()->count(), 1);
    EXPECT_EQ(dialog.draft().targetType, u"product");
    EXPECT_EQ(dialog.draft().targetId, std::nullopt);
    dialog.priceField()->setText(QStringLiteral("990"));
    dialog.targetBox()->setCurrentIndex(0);
    emit dialog.targetBox()->activated(0);
    // The last day equal to the start day ends at 00:00 the next day.
    dialog.setLastDay(QDate(2026, 6, 1));
    // Wednesday comes from the stored promotion and is taken off; Friday is checked before Monday
    // so that the saved order can be told from the order of the clicks.
    dialog.dayChip(3)->setChecked(false);
    dialog.dayChip(5)->setChecked(true);
    dialog.dayChip(1)->setChecked(true);
    const PromotionDraft edited = dialog.draft();
    EXPECT_EQ(edited.price, 990);
    EXPECT_EQ(edited.targetId, m_oil);
    EXPECT_EQ(edited.startsAt, day(6, 1));
    // One day from 1 June 00:00 to 2 June 00:00: a stored end equal to the start would leave no
    // time at all.
    EXPECT_EQ(edited.endsAt, day(6, 2));
    EXPECT_EQ(edited.daysOfWeek, (QSet<int> { 1, 5 }));
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read under the id of the original, which shows that the dialog updated that row rather than
    // adding another.
    const Promotion saved = *db().promotions().findById(stored.id);
    EXPECT_EQ(saved.kind, u"price");
    // Days are stored as text in ascending order, whatever the order in which they were checked.
    // The rate of the former kind is emptied, so a price promotion carries no leftover percentage.
    EXPECT_EQ(saved.daysOfWeek, u"1,5");
    EXPECT_EQ(saved.percentBp, std::nullopt);
}

TEST_F(SupermarketPagesTest, ARefusedSaveKeepsTheDialogOpenWithWhatWasTyped)
{
    FixedClock clock(now);
    // No stored promotion means a new one: the dialog proposes the clock's day as its start and no
    // end.
    PromotionDialog dialog(context(), {}, std::nullopt, m_window.get());
    // The dialog has to be shown first, or isVisible() after the refusal would be false whatever
    // submit() did.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Nouvelle promotion");
    EXPECT_EQ(dialog.startButton()->text(), u"Du 10/06/2026");
    EXPECT_EQ(dialog.endButton()->text(), u"Sans date de fin");
    dialog.nameField()->setText(QStringLiteral("Soldes"));
    dialog.percentField()->setText(QStringLiteral("abc"));
    dialog.submit();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameField()->text(), u"Soldes");
    EXPECT_EQ(count(QStringLiteral("promotions")), 0);
}

// What names no rate, and a last day before the first: each refused over the dialog with its
// sentence, the dialog open with what was typed, nothing written.
TEST_F(SupermarketPagesTest, ARateThatIsNoneAndDaysOutOfOrderAreRefusedOverTheDialog)
{
    FixedClock clock(now);
    const QString noRate = QStringLiteral("Pourcentage invalide (0 à 100 %).");
    // One row per refusal: what is typed as the rate, an optional last day, and the sentence
    // expected.
    struct Case {
        const char* percent;
        std::optional<QDate> lastDay;
        QString refusal;
    };
    // Text, a negative rate and two numbers far above 100 share one sentence. The last case has a
    // valid rate of 10, so its refusal can come from the days alone: 9 June is before the start on
    // 10 June.
    const std::vector<Case> cases {
        { "abc", std::nullopt, noRate },
        { "99999999999", std::nullopt, noRate },
        { "-5", std::nullopt, noRate },
        { "6001234567890", std::nullopt, noRate },
        { "10", QDate(2026, 6, 9), QStringLiteral("« Dernier jour » ne peut pas précéder « Premier jour ».") },
    };
    for (const Case& c : cases) {
        // Names the typed rate in a failure message, since the cases run through the same lines.
        SCOPED_TRACE(c.percent);
        PromotionDialog dialog(context(), {}, std::nullopt, m_window.get());
        dialog.show();
        // The whole shop as target needs no further choice. With a name filled in as well, what
        // remains to refuse is the rate or the days.
        dialog.targetTypeBox()->setCurrentIndex(dialog.targetTypeBox()->findData(QStringLiteral("all")));
        emit dialog.targetTypeBox()->activated(dialog.targetTypeBox()->currentIndex());
        dialog.nameField()->setText(QStringLiteral("Soldes"));
        dialog.percentField()->setText(QString::fromLatin1(c.percent));
        dialog.setStartDay(QDate(2026, 6, 10));
        if (c.lastDay)
            dialog.setLastDay(*c.lastDay);
        // Taken once the dialog is filled and just before the key press, so any difference
        // afterwards comes from that press.
        const DatabaseSnapshot before = databaseSnapshot(db());
        bool overTheDialog = false;
        // Return in the name field stands for the user validating from the keyboard, so the path
        // from the key to the refusal is covered and not submit() alone.
        const RefusedPress outcome = pressExpectingRefusal(&dialog, [&] { QTest::keyClick(dialog.nameField(), Qt::Key_Return); },
                                                           [&] {
                                                               // Looked at while the notice is up: its window must
                                                               // be the dialog itself, since a notice on the main
                                                               // window behind would not count as shown over it.
                                                               overTheDialog = Notices::current()
                                                                               && Notices::current()->window() == &dialog;
                                                           });
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.refusal));
        EXPECT_TRUE(overTheDialog);
        // Compares the contents of the fields after the refusal with those before it, so that
        // nothing typed is lost.
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(databaseSnapshot(db()), before);
    }
}

// The rate is rounded in decimal, not through a binary fraction. 1,005 % is 100.5 basis points and
// gives 101, but 1.005 * 100 in double falls just below 100.5 and would round to 100; 0,285 has
// the same trap at 28.5.
TEST_F(SupermarketPagesTest, ThePercentIsReadExactlyHalfUpToTheBasisPoint)
{
    FixedClock clock(now);
    const Promotion stored = save({ .name = QStringLiteral("Huile en fête"), .kind = QStringLiteral("percent"),
                                    .targetType = QStringLiteral("product"), .targetId = m_oil, .percentBp = 1000,
                                    .startsAt = day(6, 1), .endsAt = day(7, 1), .daysOfWeek = {} });
    PromotionDialog::Targets targets { .products = { { m_oil, QStringLiteral("Huile végétale 1 l") } }, .categories = {},
                                       .aisles = {} };
    PromotionDialog dialog(context(), targets, stored, m_window.get());
    const std::vector<std::pair<QString, qint64>> cases {
        { QStringLiteral("1,005"), 101 }, { QStringLiteral("0,285"), 29 }, { QStringLiteral("12,5"), 1250 },
        { QStringLiteral("100"), 10000 }, { QStringLiteral("0,004"), 0 },
    };
    // The same dialog reads each text in turn, since draft() works from the current fields. 0,004
    // % is 0.4 basis point and reads as the value 0, not as an absent rate.
    for (const auto& [typed, basisPoints] : cases) {
        dialog.percentField()->setText(typed);
        EXPECT_EQ(dialog.draft().percentBp, std::optional<qint64>(basisPoints)) << typed.toStdString();
    }
}

// Takes four pictures per language: the list and one dialog for each kind of promotion. The texts
// are not compared here.
TEST_F(SupermarketPagesTest, PromotionScreensInBothLanguages)
{
    FixedClock clock(now);
    seedPromotions();
    const QString aisle = supermarket().saveAisle(session(), QStringLiteral("A1"), std::nullopt, QStringLiteral("Épicerie")).id;
    const QString family = addCategory(QStringLiteral("Huiles"), aisle);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so that the page and the dialogs opened after it take
        // their texts in that language.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new PromotionsPage(context()));
        page->resize(1100, 700);
        saveScreenshot(page, QStringLiteral("promotions") + suffix);
        PromotionDialog::Targets targets { .products = { { m_oil, QStringLiteral("Huile végétale 1 l") } },
                                           .categories = { { family, QStringLiteral("Huiles") } },
                                           .aisles = { { aisle, QStringLiteral("Épicerie") } } };
        // Three of the five seeded promotions are percentages; remembering the kinds pictures the
        // first of each and avoids writing the same file name again, such as
        // promotion_dialog_percent_fr.png.
        QSet<QString> kinds;
        for (const Promotion& promotion : page->shown()) {
            if (kinds.contains(promotion.kind))
                continue;
            kinds.insert(promotion.kind);
            PromotionDialog dialog(context(), targets, promotion, m_window.get());
            dialog.show();
            saveScreenshot(&dialog, QStringLiteral("promotion_dialog_") + promotion.kind + suffix);
        }
    }
}

// Aisle "Épicerie" (A1) holds oils and rice with stock; "Frais" holds nothing; "Boissons" has no aisle.
class AislesPageTest : public SupermarketPagesTest
{
protected:
    void SetUp() override
    {
        // The base SetUp() has to run first: the session is needed to save aisles. Its two
        // products have no category and so belong to no aisle.
        SupermarketPagesTest::SetUp();
        // The last argument is the position. With 1 and 2, "Épicerie" is views().at(0) and "Frais"
        // is views().at(1), the indexes the tests use.
        m_grocery = supermarket().saveAisle(session(), QStringLiteral("A1"), std::nullopt, QStringLiteral("Épicerie"), 1);
        m_fresh = supermarket().saveAisle(session(), std::nullopt, std::nullopt, QStringLiteral("Frais"), 2);
        m_oils = addCategory(QStringLiteral("Huiles"), m_grocery.id);
        m_drinks = addCategory(QStringLiteral("Boissons"));
        const QString oil = addProduct(QStringLiteral("Huile d'arachide"), 1500, m_oils);
        const QString warehouse = db().warehouses().select().front().id;
        StockBalancesCompanion balance = StockBalancesCompanion::insert(newId(), warehouse, oil);
        // Quantities are in thousandths: 2500 is 2.5 units. At the purchase price of 750 that
        // makes the 1 875 FCFA expected on the card.
        balance.quantity = 2500;
        db().stockBalances().insertReturning(balance);
    }

    Aisle m_grocery;
    Aisle m_fresh;
    QString m_oils;
    QString m_drinks;
};

TEST_F(AislesPageTest, CardsShowFiguresAndFamiliesMoveBetweenAisles)
{
    auto* page = showPage(new AislesPage(context()));
    ASSERT_EQ(page->views().size(), 2u);
    const QString nbsp = QString(QChar(0x00A0));
    // Amounts group thousands with the narrow no-break space U+202F and put U+00A0 before the
    // currency. With ordinary spaces the comparison would fail though it looked the same on
    // screen.
    EXPECT_EQ(page->figures().value(0), (QStringList { QStringLiteral("1"), QStringLiteral("1") + QChar(0x202F) + QStringLiteral("875") + nbsp + QStringLiteral("FCFA"),
                                                       QStringLiteral("0") + nbsp + QStringLiteral("FCFA"),
                                                       QStringLiteral("0") + nbsp + QStringLiteral("FCFA") }));
    EXPECT_EQ(page->loneFamilies(), QStringList { QStringLiteral("Boissons") });
    EXPECT_EQ(page->menuActions(), (QStringList { QStringLiteral("Familles du rayon…"), QStringLiteral("Renommer / ordre"),
                                                  QStringLiteral("Supprimer") }));

    // Into "Frais": drinks checked, and oils taken from "Épicerie".
    answerNextDialog([](QWidget* dialog) {
        // The list offers the families of other aisles too. Its second entry, already held by
        // "Épicerie", warns that checking it will move it.
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("aisleFamilies"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
        EXPECT_TRUE(list->item(1)->text().endsWith(QStringLiteral("Dans un autre rayon : sera déplacée")));
        dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    });
    page->assignFamilies(page->views().at(1));
    // The tables are right as soon as the dialog is done, but the page follows its queries later;
    // that is why its own view is waited for below.
    EXPECT_EQ(db().categories().findById(m_oils)->aisleId, m_fresh.id);
    EXPECT_EQ(db().categories().findById(m_drinks)->aisleId, m_fresh.id);
    ASSERT_TRUE(waitUntil([&] { return page->loneFamilies().isEmpty() && page->views().at(1).categories.size() == 2; }));

    // Renamed with an order that is no whole number: the position stays.
    answerNextDialog([](QWidget* dialog) {
        auto* aisle = qobject_cast<AisleDialog*>(dialog);
        ASSERT_NE(aisle, nullptr);
        aisle->nameField()->setText(QStringLiteral("Frais et boissons"));
        // A text that is no number neither blocks the renaming nor resets the order: the position
        // 2 given in SetUp() remains.
        aisle->orderField()->setText(QStringLiteral("deux"));
        dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    });
    page->editAisle(page->views().at(1).aisle);
    EXPECT_EQ(db().aisles().findById(m_fresh.id)->name, u"Frais et boissons");
    EXPECT_EQ(db().aisles().findById(m_fresh.id)->position, 2);

    // A duplicate name is refused after the dialog closed, shown as a notice.
    answerNextDialog([](QWidget* dialog) {
        // Typed in lower case to show that names are compared without regard to case, accented
        // letters included. The notice quotes the name as typed, not as stored.
        qobject_cast<AisleDialog*>(dialog)->nameField()->setText(QStringLiteral("épicerie"));
        dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    });
    // Without an aisle the same dialog creates one, so the name collides with the existing
    // "Épicerie".
    page->editAisle(std::nullopt);
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), u"Le rayon « épicerie » existe déjà.");
}

TEST_F(AislesPageTest, AislesScreenAndDialogsInBothLanguages)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new AislesPage(context()));
        page->resize(1100, 700);
        saveScreenshot(page, QStringLiteral("aisles") + suffix);
        AisleDialog edit(m_grocery, m_window.get());
        edit.show();
        saveScreenshot(&edit, QStringLiteral("aisle_dialog") + suffix);
        // The temporary unique_ptr owns the watched query until the end of this declaration, long
        // enough for categoriesOf() to read it, and then frees it.
        AisleFamiliesDialog families(page->views().front(), CatalogService::categoriesOf(*std::unique_ptr<WatchedQuery>(
                                                                context().service<CatalogService>().watchCategories(session().establishment.id, nullptr))),
                                     m_window.get());
        families.show();
        saveScreenshot(&families, QStringLiteral("aisle_families_dialog") + suffix);
    }
}

// Tomates (PLU 42, 1 200 the kilogram), a reference too long and one with a letter, all sold by
// the kilogram.
class ScalesPageTest : public SupermarketPagesTest
{
protected:
    void SetUp() override
    {
        SupermarketPagesTest::SetUp();
        UnitsCompanion kg = UnitsCompanion::insert(newId(), QStringLiteral("Kilogramme"), QStringLiteral("kg"));
        // Three decimals, that is grams for a unit of one kilogram, matching weights read from
        // labels.
        kg.precision = 3;
        const QString unit = db().units().insertReturning(kg).id;
        // The article's sku serves as its PLU. The three are chosen against the default of five
        // digits: 42 fits, 123456 fits from six digits on, and OL1 can never fit because of its
        // letters.
        for (const auto& [name, sku] : { std::pair { "Tomates", "42" }, std::pair { "Jambon", "123456" }, std::pair { "Olives", "OL1" } }) {
            ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, QString::fromUtf8(name));
            values.sku = QString::fromLatin1(sku);
            values.salePrice = 1200;
            values.unitId = unit;
            db().products().insertReturning(values);
        }
    }
};

TEST_F(ScalesPageTest, PrefixesSplitMarksFollowUnsavedDigitsAndTriesUseTheEditedSettings)
{
    auto* page = showPage(new ScalesPage(context()));
    EXPECT_EQ(page->prefixField()->text(), u"20, 21, 22, 23, 24, 25, 26, 27, 28, 29");
    // Articles by name: Jambon, Olives, Tomates; 5 digits mark the long and the lettered ones.
    EXPECT_EQ(page->markedRows(), (std::vector<int> { 0, 1 }));
    // Index 2 is the six-digit choice. The signal is emitted by hand, as for the other combo
    // boxes. 123456 now fits, which leaves "Olives" at row 1 as the one marked.
    page->digitsBox()->setCurrentIndex(2);
    emit page->digitsBox()->activated(2);
    EXPECT_EQ(page->markedRows(), std::vector<int> { 1 });
    // The weight gives up the digit the PLU takes: 2 for the prefix, 6, 4 and the check digit
    // still make 13.
    EXPECT_TRUE(page->explanation()->text().contains(QStringLiteral("PLU (6 chiffres) + poids (4 chiffres)")));

    // A try with the six digits not yet saved: 21 000042 1250 reads 1.250 kg of tomatoes.
    page->testField()->setText(QStringLiteral("2100004212503"));
    page->runTest();
    // 1.25 kg at 1 200 the kilogram is 1 500. The final 3 of the code is its check digit; a wrong
    // one would not get as far as an article.
    EXPECT_EQ(page->testMessage(), QStringLiteral("Tomates : 1,25 × 1") + QChar(0x202F) + QStringLiteral("200") + QChar(0x00A0)
                                       + QStringLiteral("FCFA = 1") + QChar(0x202F) + QStringLiteral("500") + QChar(0x00A0) + QStringLiteral("FCFA"));
    page->testField()->clear();
    page->runTest();
    EXPECT_EQ(page->testMessage(), u"Code non reconnu (13 chiffres, clé de contrôle EAN-13).");
    // The check digit is right here, so the code is read as PLU 999990, which no article has; this
    // message differs from the one for an unreadable code.
    page->testField()->setText(QStringLiteral("2199999012502"));
    page->runTest();
    EXPECT_EQ(page->testMessage(), u"Code valide mais aucun article ne correspond (préfixe ou PLU inconnu).");
    // Choosing digits and running tries has written nothing: the stored settings are still the
    // defaults until save().
    EXPECT_EQ(supermarket().barcodeSettings(session().establishment.id), WeightBarcodeSettings {});

    // Semicolon, space and comma all separate, and the empty piece between two commas is dropped,
    // which leaves four prefixes.
    page->prefixField()->setText(QStringLiteral("20;21 22,,23"));
    ASSERT_TRUE(page->save());
    EXPECT_EQ(supermarket().barcodeSettings(session().establishment.id).prefixes,
              (QStringList { QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23") }));
    // At least one prefix is required: an emptied field makes save() return false and raises a
    // notice.
    page->prefixField()->clear();
    EXPECT_FALSE(page->save());
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), u"Préfixes invalides : codes à usage interne 20 à 29.");
}

TEST_F(ScalesPageTest, TheArticleFileIsSavedUnderBalancesAndOpened)
{
    // HOME is pointed into the test's folder so that the export lands there and not in the
    // documents of whoever runs the tests.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    std::vector<QUrl> opened;
    // Records the target in place of opening it on the desktop; returning true reports the opening
    // as successful.
    DesktopLauncher::recordInstead([&](const QUrl& target) {
        opened.push_back(target);
        return true;
    });
    auto* page = showPage(new ScalesPage(context()));
    ASSERT_NE(page->exportButton(), nullptr);
    const std::optional<QString> path = page->exportArticles();
    // The recorder and HOME are put back before the first assertion on the result: a failed ASSERT
    // leaves the test at once, and the recorder refers to the local vector.
    DesktopLauncher::recordInstead({});
    qputenv("HOME", home);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, m_folder.filePath(QStringLiteral("home/Documents/OStrel/Balances/articles-balances.csv")));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One article out of three is exported: with five digits "Jambon" is too long and "Olives" has
    // letters. 42 is padded to 00042, lines end in CRLF, and the prefix column takes the first one
    // configured, 20.
    EXPECT_EQ(file.readAll(), QByteArray("PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe\r\n00042;Tomates;1200;kg;0.00;20\r\n"));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ScalesPageTest, ScalesScreenInBothLanguages)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* page = showPage(new ScalesPage(context()));
        page->resize(1100, 800);
        // With the default five digits this reads 21, 00042, 01250 and the check digit 9: 1.250 kg
        // of tomatoes, so the picture shows a successful try.
        page->testField()->setText(QStringLiteral("2100042012509"));
        page->runTest();
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("scales_fr.png") : QStringLiteral("scales_en.png"));
    }
}

} // namespace
