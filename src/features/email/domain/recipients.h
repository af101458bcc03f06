#pragma once

// E-mail addresses as users type them: a list of recipients, or one address to check.

#include <QString>
#include <QStringList>

// True when `address` as a whole has one "@", no white space, comma or semicolon, at least one
// character before the "@", and after it at least one character, a dot and at least one
// character: "^[^@\s,;]+@[^@\s,;]+\.[^@\s,;]+$" (white space in the Unicode sense).
bool isEmailAddress(const QString& address);

// The addresses of `text`, split at every run of commas, semicolons and white space, trimmed,
// empty pieces dropped, in order, duplicates kept.
//
// Throws ValidationException:
//   - no address left: "Indiquez au moins un destinataire.";
//   - pieces that are not addresses (isEmailAddress): "Adresse e-mail invalide : {a}." with
//     {a} all of them joined by ", ", in their order.
QStringList parseRecipients(const QString& text);
