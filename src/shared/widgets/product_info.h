#pragma once

// The product's name, version and maker, as the about box, the sidebar footer and the settings
// screen show them. The version is the build's version without its build number.

#include <QString>

namespace ProductInfo {

// "OStrel", the same in every language.
QString name();
// "1.0.0".
QString version();
// "Brevane Soft (BVT)".
QString maker();
// "BVT".
QString makerShortName();

} // namespace ProductInfo
