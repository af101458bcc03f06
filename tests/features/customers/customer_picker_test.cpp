// The customer picker: which customers it proposes for a typed text, choosing one, and creating
// one on the spot, over a real installation.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/folded_search.h"
#include "support/widget_test.h"

#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/widgets/customer_picker.h"

#include "core/database/database_connection.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/i18n/translation.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks the choice of customers at three levels: the static proposals filter over a plain vector,
// the service's search in the database, and the widget itself, typed into through its field and
// popup. Customers built by this helper live only in memory, with a fresh id each; those that go
// through the service or the creation dialog are real rows. Dialog answers are armed before the
// click that opens the dialog, and the refusal they leave in s_refusal is read after it. Rights
// and language are set before showPicker builds the widget under test.
Customer customer(const QString& name, const std::optional<QString>& phone = std::nullopt)
{
    Customer row;
    row.id = newId();
    row.fullName = name;
    row.phone = phone;
    return row;
}

// Keeps the order received, so comparing the result checks the ranking as well as the matches.
QStringList namesOf(const std::vector<Customer>& customers)
{
    QStringList names;
    for (const Customer& row : customers)
        names << row.fullName;
    return names;
}

TEST(CustomerProposals, MatchNameFoldedOrPhoneAsTyped)
{
    const std::vector<Customer> customers = {
        customer(QStringLiteral("Awa Diallo"), QStringLiteral("677 12 34 56")),
        customer(QStringLiteral("Moussa KANE"), QStringLiteral("699 00 11 22")),
        customer(QStringLiteral("Hélène Mbarga")),
        customer(QStringLiteral("Helene Ngo"), QStringLiteral("655 34 00 00")),
    };
    struct Case {
        const char* typed;
        QStringList expected;
    };
    // Results keep the order of the vector, without sorting. "  KA " is trimmed and found inside
    // "KANE"; "34" is found in two phones, and the customer without a phone is simply passed over.
    const std::vector<Case> cases = {
        { "  KA ", { "Moussa KANE" } },
        { "di", { "Awa Diallo" } },
        { "34", { "Awa Diallo", "Helene Ngo" } },
        // Capitals and accents folded alike.
        { "hél", { "Hélène Mbarga", "Helene Ngo" } },
        { "HELENE", { "Hélène Mbarga", "Helene Ngo" } },
        { "", { "Awa Diallo", "Moussa KANE", "Hélène Mbarga", "Helene Ngo" } },
        { "zz", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(CustomerPicker::proposals(customers, QString::fromUtf8(c.typed))), c.expected) << c.typed;

    std::vector<Customer> named;
    for (const QString& name : foldedSearchNames())
        named.push_back(customer(name));
    // Adapts the filter to the shared folding checks, which only deal in typed texts and names.
    expectFoldedSearches([&](const QString& typed) { return namesOf(CustomerPicker::proposals(named, typed)); });

    // An empty text matches all 30 customers but only the first 20 are proposed, "Client 0" to
    // "Client 19". The size is asserted first because back() on an empty vector is undefined.
    std::vector<Customer> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(customer(QStringLiteral("Client %1").arg(i)));
    const std::vector<Customer> first = CustomerPicker::proposals(many, QString());
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.back().fullName, QStringLiteral("Client 19"));
}

class CustomerPickerTest : public OnboardingUiTest
{
protected:
    // Signing in comes after the base set-up, and the tests rely on it when they call
    // requireSession.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
    }

    // The stretch takes the spare height, so the picker stays at the top of the page at its
    // natural size.
    CustomerPicker* showPicker()
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* picker = new CustomerPicker(context(), page);
        layout->addWidget(picker);
        layout->addStretch(1);
        host(page, 420, 300);
        return picker;
    }

    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    static void answerNewCustomer(const QString& name, const QString& phone)
    {
        // Name and phone are captured by value: the lambda runs when the dialog opens, after this
        // function has returned. Each answer overwrites s_refusal, so an accepted customer does
        // not keep the previous refusal.
        answerNextDialog([name, phone](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(name);
            dialog->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"))->setText(phone);
            clickButton(dialog, QStringLiteral("createButton"));
            s_refusal = cancelIfRefused(dialog);
        });
    }

    // The refusal shown over the last "Nouveau client" dialog, which stayed open, if any.
    static inline std::optional<QString> s_refusal;
};

TEST_F(CustomerPickerTest, TypingProposesAndChoosingTellsTheCaller)
{
    CustomerPicker* picker = showPicker();
    picker->setCustomers({ customer(QStringLiteral("Awa Diallo"), QStringLiteral("677 12 34 56")),
                           customer(QStringLiteral("Moussa Kane")) });
    // The spy records only what is emitted after its creation, so it comes before the typing.
    QSignalSpy chosen(picker, &CustomerPicker::customerChosen);
    auto* field = picker->findChild<QLineEdit*>(QStringLiteral("customerField"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("kan"));
    // The completer may be attached to the field or merely be a child of the picker; both
    // arrangements lead to the same popup.
    QAbstractItemView* popup = field->completer() ? field->completer()->popup()
                                                  : picker->findChild<QCompleter*>()->popup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1);
    saveScreenshot(picker->window(), QStringLiteral("customer-picker-fr.png"));

    // Down moves to the only row and Return activates it; the choice must be announced exactly
    // once.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<Customer>().fullName, QStringLiteral("Moussa Kane"));
    EXPECT_EQ(field->text(), QStringLiteral("Moussa Kane"));

    // A new choice from the caller replaces the text; the same one leaves what was typed.
    Customer awa = customer(QStringLiteral("Awa Diallo"));
    // This customer has a fresh id and is not one of those given to setCustomers, yet the field
    // must show the name.
    picker->setSelected(awa);
    EXPECT_EQ(field->text(), QStringLiteral("Awa Diallo"));
    field->setText(QStringLiteral("Aw"));
    picker->setSelected(awa);
    EXPECT_EQ(field->text(), QStringLiteral("Aw"));
}

TEST_F(CustomerPickerTest, SearchingTheDatabaseProposesTheFirstMatchesByName)
{
    CustomerService& service = context().service<CustomerService>();
    const AppSession& session = context().requireSession();
    const auto create = [&](const QString& name, const std::optional<QString>& phone = std::nullopt) {
        return service.create(session, { .fullName = name, .phone = phone });
    };
    create(QStringLiteral("Moussa KANE"), QStringLiteral("699 00 11 22"));
    create(QStringLiteral("Awa Diallo"), QStringLiteral("677 12 34 56"));
    create(QStringLiteral("Hélène Mbarga"));
    const Customer helene = create(QStringLiteral("Helene Ngo"), QStringLiteral("655 34 00 00"));
    create(QStringLiteral("100% Bio_Shop"));
    const Customer gone = create(QStringLiteral("Kane Ancien"));
    // Deactivated directly in the table, after creation; gone still holds the id that the cases
    // below pass as the kept one.
    database().connection().execute(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), { gone.id });
    const QString shop = session.establishment.id;
    struct Case {
        const char* typed;
        std::optional<QString> kept;
        bool withInactive;
        QStringList expected;
    };
    // The inactive "Kane Ancien" comes back only when kept by id or when inactive customers are
    // asked for. "%" and "_" are plain characters: as a wildcard, "o%s" would match "Bio_Shop",
    // and it must find nothing. Rows come sorted by name with accents counted, so "Helene Ngo"
    // precedes "Hélène Mbarga" although both match "hél".
    const std::vector<Case> cases = {
        { "  ka ", std::nullopt, false, { "Moussa KANE" } },
        { "ka", gone.id, false, { "Kane Ancien", "Moussa KANE" } },
        { "KA", std::nullopt, true, { "Kane Ancien", "Moussa KANE" } },
        { "34", std::nullopt, false, { "Awa Diallo", "Helene Ngo" } },
        { "hél", std::nullopt, false, { "Helene Ngo", "Hélène Mbarga" } },
        { "HEL", std::nullopt, false, { "Helene Ngo", "Hélène Mbarga" } },
        { "0%", std::nullopt, false, { "100% Bio_Shop" } },
        { "o_s", std::nullopt, false, { "100% Bio_Shop" } },
        { "o%s", std::nullopt, false, {} },
        { "", std::nullopt, false, { "100% Bio_Shop", "Awa Diallo", "Helene Ngo", "Hélène Mbarga", "Moussa KANE" } },
        { "zz", std::nullopt, false, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(service.search(shop, { .text = QString::fromUtf8(c.typed), .withInactive = c.withInactive,
                                                  .keptId = c.kept })),
                  c.expected)
            << c.typed;
    // Three active names contain an "e" once case and accents are folded; the limit keeps the
    // first two by name and drops "Moussa KANE".
    EXPECT_EQ(namesOf(service.search(shop, { .text = QStringLiteral("e"), .limit = 2 })),
              (QStringList { "Helene Ngo", "Hélène Mbarga" }));

    // The picker asks at each keystroke: a customer created meanwhile is proposed at once.
    CustomerPicker* picker = showPicker();
    // The id supplied is that of "Helene Ngo", who does not match "ka": the single row expected
    // below shows that she is not added to the proposals regardless of the text.
    picker->searchDatabase(false, [&] { return std::optional<QString>(helene.id); });
    auto* field = picker->findChild<QLineEdit*>(QStringLiteral("customerField"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ka"));
    QAbstractItemView* popup = picker->findChild<QCompleter*>()->popup();
    ASSERT_TRUE(popup->isVisible());
    // Only "Moussa KANE" is left, as "Kane Ancien" is inactive.
    EXPECT_EQ(popup->model()->rowCount(), 1);
    create(QStringLiteral("Kadi Touré"));
    // Deleting and retyping the last letter gives the same "ka" but makes the picker search again,
    // without the caller passing it any list. The new customer then ranks first by name.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("a"));
    ASSERT_EQ(popup->model()->rowCount(), 2);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("Kadi Touré"));
}

TEST_F(CustomerPickerTest, CreatesACustomerOnTheSpot)
{
    CustomerPicker* picker = showPicker();
    QSignalSpy chosen(picker, &CustomerPicker::customerChosen);

    // A name made of spaces counts as empty: the dialog refuses it and the caller is told nothing.
    answerNewCustomer(QStringLiteral("   "), QString());
    picker->findChild<QToolButton*>(QStringLiteral("newCustomerButton"))->click();
    EXPECT_EQ(s_refusal, QStringLiteral("Le nom est obligatoire."));
    EXPECT_EQ(chosen.count(), 0);

    answerNewCustomer(QStringLiteral(" Fanta Sow "), QStringLiteral(" 690 11 22 33 "));
    picker->findChild<QToolButton*>(QStringLiteral("newCustomerButton"))->click();
    // The spy was not reset, so one signal in total also confirms that the refused attempt emitted
    // none.
    ASSERT_EQ(chosen.count(), 1);
    const Customer created = chosen.at(0).at(0).value<Customer>();
    EXPECT_EQ(created.fullName, QStringLiteral("Fanta Sow"));
    EXPECT_EQ(created.phone, QStringLiteral("690 11 22 33"));
    EXPECT_EQ(created.creditLimit, 0);
    // A single row shows that the refused attempt wrote nothing to the table.
    EXPECT_EQ(count(QStringLiteral("customers")), 1);
}

TEST_F(CustomerPickerTest, WithoutTheRightToCreateTheFieldStandsAlone)
{
    // Withdrawn before the picker is built. The button must then be absent, not merely disabled,
    // hence the search for a null pointer.
    withdrawPermission(QStringLiteral("customers.create"));
    CustomerPicker* picker = showPicker();
    EXPECT_EQ(picker->findChild<QToolButton*>(QStringLiteral("newCustomerButton")), nullptr);

    // The first picker was built in the previous language, so a second one is opened to read the
    // English placeholder.
    I18n::setCurrent(AppLanguage::en);
    CustomerPicker* english = showPicker();
    english->setCustomers({ customer(QStringLiteral("Awa Diallo")) });
    EXPECT_EQ(english->findChild<QLineEdit*>(QStringLiteral("customerField"))->placeholderText(),
              QStringLiteral("Customer *"));
}

} // namespace
