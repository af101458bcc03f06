// Every form dialog driven by the keyboard, as it is opened from its screen: Enter in a field runs
// the form's main action, a refused save keeps the form open with what was typed and shows why
// over it, Escape cancels and writes nothing.

#include "support/database_snapshot.h"
#include "support/screenshots.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/catalog/presentation/pages/products_page.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/expenses/presentation/pages/expenses_page.h"
#include "features/inventory/presentation/pages/inventory_page.h"
#include "features/suppliers/presentation/pages/suppliers_page.h"
#include "features/users/presentation/users_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/standard_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// One line of typing: the field's object name and its text.
struct Typed {
    // The name is looked up with findChild on QLineEdit, so it must belong to a line edit
    // somewhere inside the dialog.
    QString field;
    QString text;
};

// One row of the save-and-cancel test. The form stays open between the two rounds of typing, so
// `accepted` lists only the fields to correct: the product case types "Savon" and "douze", then
// replaces "douze" with "500" and relies on "Savon" still being there for the save.
struct FormCase {
    const char* name;
    // The screen the form opens from.
    QWidget* screen;
    // The table a save adds one row to.
    QString table;
    // Opens the form from its screen; returns once the form has closed.
    std::function<void()> open;
    // Typed first, refused on Enter (by the form's own check or by the service).
    std::vector<Typed> refused;
    // Typed next over the refused texts, saved on Enter.
    std::vector<Typed> accepted;
    // A choice made before the accepted typing, where the form needs one.
    std::function<void(QWidget* dialog)> choose = {};
};

// Holds the page stack and the typing helpers shared by the tests below. A page has to go through
// show() before bringForward(), because the stack does not exist until the first show().
class FormKeysTest : public OnboardingUiTest
{
protected:
    // The sign-in comes after the base set-up and before anything else, since addProduct() takes
    // the establishment from the open session.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
    }

    // Every screen in one shown window, one on view at a time, each opening its forms over it.
    template <typename Page>
    Page* show(Page* page)
    {
        // The first page creates the stack and its window; later pages join the same one, so a
        // form opens over the same window whichever page it comes from.
        if (!m_screens) {
            m_screens = new QStackedWidget;
            host(m_screens, 1100, 700);
        }
        // Adding a page makes the stack its parent, so the stack deletes it. The first page added
        // becomes the current one and the others stay hidden until bringForward().
        m_screens->addWidget(page);
        return page;
    }

    // Events are processed after the switch so that the page is really on view before a test
    // clicks in it.
    void bringForward(QWidget* page)
    {
        m_screens->setCurrentWidget(page);
        QCoreApplication::processEvents();
    }

    // Null until show() is first called. Each test gets a new fixture object, so no page carries
    // over from one test to the next.
    QStackedWidget* m_screens = nullptr;

    // Writes straight to the products table, without the product form, and gives back the new
    // row's id. It needs a signed-in session.
    QString addProduct(const QString& name)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), context().requireSession().establishment.id, name);
        values.purchasePrice = 250;
        return database().products().insertReturning(values).id;
    }

    // Types `lines` into `dialog` (each field cleared first), then presses Enter in the last one.
    static void typeThenEnter(QWidget* dialog, const std::vector<Typed>& lines)
    {
        // Ends up as the last field typed in, which receives Enter, so `lines` must hold at least
        // one entry.
        QLineEdit* last = nullptr;
        for (const Typed& line : lines) {
            auto* field = dialog->findChild<QLineEdit*>(line.field);
            // A missing field fails the test and ends the typing there, before Enter could submit
            // a half-filled form.
            EXPECT_NE(field, nullptr) << line.field.toStdString();
            if (!field)
                return;
            field->setFocus();
            // Selecting all and pressing Backspace empties the field through key events, so a text
            // refused earlier does not stay in front of the new one: "500" over "douze" gives
            // "500", not "douze500".
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, line.text);
            last = field;
        }
        // Enter goes to the field itself and not to a button, which is what proves that the
        // keyboard alone runs the form's main action.
        QTest::keyClick(last, Qt::Key_Return);
    }

    // The refusal on view: a notice over the dialog, or the form's own error line.
    static QString refusalOver(QWidget* dialog)
    {
        // The notice is looked at first, then the error line. An empty result means that nothing
        // is refused yet, which lets callers poll this method; the two checks on the notice then
        // run at each poll that finds one.
        if (NoticeView* notice = Notices::current(); notice && notice->isVisible()) {
            // The notice has to live in the dialog's own window. One raised in the page's window
            // behind would not be over the form.
            EXPECT_EQ(notice->window(), dialog->window());
            EXPECT_LE(notice->width(), dialog->width());
            return notice->message();
        }
        // A form may hold an error label that is hidden or still empty, so only one that is
        // visible and has text counts as a refusal.
        for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("formError")))
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return {};
    }
};

// Each case opens its form twice. The first time a refused entry is corrected and saved, which
// must add exactly one row; the second time Escape must leave that count unchanged.
TEST_F(FormKeysTest, EnterSavesOrKeepsTheRefusedTypingAndEscapeCancels)
{
    // Added before the inventory page is built, because the stock entry case opens its form on
    // this product.
    const QString product = addProduct(QStringLiteral("Huile"));
    auto* products = show(new ProductsPage(context()));
    auto* customers = show(new CustomersPage(context()));
    auto* suppliers = show(new SuppliersPage(context()));
    auto* inventory = show(new InventoryPage(context()));
    auto* expenses = show(new ExpensesPage(context()));
    auto* users = show(new UsersPage(context()));
    bringForward(inventory);
    // The rows may arrive after the page is shown, so the test waits for the product to be listed
    // before any case runs.
    ASSERT_TRUE(waitUntil([inventory] { return !inventory->shownRows().empty(); }));

    // The refusals differ in kind: letters for a number, a customer with a phone but no name, a
    // supplier name made of spaces, a password of five letters. The closures hold the page
    // pointers, so the pages must outlive this list.
    const std::vector<FormCase> cases = {
        { "product", products, QStringLiteral("products"), [products] { products->newProductButton()->click(); },
          { { QStringLiteral("nameField"), QStringLiteral("Savon") },
            { QStringLiteral("saleField"), QStringLiteral("douze") } },
          { { QStringLiteral("saleField"), QStringLiteral("500") } } },
        { "customer", customers, QStringLiteral("customers"),
          [customers] { customers->findChild<QPushButton*>(QStringLiteral("newCustomerButton"))->click(); },
          { { QStringLiteral("customerPhoneField"), QStringLiteral("677 12 34 56") } },
          { { QStringLiteral("customerNameField"), QStringLiteral("Paul Essomba") } } },
        { "supplier", suppliers, QStringLiteral("suppliers"),
          [suppliers] { suppliers->findChild<QPushButton*>(QStringLiteral("newSupplierButton"))->click(); },
          { { QStringLiteral("supplierName"), QStringLiteral("   ") } },
          { { QStringLiteral("supplierName"), QStringLiteral("Brasseries du Cameroun") } } },
        { "stock entry", inventory, QStringLiteral("stock_movements"),
          [inventory, product] { inventory->startOperation(product, StockOperation::entry); },
          { { QStringLiteral("quantityField"), QStringLiteral("beaucoup") } },
          { { QStringLiteral("quantityField"), QStringLiteral("5") } } },
        { "expense", expenses, QStringLiteral("expenses"),
          [expenses] { expenses->findChild<QPushButton*>(QStringLiteral("newExpenseButton"))->click(); },
          { { QStringLiteral("expenseLabelField"), QStringLiteral("Transport") },
            { QStringLiteral("expenseAmountField"), QStringLiteral("douze") } },
          { { QStringLiteral("expenseAmountField"), QStringLiteral("1500") } },
          // Paid otherwise than in cash, which would need an open till.
          [](QWidget* dialog) {
              auto* method = dialog->findChild<QComboBox*>(QStringLiteral("expenseMethodBox"));
              // findText gives -1 when no item has this text, and setting that index would leave
              // the box without a choice.
              method->setCurrentIndex(method->findText(QStringLiteral("Mobile Money")));
          } },
        { "user", users, QStringLiteral("users"), [users] { users->createButton()->click(); },
          { { QStringLiteral("newUserFullName"), QStringLiteral("Paul Mbarga") },
            { QStringLiteral("newUserUsername"), QStringLiteral("paul") },
            { QStringLiteral("passwordEdit"), QStringLiteral("court") } },
          { { QStringLiteral("passwordEdit"), QStringLiteral("caisse2024") } } },
    };

    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        bringForward(c.screen);
        // Read for each case just before its form opens, so rows that other cases or the set-up
        // wrote do not matter.
        const int before = count(c.table);
        QString refusal;
        bool keptTyping = false;
        bool closedOnSave = false;
        // The answer is registered before the form opens, because opening it does not return until
        // the form has closed. The lambda can fill these locals by reference for the same reason.
        answerNextDialog([&](QWidget* dialog) {
            ASSERT_NE(qobject_cast<StandardDialog*>(dialog), nullptr);
            typeThenEnter(dialog, c.refused);
            // A form that closes also ends the wait, so a wrongly accepted entry fails at once and
            // does not use up the five seconds.
            waitUntil([&] { return !refusalOver(dialog).isEmpty() || !dialog->isVisible(); }, std::chrono::seconds(5));
            // Read before clearNotices(), which would take the message away.
            refusal = refusalOver(dialog);
            // The form must be open and each refused field must hold exactly what was typed. For
            // the supplier that means the three spaces, not a trimmed, empty text.
            keptTyping = dialog->isVisible();
            for (const Typed& line : c.refused)
                keptTyping = keptTyping && dialog->findChild<QLineEdit*>(line.field)->text() == line.text;
            clearNotices();
            // With the form already closed there is nothing left to correct; `closedOnSave` stays
            // false and the case fails below.
            if (!dialog->isVisible())
                return;
            if (c.choose)
                c.choose(dialog);
            typeThenEnter(dialog, c.accepted);
            closedOnSave = waitUntil([dialog] { return !dialog->isVisible(); }, std::chrono::seconds(10));
            // A form left open would keep c.open() from returning and hang the test, so it is
            // rejected and the failure is reported afterwards.
            if (!closedOnSave)
                static_cast<QDialog*>(dialog)->reject();
        });
        // Returns once the lambda above has closed the form, so the results are complete when they
        // are checked.
        c.open();
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_TRUE(keptTyping);
        EXPECT_TRUE(closedOnSave);
        // Exactly one more row, so a refused attempt that had also written one would fail here:
        // from 0 rows the count must settle at 1, not 2.
        EXPECT_TRUE(waitUntil([&] { return count(c.table) == before + 1; }, std::chrono::seconds(10)));
        clearNotices();

        // Escape closes the form with its typing unsaved.
        bool closedOnEscape = false;
        // An extra "x" is typed first, so the form has unsaved input when Escape is pressed. Its
        // visibility is read straight after the key, with no wait: Escape has to close the form at
        // once.
        answerNextDialog([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(c.accepted.back().field);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("x"));
            QTest::keyClick(field, Qt::Key_Escape);
            closedOnEscape = !dialog->isVisible();
            if (!closedOnEscape)
                static_cast<QDialog*>(dialog)->reject();
        });
        c.open();
        EXPECT_TRUE(closedOnEscape);
        // The one extra row is the one saved in the first half; the cancelled form must add none.
        EXPECT_EQ(count(c.table), before + 1);
        clearNotices();
    }
}

// Each absurd value is tried in a new form whose other fields are filled in, and the whole
// database is compared at the end.
TEST_F(FormKeysTest, AbsurdInputIsRefusedInFrenchAndWritesNothing)
{
    auto* products = show(new ProductsPage(context()));
    bringForward(products);
    struct Case {
        const char* name;
        QString field;
        QString typed;
    };
    const Case cases[] = {
        { "a price past the money type", QStringLiteral("saleField"), QStringLiteral("99999999999999999") },
        { "a negative price", QStringLiteral("saleField"), QStringLiteral("-5") },
        { "letters for a price", QStringLiteral("saleField"), QStringLiteral("douze") },
        { "a stock past the quantity bound", QStringLiteral("initialStockField"), QStringLiteral("99999999999") },
        { "letters for a stock", QStringLiteral("initialStockField"), QStringLiteral("beaucoup") },
    };
    // A snapshot covers more than a count of products would: a change to an existing row, or a row
    // in another table, would show as well.
    const DatabaseSnapshot before = databaseSnapshot(database());
    int nameLength = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        bool open = false;
        answerNextDialog([&](QWidget* dialog) {
            // A 10,000-character name, pasted: the field keeps what its column takes.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"));
            // setText cuts the text to the field's maximum length, so of the 10,000 characters 200
            // must remain, as checked after the form closes.
            name->setText(QString(10'000, QLatin1Char('n')));
            nameLength = int(name->text().size());
            // A valid price, so that a stock case is refused for its stock alone. The price cases
            // type over it.
            dialog->findChild<QLineEdit*>(QStringLiteral("saleField"))->setText(QStringLiteral("500"));
            typeThenEnter(dialog, { { c.field, c.typed } });
            waitUntil([&] { return !refusalOver(dialog).isEmpty() || !dialog->isVisible(); }, std::chrono::seconds(5));
            refusal = refusalOver(dialog);
            open = dialog->isVisible();
            for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("formError")))
                EXPECT_LE(label->width(), dialog->width());
            clearNotices();
            // Rejected whatever happened, since the click that opened the form does not return
            // before it closes.
            static_cast<QDialog*>(dialog)->reject();
        });
        products->newProductButton()->click();
        EXPECT_TRUE(open);
        EXPECT_FALSE(refusal.isEmpty());
        // A sentence, never an internal record.
        EXPECT_FALSE(refusal.contains(QStringLiteral("Companion")) || refusal.contains(QStringLiteral("Sorry")))
            << refusal.toStdString();
        // The full stop is a simple sign that the message is a whole sentence.
        EXPECT_TRUE(refusal.endsWith(u'.')) << refusal.toStdString();
        EXPECT_EQ(nameLength, 200);
    }
    EXPECT_EQ(databaseSnapshot(database()), before);
}

// Three bad credit limits must leave the database as it was; a last form then pastes texts of
// several lines and is really saved.
TEST_F(FormKeysTest, AbsurdCustomerInputIsRefusedAndPastedLinesBecomeOne)
{
    auto* customers = show(new CustomersPage(context()));
    bringForward(customers);
    const auto openForm = [customers] { customers->findChild<QPushButton*>(QStringLiteral("newCustomerButton"))->click(); };
    struct Case {
        const char* name;
        QString limit;
    };
    // Only the limit is wrong in each case, since the name is filled in too.
    const Case cases[] = {
        { "a credit limit past the money type", QStringLiteral("99999999999999999") },
        { "a negative credit limit", QStringLiteral("-5") },
        { "letters for a credit limit", QStringLiteral("douze") },
    };
    const DatabaseSnapshot before = databaseSnapshot(database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        bool open = false;
        int nameLength = 0;
        answerNextDialog([&](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("customerNameField"));
            name->setText(QString(10'000, QLatin1Char('n')));
            nameLength = int(name->text().size());
            auto* limit = dialog->findChild<QLineEdit*>(QStringLiteral("customerCreditLimitField"));
            limit->setText(c.limit);
            limit->setFocus();
            QTest::keyClick(limit, Qt::Key_Return);
            waitUntil([&] { return !refusalOver(dialog).isEmpty() || !dialog->isVisible(); }, std::chrono::seconds(5));
            refusal = refusalOver(dialog);
            open = dialog->isVisible();
            clearNotices();
            static_cast<QDialog*>(dialog)->reject();
        });
        openForm();
        EXPECT_TRUE(open);
        EXPECT_TRUE(refusal.endsWith(u'.')) << refusal.toStdString();
        EXPECT_EQ(nameLength, 200);
    }
    // Compared here and not at the end, because the form that follows does write a customer.
    EXPECT_EQ(databaseSnapshot(database()), before);

    // A name and an address pasted from a message over several lines are kept on one line each.
    QApplication::clipboard()->setText(QStringLiteral("Awa\r\nDiop"));
    answerNextDialog([](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("customerNameField"));
        name->setFocus();
        // A real paste by keyboard, so the field's own handling of pasted text is what gets
        // tested.
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("customerAddressField"));
        address->setFocus();
        // There is one clipboard, so the address can only be put there once the name has been
        // pasted.
        QApplication::clipboard()->setText(QStringLiteral("Rue 12\n\tBonapriso"));
        QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(address, Qt::Key_Return);
        if (!waitUntil([dialog] { return !dialog->isVisible(); }, std::chrono::seconds(5)))
            static_cast<QDialog*>(dialog)->reject();
    });
    openForm();
    // The refused forms wrote nothing, so the pasted customer has to be the only row.
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("customers")) == 1; }, std::chrono::seconds(5)));
    // The condition matches every row, which is enough here because the count above is one.
    const auto stored = database().customers().selectOne(QStringLiteral("1 = 1"));
    ASSERT_TRUE(stored);
    // Each run of line breaks and tabs becomes a single space: "\r\n" in the name, and "\n\t" in
    // the address.
    EXPECT_EQ(stored->fullName, QStringLiteral("Awa Diop"));
    EXPECT_EQ(stored->address, std::optional<QString>(QStringLiteral("Rue 12 Bonapriso")));
}

TEST_F(FormKeysTest, ARefusedLongNameOnScreenInBothLanguages)
{
    auto* products = show(new ProductsPage(context()));
    bringForward(products);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the form opens, so that the form is built in this language.
        I18n::setCurrent(language);
        QString refusal;
        answerNextDialog([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QString(10'000, QLatin1Char('n')));
            typeThenEnter(dialog, { { QStringLiteral("saleField"), QStringLiteral("douze") } });
            waitUntil([&] { return !refusalOver(dialog).isEmpty(); }, std::chrono::seconds(5));
            refusal = refusalOver(dialog);
            // Taken before the notices are cleared, so the refusal is in the picture. The language
            // code in the name keeps the two pictures apart.
            saveScreenshot(dialog, QStringLiteral("product-long-name-refused-%1.png").arg(AppLanguages::code(language)));
            clearNotices();
            static_cast<QDialog*>(dialog)->reject();
        });
        products->newProductButton()->click();
        EXPECT_FALSE(refusal.isEmpty());
    }
    // The language is shared by the whole program, so French is put back for the tests that run
    // after this one.
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
