// The French-to-English dictionary as the program holds it: its size, its placeholder invariant
// and entries whose wording is easy to get wrong.

#include "core/i18n/dictionary.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList placeholdersOf(QStringView text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}"));
    QStringList names;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        names.append(match.captured());
    return names;
}

TEST(DictionaryTest, HoldsEveryEntryOnceInTheHashTable)
{
    // The shipped list, and every text added since.
    EXPECT_GE(dictionaryEntries().size(), 2281u);
    // A key written twice would shrink the tables below the entry count.
    EXPECT_EQ(static_cast<std::size_t>(frenchToEnglish().size() + contextualFrenchToEnglish().size()),
              dictionaryEntries().size());
}

TEST(DictionaryTest, EveryEnglishTextCarriesItsFrenchPlaceholdersInOrder)
{
    for (const DictionaryEntry& entry : dictionaryEntries())
        EXPECT_EQ(placeholdersOf(entry.english), placeholdersOf(entry.french)) << entry.french.toString().toStdString();
}

TEST(DictionaryTest, KeysUsePlainSpacesAndNoSurroundingLineBreaks)
{
    // Call sites write plain spaces before « : », « ? » and inside guillemets; a key with a
    // no-break space would never be found.
    for (const DictionaryEntry& entry : dictionaryEntries()) {
        const QString french = entry.french.toString();
        EXPECT_FALSE(french.contains(QChar(0x00a0)) || french.contains(QChar(0x202f))) << french.toStdString();
        EXPECT_FALSE(french.startsWith(u'\n') || french.endsWith(u'\n')) << french.toStdString();
    }
}

struct TellingEntry {
    const char* french;
    const char* english;
};

class TellingEntryTest : public ::testing::TestWithParam<TellingEntry>
{
};

TEST_P(TellingEntryTest, TranslatesAsAgreed)
{
    const QHash<QString, QString>& dictionary = frenchToEnglish();
    const QString french = QString::fromUtf8(GetParam().french);
    ASSERT_TRUE(dictionary.contains(french)) << GetParam().french;
    EXPECT_EQ(dictionary.value(french), QString::fromUtf8(GetParam().english));
}

INSTANTIATE_TEST_SUITE_P(Entries, TellingEntryTest, ::testing::Values(
    TellingEntry { "Entrée", "Cash in" },
    TellingEntry { "Entrée de stock", "Stock entry" },
    TellingEntry { "Valider", "OK" },
    TellingEntry { "Objet", "Object" },
    TellingEntry { "Objet *", "Subject *" },
    TellingEntry { "Poste {a}", "Computer {a}" },
    TellingEntry { "{a} place(s){b}", "{a} seat(s){b}" },
    TellingEntry { "Stock insuffisant pour « {a} » : {b} disponible(s).", "Insufficient stock for “{a}”: {b} available." },
    TellingEntry { "Date d'embauche (AAAA-MM-JJ)", "Hiring date (YYYY-MM-DD)" },
    TellingEntry { "{a} — {b} Ko", "{a} — {b} KB" },
    TellingEntry { "Avance enregistrée (dépense « Salaires et avances »).", "Advance recorded (“Salaires et avances” expense)." },
    TellingEntry { "Erreur inattendue : {e}", "Unexpected error: {e}" },
    TellingEntry { "Caisse", "Point of sale" },
    TellingEntry { "Salle", "Floor" },
    TellingEntry { "Étage", "Floor" },
    TellingEntry { "Français", "French" },
    TellingEntry { "Connexion", "Sign in" },
    TellingEntry { "Se connecter", "Sign in" },
    TellingEntry { "Mobile Money — {a}", "Mobile Money — {a}" },
    // Line breaks, a literal backslash and edge spaces survive the data file and the generator.
    TellingEntry { "Attendu : {a}\nCompté : {b}\nÉcart : {c}", "Expected: {a}\nCounted: {b}\nDifference: {c}" },
    TellingEntry { "{a}  •  {b} Ko\n{c}", "{a}  •  {b} KB\n{c}" },
    TellingEntry { "Fichier articles enregistré dans Documents\\OStrel\\Balances.", "Item file saved in Documents\\OStrel\\Balances." },
    TellingEntry { " · Tél. {a}", " · Tel. {a}" },
    TellingEntry { "Coût de revient : ", "Cost price: " }));

} // namespace
