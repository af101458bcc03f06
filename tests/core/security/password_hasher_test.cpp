/*
 * Checks how passwords are hashed, verified and judged acceptable. A stored hash carries its own
 * revision, cost and salt, so verify needs nothing but the password and that text. On malformed or
 * overlong input verify answers false, while hash throws for a password that is too long.
 */
#include "core/security/password_hasher.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(PasswordHasher, HashesInTheStoredFormAndVerifies)
{
    const PasswordHasher hasher;
    const QString hash = hasher.hash(QStringLiteral("caisse2024"));
    // The form is 60 characters: a 7-character prefix with revision 2a and cost 12, then 53 for
    // salt and digest.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$2a\\$12\\$[./A-Za-z0-9]{53}$")).match(hash).hasMatch()) << hash.toStdString();
    EXPECT_TRUE(hasher.verify(QStringLiteral("caisse2024"), hash));
    EXPECT_FALSE(hasher.verify(QStringLiteral("caisse2025"), hash));
}

TEST(PasswordHasher, SaltsEachHashAndReadsCostAndRevisionFromTheStoredHash)
{
    // The cost is an exponent: 4 means 2^4 = 16 rounds, against 4096 for cost 12.
    const PasswordHasher cheap(4);
    const QString first = cheap.hash(QStringLiteral("motdepasse1"));
    const QString second = cheap.hash(QStringLiteral("motdepasse1"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(cheap.verify(QStringLiteral("motdepasse1"), second));
    // A cost-12 checker verifies a cost-4 hash, and the b and y revisions of the same hash.
    const PasswordHasher standard;
    EXPECT_TRUE(standard.verify(QStringLiteral("motdepasse1"), first));
    for (const char* revision : {"$2b$", "$2y$"}) {
        // Only the four-character revision marker is swapped; cost, salt and digest stay those of
        // the first hash.
        QString other = first;
        other.replace(0, 4, QString::fromLatin1(revision));
        EXPECT_TRUE(standard.verify(QStringLiteral("motdepasse1"), other)) << revision;
    }
}

TEST(PasswordHasher, MalformedHashesAndOverlongPasswordsNeverVerify)
{
    const PasswordHasher hasher(4);
    const QString hash = hasher.hash(QStringLiteral("abcdefg1"));
    // The cuts include 59 characters, one short of a full hash, and the last entry turns $2a$ into
    // the unaccepted $2x$.
    for (const QString& stored : {QString(), hash.left(27), hash.left(59), QStringLiteral("$1$abcdefghijklmnopqrstuvwxyz0123"),
                                  QString(hash).replace(2, 1, QStringLiteral("x"))})
        EXPECT_FALSE(hasher.verify(QStringLiteral("abcdefg1"), stored)) << stored.toStdString();

    // bcrypt takes at most 72 bytes. Here 73 are refused and 72, further down, are accepted.
    const QString overlong(73, QLatin1Char('a'));
    EXPECT_THROW(hasher.hash(overlong), std::invalid_argument);
    EXPECT_FALSE(hasher.verify(overlong, hash));
    EXPECT_NO_THROW(hasher.hash(QString(72, QLatin1Char('a'))));
}

TEST(PasswordHasher, ValidatesLengthFirstThenAsciiLettersAndDigits)
{
    const QString shortMessage = QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.");
    const QString mixMessage = QStringLiteral("Le mot de passe doit contenir des lettres et des chiffres.");
    // Length counts characters, not bytes: ééééé12 is 7 and too short, éééééé12 is 8 and long
    // enough. The latter then fails on the mix, since é is not an ASCII letter.
    const struct {
        QString password;
        std::optional<QString> message;
    } cases[] = {
        {QStringLiteral("abcdefg1"), std::nullopt},
        {QStringLiteral("abcdefgh"), mixMessage},
        {QStringLiteral("12345678"), mixMessage},
        {QStringLiteral("abc1"), shortMessage},
        {QStringLiteral("ééééé12"), shortMessage},
        {QStringLiteral("éééééé12"), mixMessage},
    };
    // An accepted password has no message and is compared as an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(PasswordHasher::validate(c.password).value_or(QString()), c.message.value_or(QString())) << c.password.toStdString();
}
