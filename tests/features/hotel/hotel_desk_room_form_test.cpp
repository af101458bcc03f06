// The room form's starting values and type hint, and the rooms list's detail line.

#include "features/hotel/presentation/dialogs/rooms_dialog.h"
#include "features/hotel/presentation/widgets/room_form.h"

#include "core/security/app_session.h"

#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The id is made from the number ("room-12"), so rooms of one test need different numbers. The
// price is in the currency's smallest unit: 1250 is 12.50 in euros and 1250 in CFA francs.
HotelRoom room(const QString& number, const QString& type, qint64 capacity = 2, qint64 price = 0,
               std::optional<QString> floor = std::nullopt)
{
    HotelRoom row;
    row.id = QStringLiteral("room-") + number;
    row.roomNumber = number;
    row.roomType = type;
    row.capacity = capacity;
    row.pricePerNight = price;
    row.floor = std::move(floor);
    row.status = QStringLiteral("clean");
    return row;
}

// Only the currency is filled in, as it is what decides how a price is written; the rest of the
// session keeps its default values.
AppSession sessionIn(const QString& currencyCode)
{
    AppSession session;
    session.organization.currencyCode = currencyCode;
    return session;
}

// The existing types complete the type as it is typed, in the field itself: no list opens over
// the form to take the next click, which goes to the field clicked.
TEST(RoomForm, TheTypeCompletesInPlaceAndTheNextClickReachesItsField)
{
    const std::vector<HotelRoom> rooms { room(QStringLiteral("1"), QStringLiteral("Suite")), room(QStringLiteral("2"), QStringLiteral("Double")) };
    RoomForm form(std::nullopt, rooms, nullptr, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QLineEdit* type = form.typeField();
    type->setFocus();
    // A new room's form opens with a type already in the field, here "Double", the first in order.
    // Without clearing it, "Su" would not be typed into an empty field and nothing would complete
    // it to "Suite".
    type->clear();
    QTest::keyClicks(type, QStringLiteral("Su"));
    QCoreApplication::processEvents();
    EXPECT_EQ(type->text(), QStringLiteral("Suite"));
    // An open popup takes the next mouse click to close itself, so the click on the capacity below
    // would be lost. The type must also keep its completed text when the focus leaves it.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseClick(form.capacityField(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.capacityField()->hasFocus());
    EXPECT_EQ(type->text(), QStringLiteral("Suite"));
}

// The same cases go through the functions that compute the values and through the form that shows
// them. Suite, Double, Double gives "Double, Suite": the repeated type is dropped, the rest
// sorted, and the first one proposed.
TEST(RoomForm, ANewRoomProposesStandardOrTheFirstExistingType)
{
    const struct {
        const char* what;
        std::vector<HotelRoom> rooms;
        QString type;
        QString hint;
    } cases[] = {
        { "no room", {}, QStringLiteral("Standard"), QStringLiteral("Standard, Double, Suite…") },
        { "types listed once, sorted",
          { room(QStringLiteral("1"), QStringLiteral("Suite")), room(QStringLiteral("2"), QStringLiteral("Double")),
            room(QStringLiteral("3"), QStringLiteral("Double")) },
          QStringLiteral("Double"), QStringLiteral("Existants : Double, Suite") },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const RoomFormValues start = roomFormStart(std::nullopt, item.rooms, nullptr);
        // The values are, in order, number, type, capacity, floor and price. A new room leaves
        // number, floor and price blank for the user to fill in, and proposes two persons.
        EXPECT_EQ(start, (RoomFormValues { QString(), item.type, QStringLiteral("2"), QString(), QString() }));
        EXPECT_EQ(roomTypesHint(item.rooms), item.hint);
        RoomForm form(std::nullopt, item.rooms, nullptr, nullptr);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Nouvelle chambre"));
        EXPECT_EQ(form.typeField()->text(), item.type);
        EXPECT_EQ(form.typeHint()->text(), item.hint);
        EXPECT_EQ(form.capacityField()->text(), QStringLiteral("2"));
    }
}

// The same stored 1250 becomes "12.50" in euros, which have two decimals, and stays "1250" in XAF,
// which has none. The field's text uses a point and no currency sign, unlike the price on the
// rooms list's line.
TEST(RoomForm, AnExistingRoomStartsFromItsValuesWithThePriceInMajorUnits)
{
    const HotelRoom suite = room(QStringLiteral("12"), QStringLiteral("Suite"), 3, 1250, QStringLiteral("1"));
    const struct {
        QString currency;
        QString price;
    } cases[] = { { QStringLiteral("EUR"), QStringLiteral("12.50") }, { QStringLiteral("XAF"), QStringLiteral("1250") } };
    for (const auto& item : cases) {
        const AppSession session = sessionIn(item.currency);
        EXPECT_EQ(roomFormStart(suite, { suite }, &session),
                  (RoomFormValues { QStringLiteral("12"), QStringLiteral("Suite"), QStringLiteral("3"), QStringLiteral("1"), item.price }));
    }
    RoomForm form(suite, { suite }, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chambre 12"));
}

// A room without a floor loses the whole part between the dashes, not just its number. With no
// session the amount is written in FCFA, so 25000 reads 25 000, while in euros 8000 reads 80,00.
TEST(RoomForm, TheRoomLineNamesTheFloorOnlyWhenThereIsOne)
{
    const AppSession euro = sessionIn(QStringLiteral("EUR"));
    EXPECT_EQ(roomLineDetails(room(QStringLiteral("1"), QStringLiteral("Double"), 2, 8000, QStringLiteral("2")), &euro),
              QStringLiteral("2 pers. — étage 2 — 80,00\u00A0€ la nuit"));
    EXPECT_EQ(roomLineDetails(room(QStringLiteral("1"), QStringLiteral("Double"), 4, 25000), nullptr),
              QStringLiteral("4 pers. — 25\u202F000\u00A0FCFA la nuit"));
}

} // namespace
