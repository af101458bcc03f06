// The rooms dialog and the rates and season dialogs on the real hotel service: what they list,
// what they save, and each refusal shown with the dialog's values kept.

#include "hotel_desk_ui_test.h"

#include "features/hotel/presentation/dialogs/rates_dialog.h"
#include "features/hotel/presentation/dialogs/rooms_dialog.h"
#include "features/hotel/presentation/dialogs/season_dialog.h"
#include "features/hotel/presentation/widgets/room_form.h"
#include "shared/widgets/active_switch.h"

#include "support/database_snapshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <utility>

namespace {

// Types `values` into the room form.
void fillRoomForm(RoomForm* form, const RoomFormValues& values)
{
    form->numberField()->setText(values.number);
    form->typeField()->setText(values.type);
    form->capacityField()->setText(values.capacity);
    form->floorField()->setText(values.floor);
    form->priceField()->setText(values.price);
}

// What the room form's fields hold.
RoomFormValues roomFormFields(const RoomForm* form)
{
    // The order must follow the members of RoomFormValues: number, type, capacity, floor, price.
    // All are strings, so two swapped fields would still compile and only show up in a comparison.
    return { form->numberField()->text(), form->typeField()->text(), form->capacityField()->text(), form->floorField()->text(),
             form->priceField()->text() };
}

// Fixture with two ways of driving a dialog. The room form opens inside `RoomsDialog::edit`, so
// its answer is queued with `typeRoomForm` before that call. The rates and season dialogs are
// shown without blocking, and the tests work on their fields directly.
class HotelDialogsTest : public HotelDeskUiTest
{
protected:
    // Answers the room form that opens next with `values` typed in and saved; when the save is
    // refused, `refused` (if given) receives the refusal and the fields as the form kept them,
    // and the form is cancelled.
    void typeRoomForm(const RoomFormValues& values, std::optional<std::pair<QString, RoomFormValues>>* refused = nullptr)
    {
        // Captured by copy, because the answer runs after `typeRoomForm` has returned. The object
        // behind `refused` belongs to the caller and must live until `edit` has returned.
        answerNextDialog([values, refused](QWidget* dialog) {
            auto* form = qobject_cast<RoomForm*>(dialog);
            ASSERT_TRUE(form);
            fillRoomForm(form, values);
            form->saveButton()->click();
            // Read before `cancelIfRefused`, which closes a refused form, so these are the fields
            // as the refusal left them.
            const RoomFormValues kept = roomFormFields(form);
            // On a successful save there is no refusal and `*refused` stays empty. A caller that
            // passes no pointer notices a refusal only because the expected room never appears.
            if (const std::optional<QString> refusal = cancelIfRefused(form); refusal && refused)
                *refused = std::pair(*refusal, kept);
        });
    }

    void save(SeasonDialog& dialog) { dialog.saveButton()->click(); }
};

TEST_F(HotelDialogsTest, RoomsAreCreatedAndEditedThroughTheForm)
{
    RoomsDialog dialog(context(), m_window.get());
    dialog.show();
    // An empty list is itself shown as one line of text.
    EXPECT_EQ(dialog.rowTexts(), QStringList { QStringLiteral("Aucune chambre.") });

    // The spaces around the number are dropped and the one inside the price is read as grouping: "
    // 12 " is listed as 12 and "25 000" as 25 000 FCFA.
    typeRoomForm({ QStringLiteral(" 12 "), QStringLiteral("Double"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("25 000") });
    // No room given means a new one. The call returns after the queued answer has dealt with the
    // form.
    dialog.edit(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return dialog.rooms().size() == 1; }));
    EXPECT_EQ(dialog.rowTexts(), QStringList { QStringLiteral("12 — Double | 3 pers. — étage 1 — 25\u202F000\u00A0FCFA la nuit") });

    // Saving the room under its own number is not taken for a duplicate. The empty floor makes the
    // floor part disappear from the line.
    typeRoomForm({ QStringLiteral("12"), QStringLiteral("Suite"), QStringLiteral("2"), QString(), QStringLiteral("30000") });
    dialog.edit(dialog.rooms().front());
    // The number of rooms stays at one after an edit, so the wait watches the type.
    ASSERT_TRUE(waitUntil([&] { return dialog.rooms().front().roomType == QLatin1String("Suite"); }));
    EXPECT_EQ(dialog.rowTexts(), QStringList { QStringLiteral("12 — Suite | 2 pers. — 30\u202F000\u00A0FCFA la nuit") });
}

TEST_F(HotelDialogsTest, UnreadableFiguresAreRefusedWithTheServicesMessages)
{
    RoomsDialog dialog(context(), m_window.get());
    dialog.show();
    const struct {
        // One wrong figure per case. Text in the capacity gets the same sentence as a capacity
        // below one, whereas a price distinguishes what cannot be read ("cent", "12,5") from a
        // readable negative number ("-5").
        RoomFormValues values;
        QString message;
    } cases[] = {
        { { QStringLiteral("12"), QStringLiteral("Double"), QStringLiteral("deux"), QString(), QStringLiteral("100") },
          QStringLiteral("La capacité doit être d'au moins une personne.") },
        { { QStringLiteral("12"), QStringLiteral("Double"), QStringLiteral("2"), QString(), QStringLiteral("cent") },
          QStringLiteral("Montant invalide.") },
        { { QStringLiteral("12"), QStringLiteral("Double"), QStringLiteral("2"), QString(), QStringLiteral("12,5") },
          QStringLiteral("Montant invalide.") },
        { { QStringLiteral("12"), QStringLiteral("Double"), QStringLiteral("2"), QString(), QStringLiteral("-5") },
          QStringLiteral("Le montant ne peut pas être négatif.") },
    };
    // One snapshot serves all the cases: none of them may write, so the database must still be
    // equal after the last.
    const DatabaseSnapshot before = databaseSnapshot(db());
    for (const auto& item : cases) {
        // Refused over the form, which stays open with what was typed.
        std::optional<std::pair<QString, RoomFormValues>> refused;
        typeRoomForm(item.values, &refused);
        dialog.edit(std::nullopt);
        // Must hold before `refused` is read: it is empty if the form was saved.
        ASSERT_TRUE(refused.has_value()) << item.message.toStdString();
        EXPECT_EQ(refused->first, item.message);
        EXPECT_EQ(refused->second, item.values);
    }
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(count(QStringLiteral("hotel_rooms")), 0);
}

TEST_F(HotelDialogsTest, ARefusedRoomIsSavedOnceCorrectedInTheSameForm)
{
    // Takes number 12, so that the first save in the form meets a duplicate.
    const QString taken = addRoom(QStringLiteral("12"));
    RoomsDialog dialog(context(), m_window.get());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.rooms().size() == 1; }));
    const DatabaseSnapshot before = databaseSnapshot(db());
    QString refusal;
    DatabaseSnapshot afterRefusal;
    bool closed = false;
    answerNextDialog([&](QWidget* opened) {
        auto* form = qobject_cast<RoomForm*>(opened);
        ASSERT_TRUE(form);
        fillRoomForm(form, { QStringLiteral("12"), QStringLiteral("Suite"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("60 000") });
        form->saveButton()->click();
        ASSERT_TRUE(form->isVisible());
        refusal = noticeText();
        // Taken while the form is still open, between the refusal and the correction. Later the
        // second save would have changed the database, and the refused one could no longer be
        // judged alone.
        afterRefusal = databaseSnapshot(db());
        clearNotices();
        // The number corrected, the rest kept as typed, saved with Enter from the same form.
        form->numberField()->setText(QStringLiteral("14"));
        // Return in a field must save just as the button does.
        QTest::keyClick(form->numberField(), Qt::Key_Return);
        // Noted before the next line, which closes a refused form and would make it look as if the
        // save had succeeded.
        closed = !form->isVisible();
        // A way out if the second save is refused as well: the form would otherwise stay open and
        // `edit` would not return.
        cancelIfRefused(form);
    });
    dialog.edit(std::nullopt);
    EXPECT_EQ(refusal, QStringLiteral("La chambre 12 existe déjà."));
    EXPECT_EQ(afterRefusal, before);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(waitUntil([&] { return dialog.rooms().size() == 2; }));
    const HotelRoom added = *db().hotelRooms().selectOne(QStringLiteral("room_number = ?"), { QStringLiteral("14") });
    EXPECT_EQ(added.roomType, QStringLiteral("Suite"));
    EXPECT_EQ(added.capacity, 4);
    EXPECT_EQ(added.floor, QStringLiteral("1"));
    EXPECT_EQ(added.pricePerNight, 60000);
    // The correction adds a second room and leaves the one that already had number 12 alone.
    EXPECT_NE(added.id, taken);
}

TEST_F(HotelDialogsTest, TheSwitchWithdrawsAFreeRoomAndRefusesAnOccupiedOne)
{
    const QString free = addRoom(QStringLiteral("101"));
    const QString occupied = addRoom(QStringLiteral("102"));
    // A guest checked in from 18 to 20 June is what makes room 102 occupied; room 101 has no
    // reservation.
    addReservation(occupied, addCustomer(QStringLiteral("Chantal Ngo")), QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"),
                   QStringLiteral("checked_in"));
    RoomsDialog dialog(context(), m_window.get());
    dialog.show();

    dialog.setOnSale(occupied, false);
    EXPECT_EQ(noticeText(), QStringLiteral("La chambre 102 est occupée."));
    // After the refusal the switch must show the room's real state again, which is still on sale.
    EXPECT_TRUE(dialog.switchOf(occupied)->isOn());

    dialog.setOnSale(free, false);
    // The switch is fetched again at each try and may be missing for a moment while the list is
    // refreshed.
    ASSERT_TRUE(waitUntil([&] { return dialog.switchOf(free) && !dialog.switchOf(free)->isOn(); }));
    EXPECT_EQ(dialog.switchOf(free)->toolTip(), QStringLiteral("Remettre en service"));
    // A withdrawn room stays in the list, which is what allows it to be put back on sale.
    EXPECT_EQ(dialog.rooms().size(), 2u);
    dialog.setOnSale(free, true);
    ASSERT_TRUE(waitUntil([&] { return dialog.switchOf(free) && dialog.switchOf(free)->isOn(); }));
    // A room returned to service gets the status `clean`.
    EXPECT_EQ(db().hotelRooms().findById(free)->status, QStringLiteral("clean"));
}

TEST_F(HotelDialogsTest, TheTouristTaxIsSavedOnlyAsAWholeAmount)
{
    RatesDialog dialog(context(), m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.taxField()->text(), QStringLiteral("0"));
    const struct {
        // An empty `stored` means that the typed text is refused. Zero is a real amount and is
        // saved, while an empty field is refused.
        QString typed;
        std::optional<qint64> stored;
    } cases[] = {
        { QStringLiteral("1 500"), 1500 },
        { QStringLiteral("-5"), std::nullopt },
        { QStringLiteral("abc"), std::nullopt },
        { QStringLiteral("12,5"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("0"), 0 },
    };
    qint64 expected = 0;
    for (const auto& item : cases) {
        dialog.taxField()->setText(item.typed);
        dialog.saveTaxButton()->click();
        EXPECT_EQ(noticeText(), item.stored ? QStringLiteral("Taxe de séjour enregistrée.") : QStringLiteral("Montant invalide."))
            << item.typed.toStdString();
        clearNotices();
        // A refusal must leave the last saved tax in place: after "1 500" the four refused entries
        // keep 1500, until "0" brings it to 0.
        expected = item.stored.value_or(expected);
        EXPECT_EQ(service().touristTax(m_shop), expected);
    }
}

TEST_F(HotelDialogsTest, ANewSeasonCoversTheNextThirtyDaysAndAnOverlapKeepsTheDialogOpen)
{
    addRoom(QStringLiteral("101"), QStringLiteral("Double"));
    addRoom(QStringLiteral("201"), QStringLiteral("Suite"));
    // The only chalet is inactive, so its type must not be offered by the season dialog below.
    addRoom(QStringLiteral("301"), QStringLiteral("Chalet"), 20000, std::nullopt, QStringLiteral("inactive"));
    RatesDialog rates(context(), m_window.get());
    rates.show();
    EXPECT_EQ(rates.lineTexts(), QStringList { QStringLiteral("Aucune saison : le prix de chaque chambre s'applique.") });
    {
        SeasonDialog dialog(context(), std::nullopt, &rates);
        dialog.show();
        QStringList types;
        for (int index = 0; index < dialog.typeField()->count(); ++index)
            types << dialog.typeField()->itemText(index);
        EXPECT_EQ(types, (QStringList { QStringLiteral("Tous les types"), QStringLiteral("Double"), QStringLiteral("Suite") }));
        // From 19 June, thirty days later is 19 July. Both ends are included, so the season covers
        // 31 calendar days.
        EXPECT_EQ(dialog.daysButton()->text(), QStringLiteral("Du 19/06/2026 au 19/07/2026 inclus"));
        dialog.nameField()->setText(QStringLiteral("Été"));
        dialog.priceField()->setText(QStringLiteral("30 000"));
        save(dialog);
        ASSERT_TRUE(dialog.saved());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The rates dialog reloads its seasons by itself after the save. The line checked next needs
    // the season to be there.
    ASSERT_TRUE(waitUntil([&] { return rates.seasons().size() == 1; }));
    EXPECT_EQ(rates.lineTexts(), QStringList { QStringLiteral("Été — tous types | Du 19/06/2026 au 19/07/2026 inclus | 30\u202F000\u00A0FCFA / nuit") });

    SeasonDialog overlap(context(), std::nullopt, &rates);

    overlap.show();
    overlap.nameField()->setText(QStringLiteral("Fêtes"));
    overlap.priceField()->setText(QStringLiteral("40000"));
    // Starts on 19 July, the last day of « Été ». As the last day is included, this single shared
    // day is an overlap.
    overlap.setDays(QDate(2026, 7, 19), QDate(2026, 7, 31));
    save(overlap);
    EXPECT_FALSE(overlap.saved());
    EXPECT_EQ(noticeText(), QStringLiteral("Cette période recouvre la saison « Été »."));
    EXPECT_EQ(overlap.nameField()->text(), QStringLiteral("Fêtes"));
    clearNotices();
    overlap.priceField()->clear();
    // From 20 July the periods only touch, so the empty price is the one thing left to refuse.
    overlap.setDays(QDate(2026, 7, 20), QDate(2026, 7, 31));
    save(overlap);
    EXPECT_EQ(noticeText(), QStringLiteral("Prix invalide."));
}

TEST_F(HotelDialogsTest, ASeasonsSwitchIsRefusedOnAnOverlapAndAnEditedTypeGoneStaysItsOwn)
{
    // No room type means that the season applies to all types.
    service().saveSeason(session(), std::nullopt, QStringLiteral("Été"), std::nullopt, QStringLiteral("2026-07-01"),
                         QStringLiteral("2026-07-31"), 30000);
    // No room of this type exists in this test, so the type belongs to the season alone.
    const HotelSeason gone = service().saveSeason(session(), std::nullopt, QStringLiteral("Chalets"), QStringLiteral("Chalet"),
                                                  QStringLiteral("2026-08-01"), QStringLiteral("2026-08-31"), 50000);
    const HotelSeason inactive = service().saveSeason(session(), std::nullopt, QStringLiteral("Juillet"), std::nullopt,
                                                      QStringLiteral("2026-08-10"), QStringLiteral("2026-08-20"), 35000);
    // Must come before « Août » is saved: the two share 10 to 20 August for all types, and an
    // inactive season does not count as an overlap.
    service().setSeasonActive(session(), inactive.id, false);
    // Accepted although « Chalets » covers the same month: a season for all types and one for a
    // single type may share days.
    service().saveSeason(session(), std::nullopt, QStringLiteral("Août"), std::nullopt, QStringLiteral("2026-08-01"),
                         QStringLiteral("2026-08-31"), 32000);
    RatesDialog rates(context(), m_window.get());
    rates.show();
    ASSERT_TRUE(rates.switchOf(inactive.id));
    // Switching « Juillet » back on would make it overlap « Août », so it is refused and the
    // switch returns to off.
    rates.switchOf(inactive.id)->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Cette période recouvre la saison « Août »."));
    EXPECT_FALSE(rates.switchOf(inactive.id)->isOn());
    clearNotices();

    SeasonDialog dialog(context(), gone, &rates);

    dialog.show();
    // The list has no entry for Chalet and falls back to its first one, while `roomType` still
    // gives the season's own type. Saving what the list shows would turn it into a season for all
    // types, on the same days as « Août ».
    EXPECT_EQ(dialog.typeField()->currentText(), QStringLiteral("Tous les types"));
    EXPECT_EQ(dialog.roomType(), QStringLiteral("Chalet"));
    save(dialog);
    ASSERT_TRUE(dialog.saved());
    EXPECT_EQ(dialog.saved()->roomType, QStringLiteral("Chalet"));

    // The session is narrowed before a new dialog is built, because the controls present depend on
    // its rights. With `settings.update` the tourist tax can still be saved, but nothing that
    // changes a season is there.
    narrowSessionTo({ QStringLiteral("hotel.view"), QStringLiteral("settings.update") });
    RatesDialog readOnly(context(), m_window.get());
    readOnly.show();
    EXPECT_FALSE(readOnly.newSeasonButton());
    EXPECT_FALSE(readOnly.switchOf(inactive.id));
    EXPECT_FALSE(readOnly.editButtonOf(gone.id));
    EXPECT_TRUE(readOnly.saveTaxButton()->isEnabled());
}

} // namespace
