#pragma once

// The texts of the backup screens that depend only on values: the labels of the kinds of copy
// and the sizes.

#include <QString>

// The shown label of a `backups.backup_type` (translated): "manual" "Manuelle", "auto" and
// "automatic" "Automatique", "pre_restore" "Avant restauration", "import" "Importée", "cloud"
// "Envoyée en ligne", "auto_cloud" "Automatique, envoyée en ligne"; any other value as stored.
QString backupKindLabel(const QString& kind);

// Bytes divided by 1,024, rounded to the nearest (halves up): 511 gives 0, 512 and 1,023 give 1.
qint64 roundedKibibytes(qint64 bytes);

// A size of the online list: below 1,048,576 bytes roundedKibibytes followed by " Ko" (shown as it
// stands); from there tr of "{a} Mo" with the mebibytes to one decimal and a decimal comma,
// rounded halves up (1,572,864 bytes "1,5 Mo").
QString cloudSizeText(qint64 bytes);

// A size in gibibytes to one decimal with a decimal comma, rounded halves up, without its unit
// (35,433,480,192 bytes "33,0"): the import's refusals put it in their sentences.
QString gibibytesText(qint64 bytes);

// What the recovery-key dialog says of the key, for the system `platform` runs on (the value of
// hostPlatformName: "windows", "linux"…), translated: the key is bound to this computer and to
// the Windows account on Windows, to the user's account elsewhere; it is needed after a
// reinstallation of that system.
QString recoveryKeyExplanation(const QString& platform);
