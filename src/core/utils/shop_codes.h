#pragma once

// The short codes of an organisation's shops and of each shop's first warehouse and register:
// "EST" followed by a number of at least two digits (EST01 … EST99, EST100), and "MAG" or
// "CAISSE" followed by the same digits (MAG02 and CAISSE02 for EST02).

#include <QString>
#include <QStringList>

// "EST" followed by the largest number among `codes` that read exactly "EST<digits>"
// (case-sensitive; other codes are ignored), plus one, left-padded to two digits: EST01 when
// none matches, EST08 after EST07, EST100 after EST99. Callers pass every code the
// organisation's rows hold, deleted shops included, so that the result is free.
QString nextShopCode(const QStringList& codes);

// "MAG" / "CAISSE" followed by the shop code's characters after its first three.
QString warehouseCodeFor(const QString& shopCode);
QString cashRegisterCodeFor(const QString& shopCode);
