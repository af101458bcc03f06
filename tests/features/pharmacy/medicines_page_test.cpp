// The medicines screen and the record dialog: the cells as a table of rows, the switches'
// interplay, a product not managed in stock, the right to open the dialog, and the screenshots.

#include "pharmacy_ui_test.h"

#include "features/pharmacy/domain/medicine_cells.h"
#include "features/pharmacy/presentation/pages/medicines_page.h"
#include "features/pharmacy/presentation/widgets/medicine_dialog.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using MedicinesPageTest = PharmacyUiTest;

// Builds a row in memory, without a database, from the values that the cells depend on. Quantities
// are in thousandths, and a missing record stands for a product that is not yet a medicine.
MedicineRow rowOf(bool stockable, std::optional<PharmacyProduct> record, qint64 stock, qint64 batched,
                  std::optional<QString> next = std::nullopt)
{
    MedicineRow row;
    row.product.name = QStringLiteral("P");
    row.product.isStockable = stockable;
    row.record = std::move(record);
    row.stock = stock;
    row.batched = batched;
    row.nextExpiry = std::move(next);
    return row;
}

TEST(MedicineCellsTest, CellsOfEachKindOfRow)
{
    PharmacyProduct tracked;
    tracked.dci = QStringLiteral("Paracétamol");
    tracked.dosage = QStringLiteral("500 mg");
    tracked.isBatchTracked = true;
    // The two variants copy the first record and change one flag each, so a differing cell can be
    // put down to that flag.
    PharmacyProduct listed = tracked;
    listed.requiresPrescription = true;
    PharmacyProduct untracked = tracked;
    untracked.isBatchTracked = false;
    struct Case {
        const char* name;
        MedicineRow row;
        QStringList cells;  // subtitle, list, stock, unbatched, next expiry
    };
    // 3000 is shown as 3. A product outside stock management shows a dash instead of a zero. When
    // the lots hold the whole stock the unbatched cell is a dash as well, while 7000 - 5000 shows
    // 2; without tracking it says so in words.
    const std::vector<Case> cases {
        { "no record", rowOf(true, std::nullopt, 3000, 0),
          { QStringLiteral("—"), QStringLiteral("Libre"), QStringLiteral("3"), QStringLiteral("non suivi"), QStringLiteral("—") } },
        { "not stocked", rowOf(false, untracked, 0, 0),
          { QStringLiteral("Paracétamol · 500 mg"), QStringLiteral("Libre"), QStringLiteral("—"), QStringLiteral("non suivi"),
            QStringLiteral("—") } },
        { "all stock in batches", rowOf(true, listed, 5000, 5000, QStringLiteral("2026-03-10")),
          { QStringLiteral("Paracétamol · 500 mg"), QStringLiteral("Ordonnance"), QStringLiteral("5"), QStringLiteral("—"),
            QStringLiteral("10/03/2026") } },
        { "two units outside", rowOf(true, tracked, 7000, 5000),
          { QStringLiteral("Paracétamol · 500 mg"), QStringLiteral("Libre"), QStringLiteral("7"), QStringLiteral("2"),
            QStringLiteral("—") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra parentheses keep the macro from taking the commas of the list as its own.
        EXPECT_EQ((QStringList { MedicineCells::subtitle(c.row), MedicineCells::list(c.row), MedicineCells::stock(c.row),
                                 MedicineCells::unbatched(c.row), MedicineCells::nextExpiry(c.row) }),
                  c.cells);
    }
    EXPECT_EQ(MedicineCells::listChip(cases[2].row)->color, QColor::fromRgba(0xFF0A7CFF));
    // A product sold freely gets no chip, as opposed to a chip with another colour.
    EXPECT_FALSE(MedicineCells::listChip(cases[0].row));
    // The current day is passed in, and it equals the row's expiry date.
    EXPECT_EQ(MedicineCells::nextExpiryChip(cases[2].row, QStringLiteral("2026-03-10"))->label, QStringLiteral("Expire aujourd'hui"));
    EXPECT_EQ(MedicineCells::galenicForms().size(), 12);
}

TEST_F(MedicinesPageTest, TheNarcoticSwitchForcesAndRestoresThePrescriptionSwitch)
{
    const QString product = addMedicine({ .name = QStringLiteral("Tramadol"), .dci = QStringLiteral("Tramadol"), .stock = 0 });
    const MedicineRow row = pharmacy().medicines(session().establishment.id, false, QStringLiteral("Tramadol")).front();
    MedicineDialog dialog(*m_context, row, m_app.get());
    EXPECT_FALSE(dialog.prescriptionSwitch()->isChecked());
    EXPECT_TRUE(dialog.trackingSwitch()->isChecked());
    dialog.narcoticSwitch()->click();
    EXPECT_TRUE(dialog.prescriptionSwitch()->isChecked());
    // While the narcotic switch is on the prescription switch is locked, so the two cannot be made
    // to contradict each other.
    EXPECT_FALSE(dialog.prescriptionSwitch()->isEnabled());
    dialog.narcoticSwitch()->click();
    // The switch returns to the value it had before it was forced, which was off.
    EXPECT_FALSE(dialog.prescriptionSwitch()->isChecked());
    EXPECT_TRUE(dialog.prescriptionSwitch()->isEnabled());
    // Turned on by hand before the narcotic switch this time, so both flags are on when the dialog
    // is saved.
    dialog.prescriptionSwitch()->click();
    dialog.narcoticSwitch()->click();
    dialog.formBox()->setCurrentIndex(3);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the test
    // sends it itself.
    emit dialog.formBox()->activated(3);
    // The spaces around the dosage have to be gone from the saved record.
    dialog.dosageField()->setText(QStringLiteral(" 50 mg "));
    EXPECT_TRUE(dialog.save());
    const PharmacyProduct saved = *pharmacy().info(product);
    EXPECT_TRUE(saved.isNarcotic);
    EXPECT_TRUE(saved.requiresPrescription);
    EXPECT_EQ(saved.galenicForm, std::optional<QString>(QStringLiteral("Sirop")));
    EXPECT_EQ(saved.dosage, std::optional<QString>(QStringLiteral("50 mg")));
}

TEST_F(MedicinesPageTest, AProductNotInStockSavesTrackingOff)
{
    ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, QStringLiteral("Conseil"));
    values.isStockable = false;
    values.productType = QStringLiteral("service");
    const QString service = db().products().insertReturning(values).id;
    // A record with tracking on for a product outside stock management. It is inserted directly,
    // because saveMedicine refuses this combination.
    PharmacyProductsCompanion stale = PharmacyProductsCompanion::insert(newId(), service);
    stale.isBatchTracked = true;
    db().pharmacyProducts().insertReturning(stale);
    const MedicineRow row = pharmacy().medicines(session().establishment.id, false, QStringLiteral("Conseil")).front();
    MedicineDialog dialog(*m_context, row, m_app.get());
    // The product overrides the record: the switch starts off and stays locked although the stored
    // flag is on.
    EXPECT_FALSE(dialog.trackingSwitch()->isChecked());
    EXPECT_FALSE(dialog.trackingSwitch()->isEnabled());
    EXPECT_TRUE(dialog.save());
    // Saving without touching anything corrects the stored flag.
    EXPECT_FALSE(pharmacy().info(service)->isBatchTracked);
}

TEST_F(MedicinesPageTest, TheScreenAndItsRight)
{
    addMedicine({ .name = QStringLiteral("Amoxil 500"), .price = 2500, .dci = QStringLiteral("Amoxicilline"),
                  .dosage = QStringLiteral("500 mg"), .prescription = true });
    addMedicine({ .name = QStringLiteral("Doliprane"), .price = 1200, .dci = QStringLiteral("Paracétamol") });
    // Has no record, so it sorts after the two medicines and becomes row 2.
    ProductsCompanion bare = ProductsCompanion::insert(newId(), session().establishment.id, QStringLiteral("Coton"));
    bare.isStockable = true;
    db().products().insertReturning(bare);

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so that its texts are created in this language.
        I18n::setCurrent(language);
        // The class name is needed because the loop variable hides the fixture's method of the
        // same name.
        const QString suffix = QStringLiteral("_") + PharmacyUiTest::language() + QStringLiteral(".png");
        auto* page = new MedicinesPage(*m_context, m_app.get());
        page->resize(1200, 600);
        page->show();
        // Stops the test if rows are missing, since the first one is opened below.
        ASSERT_EQ(page->rows().size(), 3U);
        saveScreenshot(page, QStringLiteral("medicines") + suffix);
        MedicineDialog dialog(*m_context, page->rows().front(), m_app.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("medicine_dialog") + suffix);
        if (language == AppLanguage::fr) {
            // The cell texts are French, so they are compared in that pass alone. The product is
            // managed in stock but has received none, hence 0 and not a dash.
            EXPECT_EQ(page->cellTexts(2), (QStringList { QStringLiteral("Coton"), QStringLiteral("—"), QStringLiteral("Libre"),
                                                         QStringLiteral("0"), QStringLiteral("non suivi"), QStringLiteral("—") }));
        }
        // The page is deleted once control returns to the event loop, not at this line.
        page->deleteLater();
    }
    // The language is shared by the whole program, so it is put back for the tests that follow.
    I18n::setCurrent(AppLanguage::fr);

    // With the right to view alone the page can still be built, but opening a row is refused and
    // returns false.
    narrowSession(*m_context, { QStringLiteral("pharmacy.view") });
    auto* page = new MedicinesPage(*m_context, m_app.get());
    EXPECT_FALSE(page->openRow(0));
    delete page;
}

} // namespace
