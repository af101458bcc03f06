#pragma once

// Every text shown to users is written in French at the place where it is used and passed
// through `tr`, which gives it in the interface language (I18n::current()):
//
//   1. in English, the whole text is looked up in the French-to-English dictionary as an exact
//      key (case and accents count); a text without an entry stays French, with no mark;
//   2. then each placeholder the caller names ("a" fills "{a}") is replaced, in the caller's
//      order, everywhere in the text as it stands after the previous names, so a value holding
//      "{b}" is filled in turn when "b" comes later. A value's text is QVariant::toString(); a
//      null value fills the empty text;
//   3. a placeholder the caller does not name stays as written, braces included; a name absent
//      from the text changes nothing.
//
// The lookup uses the text with its placeholders unfilled, so the dictionary's keys are the
// call sites' literals. An English text or an already filled message finds no entry and comes
// back unchanged, so passing a message through `tr` a second time (as `runGuarded` does) is
// harmless. In French no lookup is made, and with no placeholders nothing is allocated.
//
// `tr` never fails. Inside a QObject subclass call it as `::tr`, or QObject::tr hides it.
//
// A French word with two English meanings is given its place: tr(TextContext::…, text) takes the
// context's own entry for the text when there is one, else the plain entry, so a screen can give
// all its labels one context and a stock register never borrows the till's wording.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

using TranslationArguments = QList<std::pair<QString, QVariant>>;

// The places where a French word reads differently in English. The plain entry (no context) is
// the till's and the cash drawer's wording: "Entrée" "Cash in", "Caisse" "Point of sale".
enum class TextContext {
    stockMovement,  // stock movement lists: "Entrée" "In", "Sortie" "Out"
    stockRegister,  // legal registers and batch traces: "Entrée" "Receipt", "Sortie" "Issue"
    cashMovement,   // cash put in or taken out of the drawer: "Entrée" "Cash in", "Sortie" "Cash out"
    cashRegister,   // the drawer and its sessions, not the till: "Caisse" "Cash register"
};

// The context's name as the dictionary file writes it ("stockRegister").
QStringView textContextName(TextContext context);

QString tr(const QString& french, const TranslationArguments& args = {});
QString tr(TextContext context, const QString& french, const TranslationArguments& args = {});
