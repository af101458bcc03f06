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

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

using TranslationArguments = QList<std::pair<QString, QVariant>>;

QString tr(const QString& french, const TranslationArguments& args = {});
