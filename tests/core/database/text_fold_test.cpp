// The search fold, in the program and as the connection's SQL function fold(): the same text for
// every case, capitals and accents alike, ASCII texts passed through lower-cased.

#include "support/database_test.h"

#include "core/database/database_connection.h"
#include "core/utils/text_fold.h"

#include <gtest/gtest.h>

namespace {

class TextFoldTest : public DatabaseTest
{
protected:
    QVariant foldedInSql(const QVariant& value)
    {
        return m_database->connection().selectValue(QStringLiteral("SELECT fold(?)"), { value });
    }
};

TEST_F(TextFoldTest, TheProgramAndTheDatabaseFoldAlike)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        { "Élodie savon", "elodie savon" },
        { "ÉLODIE gel", "elodie gel" },
        { "élodie", "elodie" },
        { "Ça va thé", "ca va the" },
        { "Œuf dur", "œuf dur" },
        { "œuf", "œuf" },
        { "État des lieux", "etat des lieux" },
        { "Crème brûlée", "creme brulee" },
        { "Noël à l'Haÿ", "noel a l'hay" },
        // Decomposed as typed on some keyboards: the same as precomposed.
        { "Cre\xcc\x80me", "creme" },
        // German sharp s: "ss" by Unicode case folding, as its capital is written.
        { "Straße", "strasse" },
        { "STRASSE", "strasse" },
        { "\xe1\xba\x9e", "ss" },
        // The Turkish dotted capital I folds to a plain i, its dot being a mark; the dotless small
        // ı stays a letter of its own.
        { "İstanbul", "istanbul" },
        { "ı", "ı" },
        // ASCII: lower-cased, wildcards, digits and quotes as they are.
        { "Produit 000123", "produit 000123" },
        { "produit", "produit" },
        { "JUS%1_A", "jus%1_a" },
        { "' OR 1=1 --", "' or 1=1 --" },
        { "", "" },
        // Outside the basic plane.
        { "Caf\xc3\xa9 \xf0\x9f\x98\x80", "cafe \xf0\x9f\x98\x80" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString folded = foldedText(text);
        if (c.folded) {
            EXPECT_EQ(folded, QString::fromUtf8(c.folded));
        }
        EXPECT_EQ(foldedText(folded), folded);
        // Written in capitals or in small letters, the same (but for the dotless ı, whose capital is I).
        if (text != QStringLiteral("ı")) {
            EXPECT_EQ(foldedText(text.toUpper()), foldedText(text.toLower()));
        }
        EXPECT_EQ(foldedInSql(text).toString(), folded);
    }
    // Every letter from U+00C0 to U+00FF, between capitals and small letters and beside a
    // combining mark or a character of another block: the database's fold is the program's.
    for (char16_t letter = 0xC0; letter <= 0xFF; ++letter) {
        for (const QString& text : { QStringLiteral("Mol") + QChar(letter) + QStringLiteral("cule 12"),
                                     QString(QChar(letter)) + QChar(letter),
                                     QString(QChar(letter)) + QChar(0x0301) + QStringLiteral("A"),
                                     QStringLiteral("\u00B5") + QChar(letter) }) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(foldedInSql(text).toString(), foldedText(text));
        }
    }
    EXPECT_TRUE(foldedInSql(QVariant()).isNull());
    EXPECT_EQ(foldedInSql(qint64(42)).toString(), QStringLiteral("42"));
}

TEST_F(TextFoldTest, ContainsComparesFoldedTexts)
{
    EXPECT_TRUE(foldedContains(QStringLiteral("Élodie savon"), foldedText(QStringLiteral("ELODIE"))));
    EXPECT_TRUE(foldedContains(QStringLiteral("État des lieux"), QStringLiteral("etat")));
    EXPECT_TRUE(foldedContains(QStringLiteral("anything"), QString()));
    EXPECT_FALSE(foldedContains(QStringLiteral("Œuf dur"), QStringLiteral("oeuf")));
    EXPECT_EQ(foldedContainsPattern(QStringLiteral("  Ça  ")), QStringLiteral("%ca%"));
}

} // namespace
