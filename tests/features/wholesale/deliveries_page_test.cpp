// The deliveries screen and the two delivery-note dialogs: the strip of sales to deliver, the
// status filter and the search, preparing a note with what is left, delivering and cancelling
// it, the refusals shown, and their screenshots.

#include "wholesale_ui_test.h"

#include "support/database_snapshot.h"

#include "support/screenshots.h"

#include "features/wholesale/presentation/pages/deliveries_page.h"
#include "features/wholesale/presentation/widgets/delivery_note_detail_dialog.h"
#include "features/wholesale/presentation/widgets/delivery_note_dialog.h"

#include "core/platform/desktop_launcher.h"
#include "shared/widgets/day_field.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each test starts from one order by a reseller with a known address: 10 units of water and 2.5 of
// rice, nothing delivered yet. Tests then prepare notes on the water line through note() and
// compare what the page and the dialogs show with what is left.
class DeliveriesPageTest : public WholesaleUiTest
{
protected:
    void SetUp() override
    {
        WholesaleUiTest::SetUp();
        // The filter is shared and outlives the pages, so a search or status left by an earlier
        // test would hide notes from this one.
        DeliveryFilter::current() = {};
        // Only the address is filled in. It is the one the dialogs and the page's subtitles are
        // expected to show.
        CustomersCompanion address;
        address.address = std::optional<QString>(QStringLiteral("Marché Sandaga, Dakar"));
        db().customers().update(address, QStringLiteral("id = ?"), { m_reseller });
        // Quantities are in thousandths of a unit: 10000 is 10 and 2500 is 2.5, shown as "2,5" in
        // French.
        m_order = wholesale().createOrder(session(), { .customerId = m_reseller,
                                                       .lines = { { .productId = m_water, .quantity = 10000 },
                                                                  { .productId = m_rice, .quantity = 2500 } } });
    }
    void TearDown() override
    {
        // Reset on the way out as well, for tests that use the filter without this fixture.
        DeliveryFilter::current() = {};
        WholesaleUiTest::TearDown();
    }

    // Prepares a note for the water line alone, `water` being in thousandths, so 4000 means 4
    // units. The rice is never included, which keeps the sale partly undelivered whatever the
    // amount of water. A prepared note already counts against what is left, before any delivery.
    DeliveryNote note(qint64 water, const QString& day = QStringLiteral("2026-03-12"))
    {
        return wholesale().createDeliveryNote(session(), { .saleId = m_order.sale.id,
                                                           .lines = { { m_order.items[0].id, water } },
                                                           .deliveryDay = day, .carrier = QStringLiteral("Transports Sow") });
    }

    // Its items follow the order of the lines given above: items[0] is the water and items[1] the
    // rice.
    CheckoutResult m_order;
};

TEST_F(DeliveriesPageTest, NoteDialogStartsWithWhatIsLeftAndPreparesTheNote)
{
    // Takes 4 of the 10 units, so the dialog must propose 6. The rice, untouched, is proposed in
    // full.
    const DeliveryNote first = note(4000);
    {
        DeliveryNoteDialog dialog(context(), m_order.sale, customer(m_reseller), m_window.get());
        EXPECT_EQ(dialog.lineTexts(), (QStringList { QStringLiteral("Vendu 10 · déjà livré 4 · reste 6"),
                                                     QStringLiteral("Vendu 2,5 · déjà livré 0 · reste 2,5") }));
        EXPECT_EQ(dialog.quantityField(m_order.items[0].id)->text(), QStringLiteral("6"));
        EXPECT_EQ(dialog.addressField()->text(), QStringLiteral("Marché Sandaga, Dakar"));
        // The day proposed is the tests' current day, the same one that a confirmed delivery shows
        // further down.
        EXPECT_EQ(dialog.dayField()->text(), QStringLiteral("10/03/2026"));

        // Refusals keep the dialog open with what was typed.
        dialog.show();
        dialog.quantityField(m_order.items[0].id)->setText(QStringLiteral("-1"));
        EXPECT_FALSE(dialog.prepare());
        EXPECT_EQ(noticeText(), QStringLiteral("Quantité invalide pour « Eau »."));
        clearNotices();
        // Both lines have to be zero for this refusal. A single zero line is accepted: the rice
        // stays at 0 from here on, and the note prepared at the end still goes through with the
        // water alone.
        dialog.quantityField(m_order.items[0].id)->setText(QStringLiteral("0"));
        dialog.quantityField(m_order.items[1].id)->setText(QStringLiteral("0"));
        EXPECT_FALSE(dialog.prepare());
        EXPECT_EQ(noticeText(), QStringLiteral("Indiquez les quantités à livrer."));
        clearNotices();
        // A valid quantity again, so that the day is the only thing left to refuse in the cases
        // below.
        dialog.quantityField(m_order.items[0].id)->setText(QStringLiteral("6"));
        struct Day {
            QString typed;
            QString refusal;
        };
        // Three different faults: a well-formed day that doesn't exist, text that is no date, and
        // a real day that falls a month before the sale of 10/03/2026.
        for (const Day& day : { Day { QStringLiteral("31/02/2026"), QStringLiteral("« Livraison le » : saisissez une date au format JJ/MM/AAAA.") },
                                Day { QStringLiteral("demain"), QStringLiteral("« Livraison le » : saisissez une date au format JJ/MM/AAAA.") },
                                Day { QStringLiteral("10/02/2026"), QStringLiteral("« Livraison le » ne peut pas précéder « Date de la vente ».") } }) {
            SCOPED_TRACE(day.typed.toStdString());
            // Taken again for each case, so that a write made by a refused attempt is reported
            // under the day that caused it.
            const DatabaseSnapshot before = databaseSnapshot(db());
            dialog.dayField()->setText(day.typed);
            EXPECT_FALSE(dialog.prepare());
            EXPECT_EQ(noticeText(), day.refusal);
            EXPECT_EQ(dialog.dayField()->text(), day.typed);
            EXPECT_EQ(dialog.quantityField(m_order.items[0].id)->text(), QStringLiteral("6"));
            EXPECT_EQ(databaseSnapshot(db()), before);
            clearNotices();
        }

        dialog.dayField()->setText(QStringLiteral("13/03/2026"));
        dialog.quantityField(m_order.items[0].id)->setText(QStringLiteral("6"));
        dialog.carrierField()->setText(QStringLiteral("Moussa"));
        EXPECT_TRUE(dialog.prepare());
        EXPECT_EQ(noticeText(), QStringLiteral("Bon de livraison préparé."));
        // The note is there only after a successful preparation, so this stops the test before the
        // lines below read through it.
        ASSERT_TRUE(dialog.note());
        // The day is typed as 13/03/2026 but stored year first.
        EXPECT_EQ(dialog.note()->deliveryDay, QStringLiteral("2026-03-13"));
        EXPECT_EQ(dialog.note()->carrier, QStringLiteral("Moussa"));
        clearNotices();
    }
    // Once the first note is cancelled its four units are deliverable again.
    wholesale().cancelNote(session(), first.id, QStringLiteral("Erreur"));
    DeliveryNoteDialog again(context(), m_order.sale, customer(m_reseller), m_window.get());
    EXPECT_EQ(again.quantityField(m_order.items[0].id)->text(), QStringLiteral("4"));
    // The 6 now comes from the second note alone: with the first cancelled, 10 sold less 6 leaves
    // 4.
    EXPECT_EQ(again.lineTexts()[0], QStringLiteral("Vendu 10 · déjà livré 6 · reste 4"));
}

TEST_F(DeliveriesPageTest, DetailDialogDeliversAndOffersOnlyPrintOnceClosed)
{
    const DeliveryNote prepared = note(2000);
    DeliveryNoteDetailDialog dialog(context(), prepared.id, m_window.get());
    EXPECT_TRUE(dialog.texts().contains(QStringLiteral("Boutique Diallo · vente ") + m_order.sale.invoiceNumber));
    EXPECT_TRUE(dialog.texts().contains(QStringLiteral("Livraison le 12/03/2026 · Marché Sandaga, Dakar · Livreur : Transports Sow")));
    EXPECT_TRUE(dialog.texts().contains(QStringLiteral("Eau 2")));
    // Buttons are looked up by their French label, and a missing one gives a null result. Both
    // actions must be there first, or their absence after delivery would prove nothing.
    ASSERT_TRUE(dialog.button(QStringLiteral("Livré")));
    ASSERT_TRUE(dialog.button(QStringLiteral("Annuler le bon")));

    dialog.show();
    // Registered before deliver(), which opens the prompt and waits for its answer. Every field is
    // emptied first, which shows that a delivery can be confirmed with nothing filled in.
    answerNextDialog([](QWidget* prompt) {
        for (QLineEdit* field : prompt->findChildren<QLineEdit*>())
            field->clear();
        static_cast<QDialog*>(prompt)->accept();
    });
    dialog.deliver();
    EXPECT_EQ(noticeText(), QStringLiteral("Livraison confirmée."));
    // Read from the dialog's own view, so it also shows that the dialog loaded the note again
    // after delivering it.
    EXPECT_EQ(dialog.view()->note.status, QStringLiteral("delivered"));
    EXPECT_TRUE(dialog.texts().contains(QStringLiteral("Livré le 10/03/2026 08:00"))) << dialog.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(dialog.button(QStringLiteral("Livré")));
    EXPECT_FALSE(dialog.button(QStringLiteral("Annuler le bon")));
    EXPECT_TRUE(dialog.button(QStringLiteral("Imprimer")));
    EXPECT_TRUE(dialog.button(QStringLiteral("Fermer")));
}

TEST_F(DeliveriesPageTest, PrintingSavesUnderLivraisonsAndASecondPrintOverwrites)
{
    const QByteArray savedHome = qgetenv("HOME");
    // The documents folder is found from HOME, so pointing it at the test's folder keeps the PDF
    // out of the real one.
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    std::vector<QUrl> opened;
    // Records each file to be opened and answers true as if it had been, so no viewer starts
    // during the test.
    DesktopLauncher::recordInstead([&opened](const QUrl& target) {
        opened.push_back(target);
        return true;
    });
    // Runs on every way out, including a failed assertion. The recorder holds a reference to
    // `opened`, which is declared earlier and so is destroyed after this guard has removed the
    // recorder.
    const auto restore = qScopeGuard([&savedHome] {
        DesktopLauncher::recordInstead({});
        qputenv("HOME", savedHome);
    });
    const DeliveryNote prepared = note(2000);
    DeliveryNoteDetailDialog dialog(context(), prepared.id, m_window.get());
    dialog.show();
    const QString path = m_folder.filePath(QStringLiteral("home/Documents/OStrel/Livraisons/BL BL-2026-P01-000001.pdf"));
    dialog.print();
    ASSERT_TRUE(QFile::exists(path));
    {
        // Replaces the PDF with "old", so that a file left alone by the second print can be told
        // from one written again. The inner block closes the file before that print.
        QFile spoilt(path);
        ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        spoilt.write("old");
    }
    dialog.print();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().startsWith("%PDF"));
    // A single file shows that the second print reused the name and did not add a copy beside it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 1);
    // Each of the two prints asks the desktop to open its file, the overwriting one included.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(noticeText().endsWith(QStringLiteral("BL BL-2026-P01-000001.pdf"))) << noticeText().toStdString();
}

TEST_F(DeliveriesPageTest, CancellingWithoutTheRightIsRefused)
{
    const DeliveryNote prepared = note(2000);
    // Every right but one is kept, so the refusal can only come from the missing wholesale.cancel.
    QSet<QString> narrowed = rights();
    narrowed.remove(QStringLiteral("wholesale.cancel"));
    narrowSessionTo(narrowed);
    DeliveryNoteDetailDialog dialog(context(), prepared.id, m_window.get());
    dialog.show();
    // The button is offered even without the right: the refusal comes when the cancellation is
    // attempted, not from hiding the control.
    ASSERT_TRUE(dialog.button(QStringLiteral("Annuler le bon")));
    answerNextDialog([](QWidget* prompt) {
        // A reason is given so that an empty field can't be what stops the cancellation.
        prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Client absent"));
        static_cast<QDialog*>(prompt)->accept();
    });
    dialog.cancelNote();
    EXPECT_EQ(noticeText(), QStringLiteral("Action non autorisée (wholesale.cancel)."));
    EXPECT_EQ(db().deliveryNotes().findById(prepared.id)->status, QStringLiteral("prepared"));
}

TEST_F(DeliveriesPageTest, PageListsTheStripAndFiltersTheNotes)
{
    // The two notes take 2 and 3 of the 10 units of water. With 5 units and all the rice left, the
    // sale still belongs in the strip, hence the count of 1 below.
    const DeliveryNote early = note(2000);
    const DeliveryNote late = note(3000, QStringLiteral("2026-03-20"));
    wholesale().markDelivered(session(), late.id, {});
    DeliveriesPage* page = showPage(new DeliveriesPage(context()));

    EXPECT_TRUE(page->showsStrip());
    EXPECT_EQ(page->stripHeading(), QStringLiteral("À livrer (1)"));
    ASSERT_EQ(page->stripCards().size(), 1);
    EXPECT_TRUE(page->stripCards()[0].contains(QStringLiteral(" | Vente ") + m_order.sale.invoiceNumber + QStringLiteral(" | ")));
    // With the filter as reset by the fixture, only the prepared note is listed. The delivered one
    // is left out until the status is cleared.
    ASSERT_EQ(page->notes().size(), 1u);
    EXPECT_EQ(page->notes()[0].note.id, early.id);
    EXPECT_EQ(page->subtitles()[0], QStringLiteral("Vente ") + m_order.sale.invoiceNumber
                                        + QStringLiteral(" · livraison 12/03/2026 · Transports Sow · Marché Sandaga, Dakar"));

    // No status means all of them. The later note then comes first, although it is already
    // delivered.
    page->setStatus(std::nullopt);
    ASSERT_EQ(page->notes().size(), 2u);
    EXPECT_EQ(page->notes()[0].note.id, late.id);
    // Part of a number is enough to search by: this is the end of the second note's. The list is
    // filtered as soon as the text changes, so no wait is needed.
    page->searchField()->setText(QStringLiteral("000002"));
    ASSERT_EQ(page->notes().size(), 1u);
    EXPECT_EQ(page->notes()[0].note.id, late.id);
    page->searchField()->setText(QStringLiteral("personne"));
    EXPECT_TRUE(page->showsEmptyState());

    // The filter outlives the screen.
    DeliveriesPage* reopened = showPage(new DeliveriesPage(context()));
    EXPECT_EQ(reopened->searchField()->text(), QStringLiteral("personne"));
    EXPECT_TRUE(reopened->showsEmptyState());
}

TEST_F(DeliveriesPageTest, FromSaleNumberRefusals)
{
    DeliveriesPage* page = showPage(new DeliveriesPage(context()));
    ASSERT_TRUE(page->fromSaleButton());
    answerNextDialog([](QWidget* prompt) {
        prompt->findChild<QLineEdit*>()->setText(QStringLiteral("999"));
        static_cast<QDialog*>(prompt)->accept();
    });
    page->fromSaleNumber();
    EXPECT_EQ(noticeText(), QStringLiteral("Vente « 999 » introuvable."));
    clearNotices();

    SalesService sales(db());
    // A sale with no customer, which is what the next refusal is about. The quantity of 1000 is
    // one unit, so at a price of 999 the single payment of 999 covers it exactly.
    const CheckoutResult anonymous =
        sales.checkout(session(), { .lines = { { .productId = m_rice, .name = QStringLiteral("Riz"), .quantity = 1000, .unitPrice = 999 } },
                                    .payments = { { .paymentMethodId = m_card, .amount = 999 } } });
    const QString number = anonymous.sale.invoiceNumber;
    // The number is captured by value, so the callback keeps its own copy until the prompt opens.
    answerNextDialog([number](QWidget* prompt) {
        prompt->findChild<QLineEdit*>()->setText(number);
        static_cast<QDialog*>(prompt)->accept();
    });
    page->fromSaleNumber();
    EXPECT_EQ(noticeText(), QStringLiteral("Cette vente n'a pas de client : impossible de la livrer."));

    QSet<QString> narrowed = rights();
    narrowed.remove(QStringLiteral("wholesale.validate"));
    narrowSessionTo(narrowed);
    // A new page, built under the narrowed rights. The fixture's order still has everything left
    // to deliver, so the strip is absent because of the missing right and not for want of sales.
    DeliveriesPage* viewer = showPage(new DeliveriesPage(context()));
    EXPECT_FALSE(viewer->fromSaleButton());
    EXPECT_FALSE(viewer->showsStrip());
}

TEST_F(DeliveriesPageTest, Screenshots)
{
    const DeliveryNote prepared = note(4000);
    // With 4 and 3 units on notes, 3 of the 10 are left, so the note dialog has both water and
    // rice to propose.
    const DeliveryNote delivered = note(3000, QStringLiteral("2026-03-11"));
    wholesale().markDelivered(session(), delivered.id, QStringLiteral("M. Diallo"));
    // Clears the status so that the prepared and the delivered note both appear in the picture of
    // the page.
    DeliveryFilter::current().status = std::nullopt;
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page and dialogs are built, so that they take their texts in this
        // language. Both dialogs are local to the loop and are made afresh for the next one.
        I18n::setCurrent(language);
        m_window->resize(1200, 800);
        saveScreenshot(showPage(new DeliveriesPage(context())), QStringLiteral("deliveries") + suffix(language));
        DeliveryNoteDialog noteDialog(context(), m_order.sale, customer(m_reseller), m_window.get());
        noteDialog.show();
        saveScreenshot(&noteDialog, QStringLiteral("delivery_note_dialog") + suffix(language));
        DeliveryNoteDetailDialog detail(context(), delivered.id, m_window.get());
        detail.show();
        saveScreenshot(&detail, QStringLiteral("delivery_note_detail") + suffix(language));
    }
}

} // namespace
