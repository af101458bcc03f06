// The supplier form's validation through the service, and the suppliers screen: balances, the
// total of debts, what each right shows, and the screenshots.

#include "support/fixtures/accounts_ui_test.h"
#include "support/list_lines.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/suppliers/data/supplier_service.h"
#include "features/suppliers/presentation/pages/suppliers_page.h"
#include "features/suppliers/presentation/widgets/supplier_form.h"

#include "core/database/generated/purchase_tables.h"
#include "core/i18n/app_language.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives an empty text when no notice is showing, so a test can compare the result without checking
// for null first.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Runs the page and its form against a real service and database, with an administrator signed in.
// Tests that need fewer rights narrow the session afterwards, once their data is in place.
class SuppliersPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    void TearDown() override
    {
        // The language is shared by the whole process. Putting French back here keeps a test that
        // stops while in English from breaking the French texts expected by the next one.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    SupplierService& service() { return context().service<SupplierService>(); }

    // Gives the position of a supplier among the rows shown, or -1 when it is not listed. The
    // position serves as the line number when clicking in the list.
    static int rowOf(const SuppliersPage& page, const QString& id)
    {
        const std::vector<SupplierWithBalance>& shown = page.rows();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].supplier.id == id)
                return int(i);
        return -1;
    }

    void addPurchase(const QString& supplierId, qint64 received, qint64 returned, qint64 paid)
    {
        PurchasesCompanion values = PurchasesCompanion::insert(newId(), session().establishment.id, supplierId,
                                                               session().user.id, newId(), SystemClock {}.now(),
                                                               received, received, QStringLiteral("received"));
        values.receivedAmount = received;
        values.returnedAmount = returned;
        values.paidAmount = paid;
        db().purchases().insertReturning(values);
    }

    // Opens the form over `place`, types `name` and saves. A refusal leaves the form open: its
    // notice goes to m_refusal (with whether the name stayed as typed), then the form is cancelled.
    std::optional<Supplier> saveThroughForm(QWidget* place, const QString& name, const std::optional<Supplier>& edited = {})
    {
        // Emptied first so that a refusal left by an earlier call is not taken for one of this
        // call. It stays empty when the save succeeds.
        m_refusal.clear();
        // The answer is set up before the form opens, because showSupplierForm returns only when
        // the form has closed.
        answerNextDialog([this, name](QWidget* modal) {
            auto* form = qobject_cast<SupplierFormDialog*>(modal);
            // A failed ASSERT leaves this lambda and not the test around it.
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->focusWidget(), form->nameField());
            form->nameField()->setText(name);
            // The phone is emptied on each save. The edit at the end of the first test relies on
            // this to see a stored phone removed.
            form->phoneField()->clear();
            form->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
            // A form that is no longer visible has saved, and there is no refusal to collect.
            if (!form->isVisible())
                return;
            // The notice must be read before it is cleared, and the form must then be closed by
            // hand or the call that opened it would not return.
            m_refusal = noticeText();
            EXPECT_EQ(form->nameField()->text(), name);
            clearNotices();
            form->reject();
        });
        return showSupplierForm(place, context(), edited);
    }

    QString m_refusal;
};

TEST_F(SuppliersPageTest, TheFormSavesAndShowsTheServicesRefusals)
{
    auto* page = showPage(new SuppliersPage(context()));
    struct Case {
        QString name;
        QString notice;
    };
    const Case refused[] = {
        { QStringLiteral("   "), QStringLiteral("Le nom est obligatoire.") },
    };
    for (const Case& c : refused) {
        EXPECT_EQ(saveThroughForm(page, c.name), std::nullopt);
        EXPECT_EQ(m_refusal, c.notice);
        clearNotices();
    }
    // No row exists after the refusal, so the form did not save first and complain later.
    EXPECT_EQ(count(QStringLiteral("suppliers")), 0);

    // A name longer than its column stops at the column's 200 characters, and so does any other text.
    answerNextDialog([](QWidget* modal) {
        auto* form = qobject_cast<SupplierFormDialog*>(modal);
        ASSERT_NE(form, nullptr);
        // setText cuts the text at the field's maximum length, so 201 characters become 200 and
        // this form cannot send a name that the service would refuse as too long.
        form->nameField()->setText(QString(201, QLatin1Char('a')));
        EXPECT_EQ(form->nameField()->text().size(), 200);
        form->addressField()->setText(QString(20'000, QLatin1Char('b')));
        EXPECT_EQ(form->addressField()->text().size(), 10'000);
        form->reject();
    });
    // A cancelled form returns no supplier, just as a refused save does in the helper.
    EXPECT_EQ(showSupplierForm(page, context(), std::nullopt), std::nullopt);

    const std::optional<Supplier> saved = saveThroughForm(page, QStringLiteral("  Alpha  "));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Alpha"));
    EXPECT_EQ(noticeText(), QStringLiteral("Fournisseur enregistré."));
    // The page learns of the new row through its watched list, a little after the save, so the
    // test waits for it.
    ASSERT_TRUE(waitUntil([page] { return page->rows().size() == 1; }));

    // Gives the supplier a phone, so that the edit which follows has something to clear. The form
    // is opened on this returned record and not on the older one.
    Supplier withPhone = service().update(session(), saved->id, { .name = QStringLiteral("Alpha"), .phone = QStringLiteral("699") });
    const std::optional<Supplier> edited = saveThroughForm(page, QStringLiteral("Alpha SA"), withPhone);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->phone, std::nullopt);
    EXPECT_EQ(edited->supplierCode, QStringLiteral("FRN0001"));
}

TEST_F(SuppliersPageTest, TheListShowsBalancesTheTotalOfDebtsAndScreenshots)
{
    // Three suppliers cover the three states of a balance: 30000 owed, 25000 paid in advance, and
    // nothing due on an inactive one.
    const Supplier owed = service().create(session(), { .name = QStringLiteral("Brasseries du Cameroun"),
                                                        .contactName = QStringLiteral("M. Ngono"),
                                                        .phone = QStringLiteral("699 11 22 33") });
    addPurchase(owed.id, 100000, 10000, 60000);
    const Supplier ahead = service().create(session(), { .name = QStringLiteral("Cimencam") });
    addPurchase(ahead.id, 10000, 0, 35000);
    const Supplier idle = service().create(session(), { .name = QStringLiteral("Dormant") });
    service().setActive(session(), idle.id, false);

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page is built, so the page is made with its texts in that
        // language.
        I18n::setCurrent(language);
        auto* page = showPage(new SuppliersPage(context()));
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("suppliers_fr.png") : QStringLiteral("suppliers_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new SuppliersPage(context()));
    ASSERT_EQ(page->rows().size(), 3u);
    // The total adds debts alone. Taking off the advance of 25000 would show 5000 and hide part of
    // what is owed.
    EXPECT_EQ(page->totalLabel()->text(),
              QStringLiteral("Total des dettes fournisseurs : ") + formatMoney(&session(), 30000));
    EXPECT_EQ(page->lineOf(owed.id).amount, QStringLiteral("Dette : ") + formatMoney(&session(), 30000));
    // The balance is -25000, but the label already says it is an advance, so the amount is shown
    // without its sign.
    EXPECT_EQ(page->lineOf(ahead.id).amount, QStringLiteral("Avance : ") + formatMoney(&session(), 25000));
    EXPECT_EQ(page->lineOf(idle.id).amount, QStringLiteral("À jour"));
    EXPECT_EQ(page->lineOf(owed.id).details, QStringLiteral("FRN0001  •  M. Ngono  •  699 11 22 33  •  1 achat(s)"));
    // The size is asserted before front() is used, since reading the front of an empty list is
    // undefined.
    ASSERT_EQ(page->lineOf(idle.id).titleChips.size(), 1u);
    EXPECT_EQ(page->lineOf(idle.id).titleChips.front().text, QStringLiteral("Inactif"));

    // The spy has to be in place before the click, because it records only what is emitted after
    // it is connected.
    QSignalSpy navigation(page, &SuppliersPage::navigationRequested);
    clickLinePart(*page->suppliersList(), rowOf(*page, owed.id), CardLinePart::link);
    ASSERT_EQ(navigation.size(), 1);
    EXPECT_EQ(navigation.at(0).at(0).toString(), QStringLiteral("/purchases?supplier=") + owed.id);

    // Typing is searched once it stops.
    QTest::keyClicks(page->searchField(), QStringLiteral("cimen"));
    ASSERT_TRUE(waitUntil([page] { return page->rows().size() == 1u; }));
    // The total follows the filtered rows. Cimencam is the one line left and is in advance, so the
    // debt shown is 0 and not a negative sum.
    EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("Total des dettes fournisseurs : ") + formatMoney(&session(), 0));
}

TEST_F(SuppliersPageTest, TheListMakesNoWidgetPerLine)
{
    service().create(session(), { .name = QStringLiteral("Brasseries du Cameroun") });
    auto* page = showPage(new SuppliersPage(context()));
    // Counted with one supplier already created, so what the list needs to show a first line is
    // part of the reference.
    const int widgets = widgetsUnder(page);
    // Three padded digits give 300 distinct names, which with the first supplier make the 301 rows
    // awaited below.
    for (int i = 0; i < 300; ++i)
        service().create(session(), { .name = QStringLiteral("Fournisseur %1").arg(i, 3, 10, QLatin1Char('0')) });
    ASSERT_TRUE(waitUntil([page] { return page->rows().size() == 301u; }));
    // The count must be equal, not merely close: a single widget for each line would add 300.
    EXPECT_EQ(widgetsUnder(page), widgets);
}

TEST_F(SuppliersPageTest, RightsDecideTheButtonsAndARefusedReactivationSaysWhy)
{
    const Supplier idle = service().create(session(), { .name = QStringLiteral("Dormant") });
    // Creating and deactivating come before the session is narrowed, because the rights left
    // afterwards allow neither.
    service().setActive(session(), idle.id, false);
    narrowSessionTo({ QStringLiteral("suppliers.view"), QStringLiteral("suppliers.delete") });
    auto* page = showPage(new SuppliersPage(context()));
    // Without the right to create, the button is not built at all, so the accessor returns null
    // and not a disabled button.
    EXPECT_EQ(page->newButton(), nullptr);
    const CardLine line = page->lineOf(idle.id);
    EXPECT_TRUE(line.link.isEmpty());
    ASSERT_TRUE(line.menu);
    // The right to delete is enough for the entry to be offered, while the service asks for the
    // right to update before it reactivates. Choosing the entry therefore ends in the service's
    // refusal.
    EXPECT_EQ(page->menuEntriesOf(page->rows()[0]), QStringList { QStringLiteral("Réactiver") });
    page->toggleActive(page->rows()[0]);
    EXPECT_EQ(noticeText(), QStringLiteral("Action non autorisée (suppliers.update)."));
    // Read from the table and not from the page, to show that the refused call left the supplier
    // inactive.
    EXPECT_FALSE(db().suppliers().findById(idle.id)->isActive);
}

} // namespace
