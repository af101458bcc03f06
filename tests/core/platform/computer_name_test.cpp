// A computer is named the same everywhere: the name a person gave it, else "Poste <short code>",
// never the system's host name that the program took for it.

#include "core/platform/computer_name.h"
#include "core/platform/host_platform.h"

#include "core/i18n/app_language.h"

#include <gtest/gtest.h>

TEST(ComputerName, ANamePersonsGaveIsKeptAndWhatTheSystemGaveBecomesItsShortCode)
{
    I18n::setCurrent(AppLanguage::fr);
    struct Case {
        std::optional<QString> stored;
        QString code;
        QString shown;
    };
    const QString host = networkHostName().value_or(QStringLiteral("hôte-absent"));
    const std::vector<Case> cases = {
        { QStringLiteral("Caisse 2"), QStringLiteral("P02"), QStringLiteral("Caisse 2") },
        { QStringLiteral("  Bar du fond "), QStringLiteral("P03"), QStringLiteral("Bar du fond") },
        { QStringLiteral("Poste P01"), QStringLiteral("P01"), QStringLiteral("Poste P01") },
        { host, QStringLiteral("P01"), QStringLiteral("Poste P01") },
        { host.toUpper(), QStringLiteral("P01"), QStringLiteral("Poste P01") },
        { QStringLiteral("Poste principal"), QStringLiteral("P01"), QStringLiteral("Poste P01") },
        { QString(), QStringLiteral("P04"), QStringLiteral("Poste P04") },
        { std::nullopt, QStringLiteral("P05"), QStringLiteral("Poste P05") },
        { std::nullopt, QString(), QStringLiteral("Poste inconnu") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownComputerName(c.stored, c.code), c.shown) << c.stored.value_or(QStringLiteral("(none)")).toStdString();

    // In English the name of a computer without its own follows the language; a given one does not.
    I18n::setCurrent(AppLanguage::en);
    EXPECT_EQ(shownComputerName(host, QStringLiteral("P01")), QStringLiteral("Computer P01"));
    EXPECT_EQ(shownComputerName(QStringLiteral("Caisse 2"), QStringLiteral("P02")), QStringLiteral("Caisse 2"));
    // Another computer's session names its computer as stored there, in French: shown in English
    // here too, though this computer does not know that computer's short code.
    EXPECT_EQ(shownComputerName(storedComputerName(host, QStringLiteral("P02")), QString()), QStringLiteral("Computer P02"));
    I18n::setCurrent(AppLanguage::fr);

    // What a computer stores for the others: a given name as it is, else its default in French.
    EXPECT_EQ(storedComputerName(QStringLiteral("Caisse 2"), QStringLiteral("P02")), QStringLiteral("Caisse 2"));
    EXPECT_EQ(storedComputerName(host, QStringLiteral("P02")), QStringLiteral("Poste P02"));
    EXPECT_EQ(storedComputerName(std::nullopt, QString()), std::nullopt);
}
