#include "core/i18n/translation.h"

QString tr(const QString& french)
{
    return french;
}
