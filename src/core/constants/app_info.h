#pragma once

// The product's fixed texts, compiled in from the build's product values.

#include <QString>

namespace AppInfo {

// The version shown to people and compared by the update check (the build number is left out).
inline QString version() { return QStringLiteral("1.0.0"); }
inline QString productName() { return QStringLiteral("OStrel"); }
inline QString companyName() { return QStringLiteral(OSTREL_COMPANY_NAME); }
inline QString website() { return QStringLiteral(OSTREL_WEBSITE); }
inline QString supportPhone() { return QStringLiteral(OSTREL_SUPPORT_PHONE); }

} // namespace AppInfo
