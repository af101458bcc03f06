#pragma once

// Every text shown to users is written in French and passed through `tr`, which gives it in the
// interface language (I18n::current()). Placeholders such as "{a}" are filled by the caller
// after translation, so the dictionary is keyed by the text with its placeholders.
//
// For now the French text is returned unchanged in both languages: the French-to-English
// dictionary is not filled in yet.

#include <QString>

QString tr(const QString& french);
