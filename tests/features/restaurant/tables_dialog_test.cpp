// The tables dialog and its form: the proposed values, an existing table keeping its own empty
// zone, a refused form kept open with its typing, the switch's refusals with the list read again,
// and the screenshots.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/widgets/table_form.h"
#include "features/restaurant/presentation/widgets/tables_dialog.h"

#include "core/i18n/app_language.h"
#include "support/database_snapshot.h"
#include "shared/widgets/active_switch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Works on three tables: T1 (4 places) and T2 (2 places) in the zone "Salle", and T3, which SetUp
// adds. The T3 row gives the tests a last table without a zone and an inactive one to switch on.
class TablesDialogTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        // Runs first because the lines below already use service() and session().
        RestaurantUiTest::SetUp();
        // T1 and T2 in "Salle"; T3 without zone, inactive.
        m_t3 = service().createTable(session(), QStringLiteral("T3"), 6, std::nullopt).id;
        service().setTableActive(session(), m_t3, false);
    }

    void TearDown() override
    {
        // The language is static state and the screenshot test leaves it on English. Without this
        // reset, a later test comparing French texts would depend on the order of the run.
        // TearDown also runs after a failed ASSERT, which a reset at the end of the test body
        // would not.
        I18n::setCurrent(AppLanguage::fr);
        RestaurantUiTest::TearDown();
    }

    QString m_t3;
};

TEST_F(TablesDialogTest, TheFormProposesTheNextTableAndKeepsAnEmptyZone)
{
    TablesDialog dialog(context(), m_window.get());
    // Two strings per table: the number, then the places with the zone. Without a zone the dash
    // goes too. The inactive T3 is still listed.
    EXPECT_EQ(dialog.rowTexts(), (QStringList { QStringLiteral("T1"), QStringLiteral("4 place(s) — Salle"), QStringLiteral("T2"),
                                                QStringLiteral("2 place(s) — Salle"), QStringLiteral("T3"), QStringLiteral("6 place(s)") }));
    const std::vector<RestaurantTable> tables = dialog.tables();
    TableForm fresh(std::nullopt, tables, m_window.get());
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Nouvelle table"));
    EXPECT_EQ(fresh.numberField()->text(), QStringLiteral("T4"));
    // Not copied from the last table, since T3 has 6 places.
    EXPECT_EQ(fresh.placesField()->text(), QStringLiteral("4"));
    EXPECT_EQ(fresh.zoneField()->text(), QString());  // the last table, T3, has no zone

    // The list passed here ends with T1, whose zone is "Salle". A form that took its zone from the
    // last table would therefore show "Salle" instead of T3's empty zone.
    TableForm existing(tables[2], { tables[0] }, m_window.get());
    EXPECT_EQ(existing.windowTitle(), QStringLiteral("Table T3"));
    EXPECT_EQ(existing.zoneField()->text(), QString());  // its own empty zone, not the last table's

    // Saved as shown: T3 keeps no zone.
    answerNextDialog([](QWidget* form) { qobject_cast<TableForm*>(form)->saveButton()->click(); });
    dialog.edit(tables[2]);
    EXPECT_EQ(db().restaurantTables().findById(m_t3)->zone, std::nullopt);
}

TEST_F(TablesDialogTest, ARefusedTableStaysOpenWithWhatWasTypedAndTheRealReason)
{
    TablesDialog dialog(context(), m_window.get());
    dialog.show();
    // Taken before the refused attempts and compared once after all of them, so a row written by
    // any one of them fails the test.
    const DatabaseSnapshot before = databaseSnapshot(db());
    const QString places = QStringLiteral("« Places » : saisissez un nombre de 1 à 999.");
    const struct {
        const char* number;
        const char* places;
        QString refusal;
    } cases[] = {
        { "T9", "99999999999", places },
        { "T9", "-5", places },
        { "T9", "0", places },
        { "T9", "douze", places },
        { "T9", "6151099999751", places },  // a barcode scanned into the field
        { "t1", "4", QStringLiteral("La table « t1 » existe déjà.") },
        { "  ", "4", QStringLiteral("Le numéro de table est obligatoire.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        // Lives outside the callback, which fills it by reference while the click below is
        // handled; the checks read it afterwards.
        RefusedPress outcome;
        answerNextDialog([&](QWidget* form) {
            auto* tableForm = qobject_cast<TableForm*>(form);
            // Inside a lambda, ASSERT leaves the lambda and not the test, so the checks after the
            // click still run.
            ASSERT_NE(tableForm, nullptr);
            tableForm->numberField()->setText(QString::fromUtf8(c.number));
            tableForm->placesField()->setText(QString::fromUtf8(c.places));
            outcome = pressExpectingRefusal(form, [&] { QTest::keyClick(tableForm->placesField(), Qt::Key_Return); });
        });
        dialog.addTableButton()->click();
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.refusal));
        EXPECT_EQ(outcome.kept, outcome.typed);
    }
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(dialog.tables().size(), 3u);

    // Accepted, the form closes and the list shows the new table.
    answerNextDialog([](QWidget* form) {
        // The proposed number is left as it stands; the places are the one thing typed.
        auto* tableForm = qobject_cast<TableForm*>(form);
        tableForm->placesField()->setText(QStringLiteral("12"));
        QTest::keyClick(tableForm->placesField(), Qt::Key_Return);
    });
    dialog.addTableButton()->click();
    ASSERT_EQ(dialog.tables().size(), 4u);
    EXPECT_EQ(dialog.tables().back().capacity, 12);
}

TEST_F(TablesDialogTest, RefusalsOfTheSwitchAreShownAndTheListIsReadAgain)
{
    TablesDialog dialog(context(), m_window.get());
    dialog.show();
    // Opened after the dialog was built, so the row on screen predates the order that makes the
    // service refuse.
    service().openOrder(session(), 2, m_t1);
    ActiveSwitch* toggle = dialog.switchOf(m_t1);
    ASSERT_NE(toggle, nullptr);
    emit toggle->toggleRequested(false);
    EXPECT_EQ(noticeText(), QStringLiteral("Cette table a une commande en cours."));
    // Asked for again instead of reusing toggle: reading the list again may replace the row
    // widgets and leave the old pointer dangling.
    ASSERT_NE(dialog.switchOf(m_t1), nullptr);
    EXPECT_TRUE(dialog.switchOf(m_t1)->isOn());
    emit dialog.switchOf(m_t3)->toggleRequested(true);
    EXPECT_TRUE(dialog.switchOf(m_t3)->isOn());
}

TEST_F(TablesDialogTest, TheFloorOffersTheDialogByRight)
{
    EXPECT_NE(showPage(new FloorPage(context()))->tablesButton(), nullptr);
    // With these two rights alone the button is absent, not merely disabled. A new page is built
    // to show it.
    narrowSessionTo({ QStringLiteral("restaurant.view"), QStringLiteral("restaurant.create") });
    EXPECT_EQ(showPage(new FloorPage(context()))->tablesButton(), nullptr);
}

TEST_F(TablesDialogTest, TablesScreenshots)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the dialog and the form are built, so that both take their texts in this
        // language.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        TablesDialog dialog(context(), m_window.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("tables_dialog") + suffix);
        TableForm form(std::nullopt, dialog.tables(), m_window.get());
        form.show();
        saveScreenshot(&form, QStringLiteral("table_form") + suffix);
    }
}

} // namespace
