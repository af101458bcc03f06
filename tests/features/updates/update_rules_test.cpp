// The version comparison, the reading of an announced release and the copies of the update state.

#include "features/updates/domain/app_release.h"
#include "features/updates/domain/update_exception.h"
#include "features/updates/domain/update_state.h"

#include "core/constants/app_info.h"

#include <gtest/gtest.h>

// Checks the update rules that need neither server nor controller: the order of two versions, the
// reading of a release from JSON, and the copying of an update state. compareVersions returns 1
// when its first argument is newer, 0 when both are equal and -1 when it is older, with the
// installed version as the default second argument. Values are compared whole where possible, so a
// field changed by accident fails too.
TEST(UpdateRulesTest, VersionsCompareByTheirFirstThreeNumbers)
{
    // The results expected in the table hold against 1.0.0 only; another installed version stops
    // the test here instead of failing row by row.
    ASSERT_EQ(AppInfo::version(), QStringLiteral("1.0.0"));
    // Missing numbers count as 0, so "1" equals 1.0.0; a fourth number and whatever follows a plus
    // sign are ignored. Text without digits ranks below the installed version, and a number too
    // large for an integer still counts as newer.
    const struct {
        const char* version;
        int expected;
    } cases[] = {
        { "1.0.0", 0 },        { "1.0", 0 },          { "1.0.0+7", 0 },     { "1.0.0.9", 0 },
        { "1", 0 },            { "", -1 },            { "1.0.1", 1 },       { "1.1", 1 },
        { "2", 1 },            { "0.9.9", -1 },       { "0.99", -1 },       { "v1.0.1", 1 },
        { "1.0.0-beta3", 1 },  { "1.0.1+0", 1 },      { "1.0.0+9.9.9", 0 }, { "01.00.000", 0 },
        { "1.0.99999999999999999999999", 1 },         { "abc", -1 },        { "1..1", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.version)), c.expected) << c.version;

    // Against another installed version: the Part's own readings of "v1.2" and "1.2.0-beta3".
    EXPECT_EQ(compareVersions(QStringLiteral("v1.2"), QStringLiteral("1.2.0")), 0);
    // The digits of the third part are read together: "0-beta3" gives 3, so this version equals
    // 1.2.3 and, on the next line, comes before 1.2.4.
    EXPECT_EQ(compareVersions(QStringLiteral("1.2.0-beta3"), QStringLiteral("1.2.3")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("1.2.0-beta3"), QStringLiteral("1.2.4")), -1);
    // Parts are compared as numbers; as text, "10" would sort before "9".
    EXPECT_EQ(compareVersions(QStringLiteral("10.0.0"), QStringLiteral("9.9.9")), 1);
}

TEST(UpdateRulesTest, AReleaseIsReadTrimmedWithItsDigestInLowerCase)
{
    const AppRelease release = AppRelease::fromJson(nlohmann::ordered_json::parse(
        R"({"version": " 1.0.1 ", "url": " https://telechargement.example/OStrel.exe ", "sha256": "ABCDEF",
            "notes": "  Nouvelle caisse\n"})"));
    // The notes keep their leading spaces and final line break, unlike the version and the
    // address.
    EXPECT_EQ(release, (AppRelease { .version = QStringLiteral("1.0.1"),
                                     .url = QStringLiteral("https://telechargement.example/OStrel.exe"),
                                     .sha256 = QStringLiteral("abcdef"),
                                     .notes = QStringLiteral("  Nouvelle caisse\n") }));

    // An absent field and a null one both read as empty, without an exception.
    EXPECT_EQ(AppRelease::fromJson(nlohmann::ordered_json::object()), AppRelease {});
    EXPECT_EQ(AppRelease::fromJson(nlohmann::ordered_json::parse(R"({"sha256": null, "notes": null})")), AppRelease {});
}

TEST(UpdateRulesTest, AFieldThatIsNotATextIsRefused)
{
    for (const char* answer : { R"({"version": 101})", R"({"url": ["https://x"]})", R"({"sha256": 12})",
                                R"({"notes": {"fr": "x"}})", R"({"version": true})" }) {
        try {
            // Reaching the line after this call means that nothing was thrown, which is the
            // failure.
            AppRelease::fromJson(nlohmann::ordered_json::parse(answer));
            ADD_FAILURE() << answer;
        } catch (const UpdateException& refusal) {
            EXPECT_TRUE(refusal.message().startsWith(QStringLiteral("Réponse de mise à jour illisible : « ")))
                << answer << " " << qPrintable(refusal.message());
        }
    }
}

TEST(UpdateRulesTest, ACopyKeepsTheFlagsAndReleaseButClearsProgressAndMessageUnlessGiven)
{
    const AppRelease release { .version = QStringLiteral("1.0.1"), .url = QStringLiteral("https://x/y.exe") };
    const QDateTime checked(QDate(2026, 12, 19), QTime(10, 0));
    // The release, progress, message and time are all filled, so that whatever copy() drops can be
    // seen.
    const UpdateState start { .release = release, .checking = false, .downloading = true, .progress = 0.5,
                              .message = QStringLiteral("Échec"), .checkedAt = checked };

    // A caller that wants to keep the progress or the message has to pass it again: 0.5 and the
    // text are gone here although the change names neither.
    EXPECT_EQ(start.copy({}), (UpdateState { .release = release, .downloading = true, .checkedAt = checked }));
    EXPECT_EQ(start.copy({ .checking = true, .progress = 0.7, .message = QStringLiteral("x") }),
              (UpdateState { .release = release, .checking = true, .downloading = true, .progress = 0.7,
                             .message = QStringLiteral("x"), .checkedAt = checked }));
    // An empty release in the change means "keep the present one", so removing it takes a flag of
    // its own, which also wins when both are given.
    EXPECT_EQ(start.copy({ .clearRelease = true }).release, std::nullopt);
    const AppRelease other { .version = QStringLiteral("2.0.0") };
    EXPECT_EQ(start.copy({ .release = other }).release, other);
    EXPECT_EQ(start.copy({ .release = other, .clearRelease = true }).release, std::nullopt);
}
