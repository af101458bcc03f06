// Every dialog with a figure to type (a quantity, a price, an amount, a rate), opened from its
// screen: what a cashier's fingers or a scanner put there by mistake (letters, 99999999999, a
// scanned barcode, -5) is refused over the dialog with a French sentence, the dialog stays open
// with the typing, and the database is left as it was. The forms open with their first field
// ready for typing, and Tab goes through them as they read.

#include "support/database_snapshot.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/catalog/presentation/pages/products_page.h"
#include "features/expenses/presentation/pages/expenses_page.h"
#include "features/inventory/presentation/pages/inventory_page.h"
#include "features/sales/presentation/pages/pos_page.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/app_settings.h"
#include "core/database/generated/catalog_tables.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/standard_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Not a number at all, so the refusal has to come from reading the text, not from a limit.
const QString letters = QStringLiteral("douze");
// Eleven digits pass what a 32-bit integer holds (2,147,483,647) but fit easily in 64 bits, as do
// the thirteen of the barcode below. Reading such text as a 64-bit number succeeds, so a refusal
// rests on a limit set for the figure.
const QString tooLarge = QStringLiteral("99999999999");
const QString barcode = QStringLiteral("6001234567890");
const QString negative = QStringLiteral("-5");

// One row of the table the first test walks through. The dialog is opened once for each text in
// `typed`, so a row with four texts opens it four times.
struct NumberCase {
    const char* name;
    QWidget* screen;
    // Opens the dialog from its screen; returns once it closed.
    std::function<void()> open;
    // The field the dialog gives the keyboard to when it opens.
    QString first;
    // The figure's field, and what is typed there.
    QString field;
    // Lists what this field is expected to refuse, not all four texts: the rows for prices and the
    // expense amount leave out the two long numbers, and those for stock leave out the negative
    // one.
    QStringList typed;
    // The other fields a save needs, filled before the figure is typed.
    std::function<void(QWidget* dialog)> fill = {};
};

class NumberFieldsTest : public OnboardingUiTest
{
protected:
    // The order matters: inserting the product needs the establishment of the open session, so the
    // sign-in comes first, and the pages the tests build later work within that same session.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        m_screens = new QStackedWidget;
        host(m_screens, 1366, 768);
        ProductsCompanion values = ProductsCompanion::insert(newId(), context().requireSession().establishment.id,
                                                             QStringLiteral("Huile"));
        values.salePrice = 1600;
        values.purchasePrice = 900;
        // The returned row carries the id the database knows the product by, so the tests can put
        // it in the cart or start a stock entry on it.
        m_product = database().products().insertReturning(values);
    }

    // The stack becomes the parent of the page and so its owner; the tests keep plain pointers. A
    // page added after the first one does not come to the front by itself, which is why the tests
    // call setCurrentWidget before opening a dialog.
    template <typename Page>
    Page* show(Page* page)
    {
        m_screens->addWidget(page);
        return page;
    }

    // The refusal on view over `dialog`: its notice, or the form's own error line.
    static QString refusalOver(QWidget* dialog)
    {
        // This runs again at each turn of a wait, so a notice over the wrong window is reported
        // from here while its text is still returned, which lets the wait end instead of running
        // out.
        if (NoticeView* notice = Notices::current(); notice && notice->isVisible()) {
            EXPECT_EQ(notice->window(), dialog->window()) << "the refusal is not shown over the dialog";
            return notice->message();
        }
        // A form may hold its error line hidden or blank until there is something to say, so both
        // are checked before its text counts as a refusal.
        for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("formError")))
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                return label->text();
        // An empty result means that nothing has been refused so far; the wait in the test polls
        // on it.
        return {};
    }

    QStackedWidget* m_screens = nullptr;
    Product m_product;
};

TEST_F(NumberFieldsTest, AMistypedFigureIsRefusedOverItsDialogWhichKeepsIt)
{
    auto* till = show(new PosPage(context()));
    auto* products = show(new ProductsPage(context()));
    auto* inventory = show(new InventoryPage(context()));
    auto* expenses = show(new ExpensesPage(context()));
    const QString productId = m_product.id;
    // Makes the `fill` step of forms where one other field is enough. The field name and text are
    // captured by value because the returned function runs long after this call has ended.
    const auto name = [](const QString& field, const QString& text) {
        return [field, text](QWidget* dialog) { dialog->findChild<QLineEdit*>(field)->setText(text); };
    };
    const QStringList all { letters, tooLarge, barcode, negative };

    // The functions capture the pages as pointers; the stack keeps those pages alive for the whole
    // loop.
    const std::vector<NumberCase> cases = {
        { "till quantity", till, [till] { till->editQuantity(0); }, QStringLiteral("promptField"),
          QStringLiteral("promptField"), all },
        { "till discount", till, [till] { till->editDiscount(); }, QStringLiteral("promptField"),
          QStringLiteral("promptField"), all },
        { "product price", products, [products] { products->newProductButton()->click(); }, QStringLiteral("nameField"),
          QStringLiteral("saleField"), { letters, negative }, name(QStringLiteral("nameField"), QStringLiteral("Savon")) },
        { "product tax", products, [products] { products->newProductButton()->click(); }, QStringLiteral("nameField"),
          QStringLiteral("taxField"), all,
          [](QWidget* dialog) {
              // With a valid name and price in place, the tax is the one figure left for the form
              // to refuse. Without them the test could pass on a complaint about another field.
              dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("Savon"));
              dialog->findChild<QLineEdit*>(QStringLiteral("saleField"))->setText(QStringLiteral("500"));
          } },
        { "product initial stock", products, [products] { products->newProductButton()->click(); },
          QStringLiteral("nameField"), QStringLiteral("initialStockField"), { letters, tooLarge, barcode },
          [](QWidget* dialog) {
              dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("Savon"));
              dialog->findChild<QLineEdit*>(QStringLiteral("saleField"))->setText(QStringLiteral("500"));
          } },
        { "stock entry", inventory, [inventory, productId] { inventory->startOperation(productId, StockOperation::entry); },
          QStringLiteral("quantityField"), QStringLiteral("quantityField"), { tooLarge, barcode } },
        { "new service price", till, [this, till] { quickServiceProduct(context(), till); }, QStringLiteral("quickServiceName"),
          QStringLiteral("quickServicePrice"), { letters, negative }, name(QStringLiteral("quickServiceName"), QStringLiteral("Rideau")) },
        { "new service tax", till, [this, till] { quickServiceProduct(context(), till); }, QStringLiteral("quickServiceName"),
          QStringLiteral("quickServiceTax"), all,
          [](QWidget* dialog) {
              dialog->findChild<QLineEdit*>(QStringLiteral("quickServiceName"))->setText(QStringLiteral("Rideau"));
              dialog->findChild<QLineEdit*>(QStringLiteral("quickServicePrice"))->setText(QStringLiteral("3500"));
          } },
        { "expense amount", expenses,
          [expenses] { expenses->findChild<QPushButton*>(QStringLiteral("newExpenseButton"))->click(); },
          QStringLiteral("expenseAmountField"), QStringLiteral("expenseAmountField"), { letters, negative },
          [](QWidget* dialog) {
              dialog->findChild<QLineEdit*>(QStringLiteral("expenseLabelField"))->setText(QStringLiteral("Transport"));
              auto* method = dialog->findChild<QComboBox*>(QStringLiteral("expenseMethodBox"));
              // The method is picked by the text shown in the list. If the text were not there,
              // findText would give -1 and the box would be left without a choice.
              method->setCurrentIndex(method->findText(QStringLiteral("Mobile Money")));
          } },
    };

    for (const NumberCase& c : cases) {
        m_screens->setCurrentWidget(c.screen);
        // Lets the page come to the front and be laid out before a dialog is opened from it.
        QApplication::processEvents();
        if (c.screen == till && till->cart().empty())
            till->add(m_product);
        for (const QString& typed : c.typed) {
            SCOPED_TRACE(std::string(c.name) + " / " + typed.toStdString());
            // Both states are taken before the dialog opens. The cart is compared on its own, next
            // to the database, since a wrong quantity or discount could show there first.
            const DatabaseSnapshot before = databaseSnapshot(database());
            const std::vector<CartLine> cart = till->cart();
            // These four outlive the dialog: they are filled while it is open and checked after it
            // has closed, when its fields can no longer be read.
            QString focused;
            QString refusal;
            QString kept;
            bool open = false;
            // The answer is set up before `open` is called, because `open` does not return until
            // the dialog has closed. Everything done to the dialog therefore happens inside this
            // function.
            answerNextDialog([&](QWidget* dialog) {
                waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                          std::chrono::seconds(3));
                // Read before `fill` and setFocus run, since the latter moves the keyboard and
                // would hide where the dialog had put it. If no focus came within the three
                // seconds, the name stays empty and the check below fails.
                focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                if (c.fill)
                    c.fill(dialog);
                auto* field = dialog->findChild<QLineEdit*>(c.field);
                ASSERT_NE(field, nullptr);
                field->setFocus();
                // Emptying the field first removes any value the form put there, so the text
                // compared at the end is exactly what was typed.
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, typed);
                QTest::keyClick(field, Qt::Key_Return);
                // A dialog that closes ends the wait too, so a figure accepted by mistake fails at
                // once instead of after five seconds.
                waitUntil([&] { return !refusalOver(dialog).isEmpty() || !dialog->isVisible(); }, std::chrono::seconds(5));
                // The state is read before the notices are cleared and the dialog is rejected, as
                // both steps would change it.
                open = dialog->isVisible();
                refusal = refusalOver(dialog);
                kept = field->text();
                clearNotices();
                // Rejecting ends the dialog, so that `open` returns. A dialog that already closed
                // on its own is left alone.
                if (dialog->isVisible())
                    qobject_cast<QDialog*>(dialog)->reject();
            });
            c.open();
            // A notice still showing here would be found by refusalOver in the next round and pass
            // for the refusal of another figure.
            clearNotices();
            EXPECT_EQ(focused, c.first) << "the dialog did not open with its first field ready";
            EXPECT_TRUE(open) << "the dialog closed on a refused figure";
            EXPECT_FALSE(refusal.isEmpty()) << "refused without a word";
            // A final full stop stands for a whole sentence, as opposed to a bare code or label.
            EXPECT_TRUE(refusal.endsWith(u'.')) << refusal.toStdString();
            EXPECT_EQ(kept, typed) << "the typing was not kept";
            EXPECT_TRUE(databaseSnapshot(database()) == before) << "the database changed";
            EXPECT_EQ(till->cart(), cart);
        }
    }
}

// Tab from the first field reaches each field of the form in reading order: down the rows, and
// left to right along a row.
TEST_F(NumberFieldsTest, TabFollowsTheFormsAsTheyRead)
{
    auto* products = show(new ProductsPage(context()));
    auto* expenses = show(new ExpensesPage(context()));
    struct FormCase {
        const char* name;
        QWidget* screen;
        std::function<void()> open;
    };
    const std::vector<FormCase> forms = {
        { "product", products, [products] { products->newProductButton()->click(); } },
        { "expense", expenses, [expenses] { expenses->findChild<QPushButton*>(QStringLiteral("newExpenseButton"))->click(); } },
        { "new service", products, [this, products] { quickServiceProduct(context(), products); } },
    };
    for (const FormCase& form : forms) {
        SCOPED_TRACE(form.name);
        m_screens->setCurrentWidget(form.screen);
        // The page is in place before its form opens, as in the test above.
        QApplication::processEvents();
        // Each field reached, where it is and what it is called, read while the form is open.
        std::vector<std::pair<QRect, QString>> reached;
        answerNextDialog([&](QWidget* dialog) {
            waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                      std::chrono::seconds(3));
            // Fields already visited; meeting one again means that Tab has gone round the form.
            std::vector<QWidget*> seen;
            for (int i = 0; i < 40; ++i) {
                QWidget* focus = QApplication::focusWidget();
                // The walk covers the fields up to the first push button. The limit of 40 steps
                // ends it should none of these conditions come true.
                if (!focus || qobject_cast<QPushButton*>(focus) || std::find(seen.begin(), seen.end(), focus) != seen.end())
                    break;
                seen.push_back(focus);
                // Global coordinates make fields with different parents comparable. Position and
                // name are copied because the widgets may be gone when the order is checked.
                reached.emplace_back(QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()), focus->objectName());
                QTest::keyClick(focus, Qt::Key_Tab);
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        form.open();
        // With fewer than two fields the loop below would compare nothing and the test would pass
        // for no reason.
        ASSERT_GE(reached.size(), 2U);
        for (size_t i = 1; i < reached.size(); ++i) {
            const QRect& a = reached[i - 1].first;
            const QRect& b = reached[i].first;
            // Two fields share a row when their centres are less than half the height of the first
            // plus 2 pixels apart. For a field 36 pixels high the bound is 20: centres 10 apart
            // are one row, so the next must lie further right; centres 48 apart are two rows, so
            // it must start lower.
            const bool sameRow = std::abs(a.center().y() - b.center().y()) < a.height() / 2 + 2;
            EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() > a.top())
                << reached[i - 1].second.toStdString() << " then " << reached[i].second.toStdString();
        }
    }
}

// What the shop was set up with: a new product and a service made on the spot start at the
// shop's tax; a name pasted past its column is cut, and says so.
TEST_F(NumberFieldsTest, NewItemsTakeTheShopsTaxAndACutNameSaysSo)
{
    // The rate is stored in hundredths of a percent: 1925 is shown as 19,25 in both forms. It is
    // written before they open, as they take their starting value from it.
    AppSettings(database()).write(QStringLiteral("default_tax_rate_bp"), QStringLiteral("1925"),
                                  context().requireSession().establishment.id);
    auto* products = show(new ProductsPage(context()));
    m_screens->setCurrentWidget(products);
    QApplication::processEvents();
    QString tax;
    QString notice;
    qsizetype kept = 0;
    answerNextDialog([&](QWidget* dialog) {
        tax = dialog->findChild<QLineEdit*>(QStringLiteral("taxField"))->text();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"));
        name->setFocus();
        QApplication::clipboard()->setText(QString(10'000, QLatin1Char('n')));
        // A real paste by keyboard, so the text takes the same way as a user's: of 10,000
        // characters 200 must stay, and a notice must tell of the cut.
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        waitUntil([] { return Notices::current() != nullptr; }, std::chrono::seconds(3));
        // If no notice came in time the text stays empty and the comparison below fails, without
        // reading through a null pointer.
        notice = Notices::current() ? Notices::current()->message() : QString();
        kept = name->text().size();
        clearNotices();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    products->newProductButton()->click();
    EXPECT_EQ(tax, QStringLiteral("19,25"));
    EXPECT_EQ(kept, 200);
    EXPECT_EQ(notice, QStringLiteral("Texte coupé à 200 caractères (le maximum)."));

    QString serviceTax;
    answerNextDialog([&](QWidget* dialog) {
        serviceTax = dialog->findChild<QLineEdit*>(QStringLiteral("quickServiceTax"))->text();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    quickServiceProduct(context(), products);
    EXPECT_EQ(serviceTax, QStringLiteral("19,25"));
}

} // namespace
