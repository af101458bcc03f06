// The reception and asset dialogs offscreen: the asset chosen by itself or not, the mileage and
// promised day read before the service, a new asset switching the customer, the asset kinds'
// labels and the owner required, and "Réception" on the board opening the new order's page.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"

#include "core/database/generated/partner_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/segmented_control.h"

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Sets up one customer with a single car and one with no asset, which are the two starting points
// the asset choice depends on. The session has just the three workshop rights the dialogs need.
class WorkOrderDialogTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create"), QStringLiteral("workshop.update") });
        const QString shop = session().establishment.id;
        m_jean = customer(QStringLiteral("Jean Mbarga"));
        m_awa = customer(QStringLiteral("Awa Diallo"));
        // Comes after the rights and the owner are in place, as the car is created through the
        // service under this session.
        m_car = asset(m_jean, QStringLiteral("Toyota Corolla"), QStringLiteral("LT 123 AB"));
    }

    Customer customer(const QString& name)
    {
        return db().customers().insertReturning(CustomersCompanion::insert(newId(), session().establishment.id, name));
    }

    // Goes through the service instead of the table, so the asset gets the same checks and
    // normalisation as one entered by a user.
    WorkshopAsset asset(const Customer& owner, const QString& label, const QString& identifier = {})
    {
        return context().service<WorkshopService>().createAsset(
            session(), { .customerId = owner.id, .label = label, .identifier = identifier });
    }

    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }

    // Holds today at 10 March 2026, which makes 09/03/2026 a day before the intake and 12/03/2026
    // a day after it.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    Customer m_jean;
    Customer m_awa;
    WorkshopAsset m_car;
};

TEST_F(WorkOrderDialogTest, TheOnlyAssetIsChosenByItselfAndAnotherCustomerClearsIt)
{
    // Without an order detail the dialog opens as a new reception.
    WorkOrderDialog dialog(context(), std::nullopt, m_window.get());
    dialog.show();
    // Assets belong to a customer, so neither choosing nor adding one is possible until a customer
    // is set.
    EXPECT_FALSE(dialog.assetChoice()->isEnabled());
    EXPECT_FALSE(dialog.newAssetButton()->isEnabled());
    dialog.chooseCustomer(m_jean);
    EXPECT_EQ(dialog.assetId(), m_car.id);
    EXPECT_EQ(dialog.assetChoice()->currentText(), QStringLiteral("Toyota Corolla — LT 123 AB"));
    EXPECT_TRUE(dialog.newAssetButton()->isEnabled());

    // Two assets: none is chosen.
    asset(m_awa, QStringLiteral("Peugeot 308"));
    // Both assets are added while the dialog is open and before the customer is chosen, so that
    // choice has to read them from the database.
    asset(m_awa, QStringLiteral("Groupe électrogène"));
    dialog.chooseCustomer(m_awa);
    EXPECT_EQ(dialog.assetId(), std::nullopt);
    EXPECT_EQ(dialog.assetChoice()->currentText(), QStringLiteral("— Aucun"));
    // The entry for no asset comes first, followed by the two assets.
    EXPECT_EQ(dialog.assetChoice()->count(), 3);
    dialog.assetChoice()->setCurrentIndex(2);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to let the dialog take the new selection.
    emit dialog.assetChoice()->activated(2);
    ASSERT_TRUE(dialog.assetId());

    // Choosing Jean again clears Awa's asset before his only one is chosen.
    dialog.chooseCustomer(m_jean);
    EXPECT_EQ(dialog.assetId(), m_car.id);
}

// A reception typed from the keyboard: the request, a promised day before the intake refused
// over the dialog by Enter with both days kept, then a later day and Enter records the order.
TEST_F(WorkOrderDialogTest, AReceptionTypedFromTheKeyboard)
{
    WorkOrderDialog dialog(context(), std::nullopt, m_window.get());
    dialog.show();
    // Key presses and focus need a window that is really on screen, so the test waits for it
    // before typing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.chooseCustomer(m_jean);
    QTest::keyClicks(dialog.descriptionField(), QStringLiteral("Bruit au freinage"));
    // The day field is a composite widget; the keys have to go to the line edit inside it.
    auto* promised = dialog.promisedField()->findChild<QLineEdit*>();
    ASSERT_TRUE(promised);
    promised->setFocus();
    // Selecting everything makes the typed day replace the field's content instead of adding to
    // it.
    promised->selectAll();
    QTest::keyClicks(promised, QStringLiteral("09/03/2026"));
    QTest::keyClick(promised, Qt::Key_Return);
    EXPECT_EQ(noticeText(), QStringLiteral("« Prévu pour le » ne peut pas précéder « Date de réception »."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(promised->text(), QStringLiteral("09/03/2026"));
    EXPECT_EQ(dialog.descriptionField()->toPlainText(), QStringLiteral("Bruit au freinage"));
    EXPECT_EQ(count(QStringLiteral("work_orders")), 0);
    // Removes the refusal so that it cannot be mistaken for a notice raised by the second attempt.
    clearNotices();
    promised->selectAll();
    QTest::keyClicks(promised, QStringLiteral("12/03/2026"));
    QTest::keyClick(promised, Qt::Key_Return);
    // Asserted before the order is read, since saved() is empty until a save succeeds.
    ASSERT_TRUE(dialog.saved());
    EXPECT_EQ(dialog.saved()->expectedEndDate, QStringLiteral("2026-03-12"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(WorkOrderDialogTest, WhatTheDialogReadsBeforeTheService)
{
    WorkOrderDialog dialog(context(), std::nullopt, m_window.get());
    dialog.show();
    dialog.descriptionField()->setPlainText(QStringLiteral("Bruit au freinage"));
    dialog.save();
    EXPECT_EQ(noticeText(), QStringLiteral("Choisissez le client."));
    clearNotices();
    // This also selects his only car, so from here on the mileage and the promised day are the
    // only inputs that can be refused.
    dialog.chooseCustomer(m_jean);

    struct Case {
        const char* name;
        QString mileage;
        QString promised;
        QString notice;
    };
    // One input is wrong at a time: the day cases carry a valid mileage, the mileage cases an
    // empty day, which is allowed. The day before the intake is computed from the clock rather
    // than written out. A comma is refused, while a space between thousands is not.
    const std::vector<Case> refused {
        { "unreadable promised day", QStringLiteral("12 500"), QStringLiteral("32/13/2026"),
          QStringLiteral("« Prévu pour le » : saisissez une date au format JJ/MM/AAAA.") },
        { "letters for the promised day", QStringLiteral("12 500"), QStringLiteral("demain"),
          QStringLiteral("« Prévu pour le » : saisissez une date au format JJ/MM/AAAA.") },
        { "planned before its intake", QStringLiteral("12 500"), CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), -1)),
          QStringLiteral("« Prévu pour le » ne peut pas précéder « Date de réception ».") },
        { "decimal comma", QStringLiteral("12,5"), QString(), QStringLiteral("Kilométrage invalide.") },
        { "letters", QStringLiteral("12 km"), QString(), QStringLiteral("Kilométrage invalide.") },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        dialog.mileageField()->setText(c.mileage);
        dialog.promisedField()->setText(c.promised);
        EXPECT_FALSE(dialog.save());
        EXPECT_EQ(noticeText(), c.notice);
        // A refusal must leave the button usable and the typed text in place, so the user can
        // correct the input and try again.
        EXPECT_TRUE(dialog.saveButton()->isEnabled());
        EXPECT_EQ(dialog.descriptionField()->toPlainText(), QStringLiteral("Bruit au freinage"));
        EXPECT_EQ(count(QStringLiteral("work_orders")), 0);
        clearNotices();
    }

    // Thousands typed with a no-break space, a day with one-digit day and month.
    dialog.mileageField()->setText(QStringLiteral("12\u00A0500"));
    dialog.promisedField()->setText(QStringLiteral("5/4/2026"));
    // The day is read day first, so 5/4/2026 is stored as 2026-04-05, and the no-break space is
    // dropped, giving 12500.
    ASSERT_TRUE(dialog.save());
    const WorkOrder order = *dialog.saved();
    EXPECT_EQ(order.mileage, 12500);
    EXPECT_EQ(order.expectedEndDate, QStringLiteral("2026-04-05"));
    EXPECT_EQ(order.assetId, m_car.id);
    EXPECT_EQ(order.customerId, m_jean.id);

    // Editing keeps the reception as stored, mileage in plain digits and the day as shown.
    const std::optional<WorkOrderDetail> detail = context().service<WorkshopService>().detail(session().establishment.id, order.id);
    // The detail is optional, and an empty one would open the next dialog as a new reception
    // instead of an edit.
    ASSERT_TRUE(detail);
    WorkOrderDialog edit(context(), detail, m_window.get());
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Ordre ") + order.reference);
    EXPECT_EQ(edit.mileageField()->text(), QStringLiteral("12500"));
    EXPECT_EQ(edit.promisedField()->text(), QStringLiteral("05/04/2026"));
    EXPECT_EQ(edit.assetId(), m_car.id);
    EXPECT_EQ(edit.saveButton()->text(), QStringLiteral("Enregistrer"));
    // An ordinary space between thousands is accepted as well, and the edit saves 12600.
    edit.mileageField()->setText(QStringLiteral("12 600"));
    ASSERT_TRUE(edit.save());
    EXPECT_EQ(edit.saved()->mileage, 12600);
}

TEST_F(WorkOrderDialogTest, ANewAssetForAnotherOwnerSwitchesTheCustomer)
{
    WorkOrderDialog dialog(context(), std::nullopt, m_window.get());
    dialog.show();
    dialog.chooseCustomer(m_jean);
    // The answer is registered before newAsset() opens the dialog, because it has to be ready when
    // that dialog appears.
    answerNextDialog([&](QWidget* opened) {
        auto* assets = qobject_cast<AssetDialog*>(opened);
        // A failed ASSERT here leaves only the lambda, not the whole test.
        ASSERT_TRUE(assets);
        // The new asset is first proposed for the reception's customer; the next step changes that
        // owner.
        EXPECT_EQ(assets->owner()->id, m_jean.id);
        assets->chooseOwner(m_awa);
        assets->labelField()->setText(QStringLiteral("Honda CRV"));
        assets->submit();
    });
    dialog.newAsset();
    // The reception follows the owner of the saved asset. Keeping the first customer would pair
    // him with an asset that belongs to someone else.
    EXPECT_EQ(dialog.customer()->id, m_awa.id);
    ASSERT_TRUE(dialog.assetId());
    EXPECT_EQ(dialog.assetChoice()->currentText(), QStringLiteral("Honda CRV"));
    EXPECT_EQ(db().workshopAssets().findById(*dialog.assetId())->customerId, m_awa.id);
}

TEST_F(WorkOrderDialogTest, AssetDialogLabelsByKindAndTheOwnerRequired)
{
    // The two empty arguments mean that there is no asset to edit and no owner to propose.
    AssetDialog dialog(context(), std::nullopt, std::nullopt, m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nouveau véhicule ou équipement"));
    EXPECT_EQ(dialog.labelCaption()->text(), QStringLiteral("Marque et modèle *"));
    EXPECT_EQ(dialog.identifierCaption()->text(), QStringLiteral("Immatriculation"));
    EXPECT_EQ(dialog.serialCaption()->text(), QStringLiteral("N° de châssis (VIN)"));
    // The second segment is equipment. Switching renames the captions in place, because the same
    // three fields serve both kinds.
    dialog.kindChoice()->segments()[1]->click();
    EXPECT_EQ(dialog.kind(), AssetKind::equipment);
    EXPECT_EQ(dialog.labelCaption()->text(), QStringLiteral("Désignation *"));
    EXPECT_EQ(dialog.labelField()->placeholderText(), QStringLiteral("ex. Groupe électrogène 5 kVA"));
    EXPECT_EQ(dialog.identifierCaption()->text(), QStringLiteral("Référence"));
    EXPECT_EQ(dialog.serialCaption()->text(), QStringLiteral("N° de série"));

    dialog.labelField()->setText(QStringLiteral("Groupe électrogène 5 kVA"));
    EXPECT_FALSE(dialog.save());
    // The wording is the dialog's own: the service would say "Choisissez le client.", so the
    // dialog checks the owner before calling it.
    EXPECT_EQ(noticeText(), QStringLiteral("Choisissez le propriétaire."));
    clearNotices();
    dialog.chooseOwner(m_awa);
    // A year that is no whole number goes to the service as -1, which refuses it.
    dialog.yearField()->setText(QStringLiteral("deux mille"));
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Année invalide."));
    EXPECT_EQ(dialog.labelField()->text(), QStringLiteral("Groupe électrogène 5 kVA"));
    clearNotices();
    // Spaces around the year are ignored, so this is read as 2019.
    dialog.yearField()->setText(QStringLiteral(" 2019 "));
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(dialog.saved()->kind, AssetKind::equipment);
    EXPECT_EQ(dialog.saved()->year, 2019);

    // Editing starts from the asset and its owner.
    AssetDialog edit(context(), m_car, std::nullopt, m_window.get());
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Toyota Corolla — LT 123 AB"));
    // No owner was passed in, so the dialog finds him through the asset's customer.
    EXPECT_EQ(edit.owner()->id, m_jean.id);
    edit.labelField()->setText(QStringLiteral("Toyota Corolla Verso"));
    ASSERT_TRUE(edit.save());
    // Read back from the database, which proves that the edit reached the row and not just the
    // dialog.
    EXPECT_EQ(db().workshopAssets().findById(m_car.id)->label, QStringLiteral("Toyota Corolla Verso"));
}

TEST_F(WorkOrderDialogTest, ReceptionFromTheBoardOpensTheNewOrder)
{
    auto* page = showPage(new WorkshopBoardPage(context()));
    ASSERT_TRUE(page->receptionButton());
    QString asked;
    // The request is recorded, not followed, so the test can compare the path. Passing the page as
    // context ends the connection when the page is destroyed.
    QObject::connect(&context().navigation(), &NavigationRequests::requested, page, [&](const QString& to) { asked = to; });
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<WorkOrderDialog*>(opened);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Réception — nouvel ordre de travail"));
        dialog->chooseCustomer(m_jean);
        dialog->descriptionField()->setPlainText(QStringLiteral("Vidange"));
        dialog->saveButton()->click();
    });
    // The click opens the reception dialog, which the answer registered above fills in and saves,
    // so the order can be read on the next line.
    page->receptionButton()->click();
    const std::vector<WorkOrder> orders = db().workOrders().select();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(asked, QStringLiteral("/workshop/order/") + orders.front().id);

    // Without "workshop.create" there is no reception.
    narrowSessionTo({ QStringLiteral("workshop.view") });
    // A second page is built under the reduced rights. Its button is absent altogether, not merely
    // disabled, so callers have to expect a null pointer.
    auto* reader = showPage(new WorkshopBoardPage(context()));
    EXPECT_EQ(reader->receptionButton(), nullptr);
}

} // namespace
