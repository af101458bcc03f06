// Screens that held badly at the common screen sizes, checked at 1366 × 768 and 1600 × 900 in
// both languages: the new purchase's footnote beside a large total and its lines' columns, and
// the dashboard's chart card as high as its chart. The dialogs that grew past a small screen,
// opened on screens of those sizes: the return of an 11-line sale, the quote with five lines
// (its global discount and total beside the lines), and the work-order list's numbers whole.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "support/screenshots.h"

#include "features/dashboard/presentation/pages/dashboard_page.h"
#include "features/inventory/data/inventory_service.h"
#include "features/retail/presentation/widgets/return_dialog.h"
#include "features/sales/data/sales_service.h"
#include "features/services/presentation/widgets/lines_editor.h"
#include "features/services/presentation/widgets/quote_editor_dialog.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/work_orders_page.h"
#include "features/purchases/presentation/pages/new_purchase_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/utils/ids.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// This program's windows may open on screens of the common small sizes too (see test_main).
[[maybe_unused]] const bool commonScreens = [] {
    // This runs while the program's globals are initialised, before main(), so the variable is
    // already set when main() starts. The constant exists only for this effect; its value is not
    // read.
    qputenv("OSTREL_TEST_SCREENS", "1");
    return true;
}();

// The helpers below measure real geometry, so a test has to show its widgets and let their layout
// settle before it calls them.
class LayoutsTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
    }

    // The sale price is twice the cost, so a large cost gives a long figure in both prices.
    Product product(const QString& name, qint64 cost)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), context().requireSession().establishment.id, name);
        values.purchasePrice = cost;
        values.salePrice = cost * 2;
        return database().products().insertReturning(values);
    }

    // A window filling `screen`'s room, for the dialogs to open over.
    QWidget* windowOn(QScreen* screen)
    {
        // The fixture owns the window. A second call replaces and deletes the first one, so a
        // returned pointer is good only until the next call.
        m_window = std::make_unique<QWidget>();
        // Both the screen and the geometry are set before the window is shown, so it appears on
        // the wanted screen from the start.
        m_window->setScreen(screen);
        m_window->setGeometry(screen->availableGeometry());
        m_window->show();
        // Dialogs are placed relative to this window, so it must really be on screen before one
        // opens over it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return m_window.get();
    }

    // The dialog and each of its shown buttons inside `screen`'s room.
    static void expectWholeOn(QWidget* dialog, QScreen* screen)
    {
        // The room is the screen without the areas the desktop reserves, in global coordinates
        // like the frame of a top-level window. Every rectangle compared with it must be global
        // too.
        const QRect room = screen->availableGeometry();
        EXPECT_TRUE(room.contains(dialog->frameGeometry()))
            << dialog->objectName().toStdString() << " at " << dialog->frameGeometry().y() << ", "
            << dialog->frameGeometry().height() << " px tall";
        // Counted so that a dialog showing no button at all fails, where the loop alone would pass
        // without checking anything.
        int buttons = 0;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            ++buttons;
            // A button's position is relative to its parent, so it is mapped to the screen before
            // the comparison.
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(room.contains(global)) << button->text().toStdString() << " off the screen";
        }
        EXPECT_GT(buttons, 0);
    }

    // Shown whole, not under a scroll.
    static void expectInView(QWidget* widget)
    {
        ASSERT_TRUE(widget->isVisible());
        // The visible region is what remains once the parents have clipped the widget, so it
        // equals the full rectangle only when no edge is cut.
        EXPECT_EQ(widget->visibleRegion().boundingRect(), widget->rect()) << widget->objectName().toStdString();
        // The whole chain of parents is walked: a widget in view now could still be scrolled away
        // if any of them were a scroll area.
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget())
            EXPECT_EQ(qobject_cast<QScrollArea*>(above), nullptr) << widget->objectName().toStdString() << " scrolls";
    }

    // Matches the full size of the screen, not its available room. Gives null when no screen has
    // that size, which the caller must check.
    static QScreen* screenOf(QSize size)
    {
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().size() == size)
                return screen;
        return nullptr;
    }

    // The label shows all its lines.
    static bool whole(const QLabel* label)
    {
        if (!label->isVisible())
            return false;
        // A wrapped label is judged by the height its text needs at the present width: one that
        // needs 40 px there and has 20 is cut, whatever its size hint says.
        if (label->wordWrap())
            return label->height() >= label->heightForWidth(label->width());
        return label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height();
    }
};

// Both pages are built anew for each of the four pairs of language and size, so no layout is
// inherited from the previous pair.
TEST_F(LayoutsTest, ThePurchaseAndTheDashboardHoldAtCommonSizes)
{
    // The two costs are far apart on purpose, so that the lines' totals differ greatly in length
    // and would push their columns out of line if the width followed the text.
    const Product cheap = product(QStringLiteral("Sel"), 150);
    const Product dear = product(QStringLiteral("Groupe électrogène"), 950'000'000);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the pages are built, so that their texts are laid out in this language.
        context().language().set(language);
        for (const QSize size : { QSize(1366, 768), QSize(1600, 900) }) {
            SCOPED_TRACE(std::to_string(size.width()) + (language == AppLanguage::en ? " en" : " fr"));
            auto* purchase = new NewPurchasePage(context());
            host(purchase, size.width(), size.height());
            purchase->add(cheap);
            purchase->add(dear);
            QApplication::processEvents();
            ASSERT_EQ(purchase->lines().size(), 2U);
            // Makes the second total very long: at the cost above, 900 × 950,000,000 comes to
            // 855,000,000,000.
            purchase->lines()[1].quantity->setText(QStringLiteral("900"));
            // The new total has to be laid out before anything is measured.
            QApplication::processEvents();
            for (QLabel* label : purchase->findChildren<QLabel*>()) {
                // Only visible captions are checked, as whole() reports a hidden label as cut.
                if (label->property("role").toString() == QLatin1String("caption") && label->isVisible()) {
                    EXPECT_TRUE(whole(label)) << "cut: " << label->text().toStdString();
                }
            }
            // The totals' column does not move with their length.
            const QLabel* first = purchase->lines()[0].total;
            const QLabel* second = purchase->lines()[1].total;
            // Both labels are mapped to the page, because positions inside two different rows
            // could not be compared directly.
            EXPECT_EQ(first->mapTo(purchase, QPoint(0, 0)).x(), second->mapTo(purchase, QPoint(0, 0)).x());
            EXPECT_EQ(purchase->lines()[0].quantity->mapTo(purchase, QPoint(0, 0)).x(),
                      purchase->lines()[1].quantity->mapTo(purchase, QPoint(0, 0)).x());
            EXPECT_TRUE(whole(second)) << second->text().toStdString();

            auto* dashboard = new DashboardPage(context());
            host(dashboard, size.width(), size.height());
            // The figures arrive after the page is shown, so its height means nothing until they
            // are there.
            ASSERT_TRUE(waitUntil([&] { return dashboard->data().has_value(); }, std::chrono::seconds(10)));
            QApplication::processEvents();
            QWidget* card = dashboard->findChild<QWidget*>(QStringLiteral("chartCard"));
            QWidget* chart = dashboard->findChild<QWidget*>(QStringLiteral("dailyChart"));
            ASSERT_NE(card, nullptr);
            ASSERT_NE(chart, nullptr);
            // The card may exceed its chart by less than 120 px: with a chart of 200 px it must
            // stay under 320.
            EXPECT_LT(card->height(), chart->height() + 120) << "the chart card is far higher than its chart";
        }
    }
}

// The sale and the work orders are written once, then the two dialogs and the list are opened on
// each screen size in turn.
TEST_F(LayoutsTest, TheReturnTheQuoteAndTheWorkOrderListHoldOnCommonScreens)
{
    const AppSession& session = context().requireSession();
    const QString shop = session.establishment.id;
    PaymentMethodsCompanion cardValues = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte bancaire"),
                                                                         QStringLiteral("card"));
    // Not a cash method, so the sale and the delivery below can be paid without opening a till.
    cardValues.affectsCash = false;
    const QString card = database().paymentMethods().insertReturning(cardValues).id;

    // A sale of eleven lines.
    std::vector<CartLine> lines;
    qint64 total = 0;
    for (int i = 1; i <= 11; ++i) {
        ProductsCompanion values =
            ProductsCompanion::insert(newId(), shop, QStringLiteral("Article de rayon n° %1").arg(i));
        values.isStockable = true;
        const QString id = database().products().insertReturning(values).id;
        // Stock is received before the sale. Quantities are in thousandths, so 20000 is 20 units,
        // which covers the 2 sold on each line.
        InventoryService(database()).receive(session, id, 20000, 400, QStringLiteral("Stock initial"));
        lines.push_back({ .productId = id, .name = QStringLiteral("Article de rayon n° %1").arg(i), .quantity = 2000,
                          .unitPrice = 1000, .isStockable = true, .unitCost = 400 });
        // A quantity of 2000 is 2 units, at 1000 each. The eleven lines come to 22,000, and the
        // payment must match that sum.
        total += 2000;
    }
    const Sale sale = context().service<SalesService>()
                          .checkout(session, { .lines = lines, .payments = { { .paymentMethodId = card, .amount = total } } })
                          .sale;

    // A delivered work order and an open one.
    const QString customer =
        database().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Awa Diallo"))).id;
    ProductsCompanion labourValues = ProductsCompanion::insert(newId(), shop, QStringLiteral("Main-d'œuvre"));
    labourValues.salePrice = 125000;
    // Labour is a service without stock, so unlike the articles above it needs no receipt before
    // it is used.
    labourValues.isStockable = false;
    labourValues.productType = QStringLiteral("service");
    const QString labour = database().products().insertReturning(labourValues).id;
    WorkshopService& workshop = context().service<WorkshopService>();
    const WorkOrder delivered =
        workshop.createOrder(session, { .customerId = customer, .description = QStringLiteral("Pneus et parallélisme") });
    // The order goes through its steps in sequence: item added, started, completed, delivered. The
    // quantity 10000 is 10 units at 125,000, hence the payment of 1,250,000 on delivery.
    workshop.addItem(session, delivered.id, labour, 10000, std::nullopt);
    workshop.start(session, delivered.id);
    workshop.complete(session, delivered.id);
    workshop.deliver(session, delivered.id, { { .paymentMethodId = card, .amount = 1'250'000 } });
    // Left as created, so that the list shows one order in each state.
    const WorkOrder open = workshop.createOrder(session, { .customerId = customer, .description = QStringLiteral("Vidange") });

    for (const QSize size : { QSize(1366, 768), QSize(1600, 900) }) {
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        SCOPED_TRACE(where);
        QScreen* screen = screenOf(size);
        // Without the screens requested at the top of the file there is nothing of this size to
        // measure on, and the test stops here.
        ASSERT_NE(screen, nullptr) << "the test program's screens";
        QWidget* window = windowOn(screen);

        // « Retour client »: opened on the till, the sale found there, so it grows once shown.
        auto* giveBack = new ReturnDialog(context(), std::nullopt, window);
        // The close() below deletes the dialog, so the pointer must not be used after it.
        giveBack->setAttribute(Qt::WA_DeleteOnClose);
        // Shown without blocking, so the test can go on working in the open dialog.
        giveBack->show();
        QApplication::processEvents();
        giveBack->findChild<QLineEdit*>(QStringLiteral("returnSearchField"))->setText(sale.invoiceNumber);
        giveBack->findChild<QPushButton*>(QStringLiteral("returnSearchButton"))->click();
        QApplication::processEvents();
        // Checked before measuring: without the sale the dialog would still be at its small
        // opening size and would fit for the wrong reason.
        ASSERT_TRUE(giveBack->sale().has_value());
        expectWholeOn(giveBack, screen);
        EXPECT_TRUE(giveBack->findChild<QPushButton*>(QStringLiteral("validateReturnButton"))->isVisible());
        if (size.width() == 1366)
            saveScreenshot(giveBack, QStringLiteral("return-dialog-11-lines-1366x768.png"));
        giveBack->close();

        // « Nouveau devis » with five lines: the global discount and the total stay in view.
        auto* quote = new QuoteEditorDialog(context(), std::nullopt, window);
        quote->setAttribute(Qt::WA_DeleteOnClose);
        quote->show();
        // The editor starts with one line, so four more make the five expected below.
        for (int i = 0; i < 4; ++i)
            quote->linesEditor()->addLine();
        QApplication::processEvents();
        ASSERT_EQ(quote->linesEditor()->lines().size(), 5U);
        expectWholeOn(quote, screen);
        expectInView(quote->globalDiscountField());
        expectInView(quote->estimateLabel());
        EXPECT_TRUE(quote->estimateLabel()->text().startsWith(QStringLiteral("Total estimé"))) << quote->estimateLabel()->text().toStdString();
        if (size.width() == 1366)
            saveScreenshot(quote, QStringLiteral("quote-form-5-lines-1366x768.png"));
        quote->close();

        // The work-order list: its numbers whole, the status once.
        auto* orders = new WorkOrdersPage(context());
        host(orders, screen->availableGeometry().width() - 240, screen->availableGeometry().height() - 60);
        auto* table = orders->findChild<QTableWidget*>();
        // The list fills after the page is shown; the two rows are the delivered order and the
        // open one.
        ASSERT_TRUE(waitUntil([&] { return table->isVisible() && table->rowCount() == 2; }));
        QApplication::processEvents();
        const QStringList rows = orders->rowTexts();
        ASSERT_EQ(rows.size(), 2);
        // value(0) gives an empty text when no row has the reference, so the next check fails
        // cleanly and does not read past the end.
        const QString deliveredRow = rows.filter(delivered.reference).value(0);
        EXPECT_TRUE(deliveredRow.endsWith(QStringLiteral(" | Livré"))) << deliveredRow.toStdString();
        EXPECT_EQ(rows.filter(open.reference).size(), 1);
        // What a cell takes around its text (the style's margin on either side).
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const int column : { 0, 1, 6 }) {
                const QString text = table->item(row, column)->text();
                // The column must hold the text and its margins: with a style margin of 2 px, 2 ×
                // (2 + 1) adds 6, so a text of 80 px needs 86.
                EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(text) + margins)
                    << "cut: " << text.toStdString();
            }
            // The chip alone shows the status: its cell paints no text under it.
            EXPECT_TRUE(table->item(row, 7)->text().isEmpty());
            // Stops the test when the cell has no chip, since the next line reads the chip's size.
            ASSERT_NE(table->cellWidget(row, 7), nullptr);
            EXPECT_GE(table->columnWidth(7), table->cellWidget(row, 7)->sizeHint().width());
        }
    }
}

} // namespace
