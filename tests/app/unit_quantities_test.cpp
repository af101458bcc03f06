// A quantity follows its product's unit wherever it is typed: a product counted in pieces takes
// whole numbers only, refused over the form that asked for it (the typing kept) and again by the
// service, which then writes nothing; a weighed product keeps its decimals.

#include "support/database_snapshot.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/refusals.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/presentation/pages/inventory_page.h"
#include "features/production/data/production_service.h"
#include "features/purchases/data/purchase_service.h"
#include "features/retail/data/return_service.h"
#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/pages/pos_page.h"
#include "features/wholesale/data/wholesale_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Puts fractional quantities to the pages' forms and to the services, and expects the same refusal
// text from both. The fixture signs in, stores one product counted in « Pièce » and one in «
// Kilogramme », and hosts the screens in a stack. The form test types into the dialogs that the
// pages open, while the service test passes integers in thousandths, so 1500 stands for 1,5. Each
// refused attempt is framed by two database snapshots that must be equal, and both tests end with
// decimals accepted for the weighed product.
const QString wholeRefusal = QStringLiteral("L'unité « Pièce » se compte en nombres entiers : %1 n'est pas une quantité possible.");

class UnitQuantitiesTest : public OnboardingUiTest
{
protected:
    // The order matters: the base set-up and the sign-in come first, the shop id is read from that
    // session, and both products are stored under that shop.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        m_shop = context().requireSession().establishment.id;
        m_oil = addProduct(QStringLiteral("Huile Mayor 1 L"), QStringLiteral("Pièce"), 1500);
        m_tomatoes = addProduct(QStringLiteral("Tomates"), QStringLiteral("Kilogramme"), 800);
        m_screens = new QStackedWidget;
        host(m_screens, 1366, 768);
    }

    Product addProduct(const QString& name, const QString& unitName, qint64 price)
    {
        // The unit must already exist under this exact name. If it does not, the expectation fails
        // but the set-up goes on, which is why the id below falls back to no unit instead of
        // dereferencing an empty optional.
        const std::optional<Unit> unit = database().units().selectOne(QStringLiteral("name = ?"), { unitName });
        EXPECT_TRUE(unit) << unitName.toStdString();
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = price;
        // Integer division: 1500 gives 750 and 800 gives 400, the same figures the service test
        // passes beside its quantities.
        values.purchasePrice = price / 2;
        values.unitId = unit ? std::optional<QString>(unit->id) : std::nullopt;
        return database().products().insertReturning(values);
    }

    // The refusal on view over `dialog`: its notice, or the form's own error line.
    static QString refusalOver(QWidget* dialog)
    {
        // A visible notice wins over the form's own error line. Notices do not belong to the
        // dialog, so the tests clear them between cases to keep an old text from being read as a
        // new refusal.
        if (NoticeView* notice = Notices::current(); notice && notice->isVisible())
            return notice->message();
        // A label that is hidden or blank does not count as a refusal, so a form may keep an empty
        // error line ready.
        for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("formError")))
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                return label->text();
        // An empty string means that no refusal is on view, which the wait in the form test reads
        // as "not yet".
        return {};
    }

    QString m_shop;
    Product m_oil;
    Product m_tomatoes;
    QStackedWidget* m_screens = nullptr;
};

TEST_F(UnitQuantitiesTest, EachFormRefusesAPieceCountedInPartsAndKeepsTheTyping)
{
    auto* till = new PosPage(context());
    auto* inventory = new InventoryPage(context());
    // The stack becomes the parent of both pages, so they are destroyed with it and are not
    // deleted here.
    m_screens->addWidget(till);
    m_screens->addWidget(inventory);
    const QString oil = m_oil.id;
    // `field` is the object name of the line edit to fill, and `typed` is both the keys sent and
    // the figure expected in the refusal.
    struct FormCase {
        const char* name;
        QWidget* screen;
        std::function<void()> open;
        QString field;
        QString typed;
    };
    const std::vector<FormCase> cases = {
        { "till quantity", till, [till] { till->editQuantity(0); }, QStringLiteral("promptField"), QStringLiteral("1,5") },
        { "stock entry", inventory, [inventory, oil] { inventory->startOperation(oil, StockOperation::entry); },
          QStringLiteral("quantityField"), QStringLiteral("2,5") },
        { "stock loss", inventory, [inventory, oil] { inventory->startOperation(oil, StockOperation::loss); },
          QStringLiteral("quantityField"), QStringLiteral("0,001") },
        { "stock count", inventory, [inventory, oil] { inventory->startOperation(oil, StockOperation::count); },
          QStringLiteral("quantityField"), QStringLiteral("7,25") },
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_screens->setCurrentWidget(c.screen);
        QApplication::processEvents();
        if (c.screen == till && till->cart().empty())
            till->add(m_oil);
        const DatabaseSnapshot before = databaseSnapshot(database());
        const std::vector<CartLine> cart = till->cart();
        QString refusal;
        QString kept;
        bool open = false;
        // The handler is set up before the form opens because it answers the next dialog. It
        // copies what it sees into the outer variables, so the checks need nothing from the dialog
        // afterwards.
        answerNextDialog([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(c.field);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            // Selecting the text and pressing Backspace empties whatever the form had filled in,
            // so the field holds exactly the typed figure.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, c.typed);
            QTest::keyClick(field, Qt::Key_Return);
            // Either outcome ends the wait: a refusal on view, or a dialog that closed because it
            // took the quantity. The second case then fails on `open` without using up the five
            // seconds.
            waitUntil([&] { return !refusalOver(dialog).isEmpty() || !dialog->isVisible(); }, std::chrono::seconds(5));
            // These three are read before the notices are cleared and the dialog is rejected,
            // since both steps would wipe out what is being checked.
            open = dialog->isVisible();
            refusal = refusalOver(dialog);
            kept = field->text();
            clearNotices();
            if (dialog->isVisible())
                qobject_cast<QDialog*>(dialog)->reject();
        });
        c.open();
        clearNotices();
        EXPECT_TRUE(open) << "the form closed on a refused quantity";
        EXPECT_EQ(refusal, wholeRefusal.arg(c.typed));
        EXPECT_EQ(kept, c.typed);
        EXPECT_TRUE(databaseSnapshot(database()) == before) << "the database changed";
        // The cart is compared separately from the database, because the till's edit acts on a
        // cart line.
        EXPECT_EQ(till->cart(), cart);
    }

    // Weighed, the same figure is taken: « Tomates × 1,5 ».
    m_screens->setCurrentWidget(till);
    till->add(m_tomatoes);
    answerNextDialog([](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1,5"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    till->editQuantity(1);
    ASSERT_EQ(till->cart().size(), 2U);
    // The typed 1,5 is held as 1500 thousandths. The oil was refused for the same figure, so the
    // unit makes the difference.
    EXPECT_EQ(till->cart()[1].quantity, 1500);
}

TEST_F(UnitQuantitiesTest, EachServiceRefusesAPieceCountedInPartsAndWritesNothing)
{
    const AppSession session = context().requireSession();
    const CustomersCompanion buyer = CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Quincaillerie Ndiaye"));
    const QString customer = database().customers().insertReturning(buyer).id;
    const QString supplier =
        database().suppliers().insertReturning(SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Sodiam"))).id;
    // Two pieces sold on account, to be returned in part.
    const CartLine twoPieces { .productId = m_oil.id, .name = m_oil.name, .quantity = 2000, .unitPrice = 1500,
                               .isStockable = false };
    // Two whole pieces, 2000 thousandths, go through. The result supplies the sale id and item id
    // that the return case needs, and it is stored before the loop so that each snapshot already
    // contains it.
    const CheckoutResult sold =
        context().service<SalesService>().checkout(session, { .lines = { twoPieces }, .customerId = customer });
    // A bill of one oil from one tomato, to plan the oil's production.
    context().service<ProductionService>().saveBom(
        session, { .productId = m_oil.id, .outputQuantity = 1000, .lines = { { .componentId = m_tomatoes.id, .quantity = 1000 } } });

    // The quantity is the argument, whatever the name suggests; the fixed 1500 is the unit price.
    const auto onePieceAndAHalf = [this](qint64 quantity) {
        return CartLine { .productId = m_oil.id, .name = m_oil.name, .quantity = quantity, .unitPrice = 1500 };
    };
    // `shown` is how `quantity` must read in the refusal: thousandths with a decimal comma and no
    // trailing zeros, so 7250 reads 7,25 and 1 reads 0,001.
    struct ServiceCase {
        const char* name;
        qint64 quantity;
        const char* shown;
        std::function<void(qint64 quantity)> act;
    };
    const std::vector<ServiceCase> cases = {
        { "sale", 1500, "1,5",
          [&](qint64 q) {
              context().service<SalesService>().checkout(session, { .lines = { onePieceAndAHalf(q) }, .customerId = customer });
          } },
        { "return", 1, "0,001",
          [&](qint64 q) {
              context().service<ReturnService>().createReturn(session, { { .saleItemId = sold.items.front().id, .quantity = q } },
                                                              QStringLiteral("Abîmé"), std::nullopt, sold.sale.id);
          } },
        { "stock entry", 2500, "2,5",
          [&](qint64 q) { context().service<InventoryService>().receive(session, m_oil.id, q, 750, QString()); } },
        { "stock loss", 500, "0,5",
          [&](qint64 q) { context().service<InventoryService>().recordLoss(session, m_oil.id, q, QStringLiteral("Cassé")); } },
        { "stock count", 7250, "7,25",
          [&](qint64 q) { context().service<InventoryService>().adjustToCount(session, q, m_oil.id, QStringLiteral("Inventaire")); } },
        { "purchase order", 2500, "2,5",
          [&](qint64 q) {
              context().service<PurchaseService>().createOrder(session, { { m_oil.id, q, 750 } }, QString(), supplier);
          } },
        { "wholesale pricing", 2500, "2,5",
          [&](qint64 q) { context().service<WholesaleService>().price(customer, { { .productId = m_oil.id, .quantity = q } }); } },
        { "production order", 1500, "1,5",
          [&](qint64 q) {
              // The bill saved above gives the oil something to be produced from, so the
              // fractional quantity is what remains to be refused.
              context().service<ProductionService>().createOrder(session, QString(), QStringLiteral("2030-01-15"), m_oil.id, q);
          } },
    };
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh snapshot for each case ties an unwanted write to the service that made it.
        const DatabaseSnapshot before = databaseSnapshot(database());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { c.act(c.quantity); }), wholeRefusal.arg(QString::fromLatin1(c.shown)));
        EXPECT_TRUE(databaseSnapshot(database()) == before) << "the database changed";
    }
    // Whole pieces pass, and so do the decimals of a weighed product.
    EXPECT_NO_THROW(context().service<InventoryService>().receive(session, m_oil.id, 3000, 750, QString()));
    // The stock entry case refused 2500 for the oil; here the same 2500 passes because the
    // tomatoes are weighed.
    EXPECT_NO_THROW(context().service<InventoryService>().receive(session, m_tomatoes.id, 2500, 400, QString()));
    EXPECT_NO_THROW(context().service<PurchaseService>().createOrder(session, { { m_tomatoes.id, 1250, 400 } }, QString(), supplier));
}

} // namespace
