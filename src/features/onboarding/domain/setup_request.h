#pragma once

// The answers of the first-run wizard, handed once to SetupService::setup, which turns them
// into the organisation, its first establishment and its administrator.
//
// Optional texts come trimmed, none when blank; the set-up trims them again, so any caller may
// pass them as typed. "Ordered sets" are lists whose repeats the set-up ignores.

#include <QString>
#include <QStringList>

#include <optional>

struct SetupRequest {
    // Trade name: the organisation's and the first establishment's `name`, trimmed.
    QString name;
    std::optional<QString> legalName;
    // Written to the organisation and to the establishment.
    std::optional<QString> email;
    std::optional<QString> phone;
    // Establishment only.
    std::optional<QString> address;
    std::optional<QString> city;
    // Country name, trimmed; may be the empty text.
    QString country;
    // ISO 4217 code of every amount of the organisation; exactly three characters.
    QString currencyCode = QStringLiteral("XAF");
    QString timezone = QStringLiteral("Africa/Douala");
    std::optional<QString> taxId;
    // Never filled by the wizard: the logo lives in a setting.
    std::optional<QString> logoPath;
    // Activity codes (activityDefinitions()): the main one, then the secondary ones.
    QString primaryActivity = QStringLiteral("shop");
    QStringList activities;
    // Module codes wanted; the set-up adds the mandatory modules and every dependency.
    QStringList modules;
    QString adminFullName;
    // Sign-in identifier, stored trimmed and in lower case.
    QString adminUsername = QStringLiteral("admin");
    // In clear only here: the set-up stores its bcrypt hash.
    QString adminPassword;
    std::optional<QString> adminEmail;
    // Default tax rate in basis points (10000 = 100 %).
    int taxRateBp = 0;
    // Codes among paymentMethodChoices(), in the order the establishment offers them.
    QStringList paymentMethods;
    QString receiptFooter;

    bool operator==(const SetupRequest&) const = default;
};

// Checks the request before anything is written; throws ValidationException with the message
// of the first rule broken, in this order:
//   1. trimmed name empty: "Le nom commercial est obligatoire.";
//      longer than 200 characters: "Le nom commercial ne doit pas dépasser 200 caractères.";
//   2. trimmed adminFullName empty: "Le nom de l'administrateur est obligatoire.";
//      longer than 200 characters: "Le nom de l'administrateur ne doit pas dépasser 200 caractères.";
//   3. trimmed adminUsername not 3 to 40 of letters a-z/A-Z, digits, ".", "_", "-":
//      "L'identifiant doit contenir 3 à 40 caractères (lettres, chiffres, . _ -).";
//   4. the password rule of PasswordHasher::validate: its message unchanged;
//      more than 72 bytes in UTF-8 (what bcrypt can hash):
//      "Le mot de passe est trop long (72 caractères au plus).";
//   5. currencyCode not exactly 3 characters long: "Devise invalide.".
void validateSetupRequest(const SetupRequest& request);
