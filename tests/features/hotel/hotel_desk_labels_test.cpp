// The hotel's status labels and colours, and the nights label, in both interface languages.

#include "features/hotel/presentation/hotel_labels.h"

#include "core/i18n/app_language.h"
#include "shared/widgets/status_chip.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks hotel status looks, reservation chips and night counts against tables of expected values,
// with French as the language unless a test switches it. The interface language is state shared by
// the whole process, so the tests that need English hold a guard whose destructor puts French
// back. The tables include codes the labels don't know, which must come out as their own text with
// a fallback colour.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage language) { I18n::setCurrent(language); }
    // Restores French whatever language was set before, so a guard nested in another would leave
    // French for the rest of the outer scope.
    ~LanguageGuard() { I18n::setCurrent(AppLanguage::fr); }
};

struct LookCase {
    QString status;
    HotelStatusLook look;
};

TEST(HotelLabels, HousekeepingStatusesHaveTheirLabelAndColourAndUnknownOnesAreGrey)
{
    // Codes are matched by exact case: "Clean" counts as unknown and keeps its own text. Grey also
    // belongs to "inactive", so the colour alone doesn't tell a withdrawn room from an unknown
    // code.
    const LookCase cases[] = {
        { QStringLiteral("clean"), { QStringLiteral("Propre"), QColor(0x3C, 0xB8, 0x0F) } },
        { QStringLiteral("dirty"), { QStringLiteral("À nettoyer"), QColor(0xFF, 0x8F, 0x00) } },
        { QStringLiteral("maintenance"), { QStringLiteral("Maintenance"), QColor(0xF2, 0x23, 0x1F) } },
        { QStringLiteral("inactive"), { QStringLiteral("Retirée"), QColor(0x9E, 0x9E, 0x9E) } },
        { QStringLiteral("Clean"), { QStringLiteral("Clean"), QColor(0x9E, 0x9E, 0x9E) } },
        { QString(), { QString(), QColor(0x9E, 0x9E, 0x9E) } },
    };
    for (const LookCase& item : cases) {
        SCOPED_TRACE(item.status.toStdString());
        EXPECT_EQ(roomStatusLook(item.status), item.look);
        EXPECT_EQ(roomStatusColor(item.status), item.look.color);
    }
}

TEST(HotelLabels, ReservationChipsShowTheStatusLabelAndAnUnknownCodeInRed)
{
    // Unknown reservation codes fall back to the red of "cancelled", unlike unknown room codes,
    // which fall back to grey.
    const LookCase cases[] = {
        { QStringLiteral("confirmed"), { QStringLiteral("Confirmée"), QColor(0x0A, 0x7C, 0xFF) } },
        { QStringLiteral("checked_in"), { QStringLiteral("En séjour"), QColor(0xFF, 0x8A, 0x00) } },
        { QStringLiteral("checked_out"), { QStringLiteral("Partie"), QColor(0x9E, 0x9E, 0x9E) } },
        { QStringLiteral("cancelled"), { QStringLiteral("Annulée"), QColor(0xF2, 0x23, 0x1F) } },
        { QStringLiteral("no_show"), { QStringLiteral("Non présentée"), QColor(0x9C, 0x27, 0xB0) } },
        { QStringLiteral("waiting_list"), { QStringLiteral("waiting_list"), QColor(0xF2, 0x23, 0x1F) } },
    };
    for (const LookCase& item : cases) {
        SCOPED_TRACE(item.status.toStdString());
        EXPECT_EQ(reservationStatusLook(item.status), item.look);
        // The caller owns the returned chip; the unique_ptr frees it on each turn of the loop.
        const std::unique_ptr<StatusChip> chip(reservationChip(item.status));
        EXPECT_EQ(chip->text(), item.look.label);
        EXPECT_EQ(chip->color(), item.look.color);
    }
}

TEST(HotelLabels, ChipLabelsFollowTheInterfaceLanguage)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the chips would be built in French.
    const LanguageGuard english(AppLanguage::en);
    const struct {
        QString status;
        QString shown;
    } cases[] = {
        { QStringLiteral("confirmed"), QStringLiteral("Confirmed") },
        { QStringLiteral("checked_in"), QStringLiteral("In house") },
        { QStringLiteral("checked_out"), QStringLiteral("Checked out") },
        { QStringLiteral("cancelled"), QStringLiteral("Cancelled") },
        { QStringLiteral("no_show"), QStringLiteral("No-show") },
        { QStringLiteral("waiting_list"), QStringLiteral("waiting_list") },
    };
    for (const auto& item : cases) {
        const std::unique_ptr<StatusChip> chip(reservationChip(item.status));
        EXPECT_EQ(chip->text(), item.shown) << item.status.toStdString();
    }
}

TEST(HotelLabels, NightsAreSingularBelowTwo)
{
    // Zero takes the singular in English too, so both languages share one threshold: the plural
    // starts at 2.
    const struct {
        int nights;
        QString french;
        QString english;
    } cases[] = {
        { 0, QStringLiteral("0 nuit"), QStringLiteral("0 night") },
        { 1, QStringLiteral("1 nuit"), QStringLiteral("1 night") },
        { 2, QStringLiteral("2 nuits"), QStringLiteral("2 nights") },
        { 14, QStringLiteral("14 nuits"), QStringLiteral("14 nights") },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(nightsLabel(item.nights), item.french);
        // Declared after the French check and inside the loop body, so the language is French
        // again when the next row starts.
        const LanguageGuard english(AppLanguage::en);
        EXPECT_EQ(nightsLabel(item.nights), item.english);
    }
}

} // namespace
