// French words that mean two things: each place says which it means, and reads its own English.

#include "core/i18n/app_language.h"
#include "core/i18n/dictionary.h"
#include "core/i18n/translation.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <optional>
#include <set>
#include <tuple>

namespace {

// Checks contextual translation from three sides: the English that `tr` returns for a word in a
// context, the dictionary entries that carry a context, and the contextual calls written in the
// sources. Two hand-kept tables hold the expectations: `meanings()` is set against `tr` and the
// dictionary, `uses()` against a regular-expression scan of the .cpp files. The interface language
// is state shared by the whole test program, so this guard sets English for one scope and puts
// French back. Tests without the guard count on French being in force.
class EnglishInterface
{
public:
    EnglishInterface() { I18n::setCurrent(AppLanguage::en); }
    // Also runs when a failed assertion leaves the test early, so the next test still starts in
    // French.
    ~EnglishInterface() { I18n::setCurrent(AppLanguage::fr); }
};

// One row of expectations; `french` holds UTF-8 bytes, hence the `fromUtf8` wherever it is read.
struct Meaning {
    std::optional<TextContext> context;  // none: the plain entry
    const char* french;
    const char* english;
};

// Every French text with more than one English rendering, each rendering in its context.
const std::vector<Meaning>& meanings()
{
    // A dictionary entry with a context needs its row here, or the check over the dictionary
    // fails.
    static const std::vector<Meaning> table {
        { std::nullopt, "Entrée", "Cash in" },
        { TextContext::cashMovement, "Entrée", "Cash in" },
        { TextContext::stockMovement, "Entrée", "In" },
        { TextContext::stockRegister, "Entrée", "Receipt" },
        { std::nullopt, "Sortie", "Cash out" },
        { TextContext::cashMovement, "Sortie", "Cash out" },
        { TextContext::stockMovement, "Sortie", "Out" },
        { TextContext::stockRegister, "Sortie", "Issue" },
        { std::nullopt, "Caisse", "Point of sale" },
        { TextContext::cashRegister, "Caisse", "Cash register" },
    };
    return table;
}

// Which meaning each screen or document takes: source file, context, French text.
using Use = std::tuple<QString, QString, QString>;
// Being a set, it folds repeated calls of one file into a single triple. The context is the
// enumerator as spelled in the source.
const std::set<Use>& uses()
{
    static const std::set<Use> table {
        { QStringLiteral("inventory_page.cpp"), QStringLiteral("stockMovement"), QStringLiteral("Entrée") },
        { QStringLiteral("inventory_page.cpp"), QStringLiteral("stockMovement"), QStringLiteral("Sortie") },
        { QStringLiteral("narcotics_page.cpp"), QStringLiteral("stockRegister"), QStringLiteral("Entrée") },
        { QStringLiteral("narcotics_page.cpp"), QStringLiteral("stockRegister"), QStringLiteral("Sortie") },
        { QStringLiteral("narcotics_document.cpp"), QStringLiteral("stockRegister"), QStringLiteral("Entrée") },
        { QStringLiteral("narcotics_document.cpp"), QStringLiteral("stockRegister"), QStringLiteral("Sortie") },
        { QStringLiteral("cash_page.cpp"), QStringLiteral("cashMovement"), QStringLiteral("Entrée") },
        { QStringLiteral("cash_page.cpp"), QStringLiteral("cashMovement"), QStringLiteral("Sortie") },
        { QStringLiteral("cash_page.cpp"), QStringLiteral("cashRegister"), QStringLiteral("Caisse") },
    };
    return table;
}

} // namespace

TEST(TextContexts, EachMeaningOfAWordReadsItsOwnEnglish)
{
    // Must be a named variable: a temporary would put French back before the loop starts.
    const EnglishInterface english;
    for (const Meaning& meaning : meanings()) {
        const QString french = QString::fromUtf8(meaning.french);
        const QString shown = meaning.context ? tr(*meaning.context, french) : tr(french);
        EXPECT_EQ(shown.toStdString(), meaning.english)
            << meaning.french << " in " << (meaning.context ? textContextName(*meaning.context).toString().toStdString() : "plain");
    }
    // A text without an entry of its own in a context reads its plain English there.
    EXPECT_EQ(tr(TextContext::stockRegister, QStringLiteral("Retour client")), tr(QStringLiteral("Retour client")));
    // Both sides go through `tr`, so the dictionary's wording may change without touching this
    // line.
    EXPECT_EQ(tr(TextContext::stockRegister, QStringLiteral("Stock : {a}"), { { QStringLiteral("a"), 4 } }),
              tr(QStringLiteral("Stock : {a}"), { { QStringLiteral("a"), 4 } }));
}

TEST(TextContexts, FrenchIgnoresTheContext)
{
    // Relies on French being in force. The context is ignored, yet placeholders are still filled:
    // "Caisse {a}" with 2 gives "Caisse 2".
    EXPECT_EQ(tr(TextContext::stockRegister, QStringLiteral("Entrée")), QStringLiteral("Entrée"));
    EXPECT_EQ(tr(TextContext::cashRegister, QStringLiteral("Caisse {a}"), { { QStringLiteral("a"), 2 } }),
              QStringLiteral("Caisse 2"));
}

TEST(TextContexts, EveryContextualEntryIsAListedMeaningOfAKnownContext)
{
    // Listed by hand: a new context used in the dictionary must be added here too.
    QSet<QString> names;
    for (const TextContext context : { TextContext::stockMovement, TextContext::stockRegister, TextContext::cashMovement,
                                       TextContext::cashRegister })
        names.insert(textContextName(context).toString());
    // Keys are built by the same `contextualKey` as for the entries below, so the two compare
    // alike. Plain rows have no key and are left out.
    QSet<QString> listed;
    for (const Meaning& meaning : meanings())
        if (meaning.context)
            listed.insert(contextualKey(textContextName(*meaning.context), QString::fromUtf8(meaning.french)));

    for (const DictionaryEntry& entry : dictionaryEntries()) {
        if (entry.context.isEmpty())
            continue;
        EXPECT_TRUE(names.contains(entry.context.toString())) << entry.context.toString().toStdString();
        EXPECT_TRUE(listed.contains(contextualKey(entry.context, entry.french)))
            << "list the meaning " << entry.french.toString().toStdString() << " / " << entry.context.toString().toStdString();
    }
}

TEST(TextContexts, EachScreenNamesTheMeaningItShows)
{
    // The lookbehind keeps out names that merely end in "tr", such as `str(`. Capture 1 is the
    // enumerator, capture 2 the literal's body; a text split into adjacent literals does not
    // match.
    const QRegularExpression call(QStringLiteral(
        R"re((?<![A-Za-z_])(?:::)?tr\(\s*TextContext::(\w+)\s*,\s*QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\))re"));
    std::set<Use> found;
    QDirIterator files(QStringLiteral(OSTREL_SOURCE_DIR), { QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto calls = call.globalMatch(source); calls.hasNext();) {
            const QRegularExpressionMatch match = calls.next();
            // The folder is dropped: files of one name in two folders count as the same place.
            found.insert({ QFileInfo(file.fileName()).fileName(), match.captured(1), match.captured(2) });
        }
    }
    // Equality works both ways: an unlisted call fails, and so does a listed one that has gone
    // from the sources.
    EXPECT_EQ(found, uses());
}
