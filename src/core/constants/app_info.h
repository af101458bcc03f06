#pragma once

// The product's name, version, maker and contact points, compiled in from the build's product
// values. The version is the one people see (the build number is left out).

#include <QString>

namespace AppInfo {

// "OStrel", the same in every language.
QString name();
// "1.0.0".
QString version();
// "Brevane Soft (BVT)".
QString maker();
// The maker's short name, the one in brackets: "BVT".
QString makerShortName();
// The address of the product's web site.
QString website();
// The support telephone number.
QString supportPhone();

} // namespace AppInfo
