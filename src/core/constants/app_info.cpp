#include "core/constants/app_info.h"

#include <QRegularExpression>

namespace AppInfo {

QString name() { return QStringLiteral("OStrel"); }

QString version()
{
    // OSTREL_VERSION_TEXT is "1.0.0+<build>": people see the part before the build number.
    return QStringLiteral(OSTREL_VERSION_TEXT).section(QLatin1Char('+'), 0, 0);
}

QString maker() { return QStringLiteral(OSTREL_COMPANY_NAME); }

QString makerShortName()
{
    // The short name is the one in brackets: "Brevane Soft (BVT)" gives "BVT".
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]+)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(maker());
    return match.hasMatch() ? match.captured(1) : maker();
}


QString website() { return QStringLiteral(OSTREL_WEBSITE); }

QString supportPhone() { return QStringLiteral(OSTREL_SUPPORT_PHONE); }

} // namespace AppInfo
