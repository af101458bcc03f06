// The reader's messages pass through `tr`; the fuzz target needs no dictionary, so its texts stay
// French, as in the French interface.

#include "core/i18n/translation.h"

QString tr(const QString& french, const TranslationArguments&)
{
    return french;
}
