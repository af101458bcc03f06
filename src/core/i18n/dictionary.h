#pragma once

// The French-to-English dictionary: one entry per French text shown by the program, keyed by
// the text exactly as it is written where `tr` is called (placeholders unfilled, typography
// kept). The entries live in dictionary.tsv beside this file; the build turns them into one
// constant array (dictionary_generator), refusing a duplicate French text and an English text
// whose placeholders differ in number or order from its French text's.
//
// A French word that means two things on different screens ("Entrée" a receipt of stock on a
// register, cash put into the drawer at the till) has one plain entry and one entry per other
// context (TextContext): the contextual entries are found only by `tr` given that context,
// which falls back to the plain entry.
//
// Invariant relied on by `tr`: every English text carries exactly the placeholders of its
// French text, in the same order.

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>

struct DictionaryEntry {
    QStringView french;
    QStringView english;
    QStringView context;  // empty for the plain entry
};

// Every entry, in the order of the dictionary file. Defined by the generated source.
std::span<const DictionaryEntry> dictionaryEntries();

// The plain entries as one hash table from French to English, built once on first use. Its
// strings point into the constant array (no copy). Safe to read from any thread.
const QHash<QString, QString>& frenchToEnglish();

// The contextual entries, keyed by contextualKey(context name, French text).
const QHash<QString, QString>& contextualFrenchToEnglish();
QString contextualKey(QStringView context, QStringView french);
