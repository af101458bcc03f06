#pragma once

// What the first-run wizard has collected so far, with the rules its steps apply before moving
// on, and the turning of the whole into the SetupRequest handed to SetupService::setup.
//
// The wizard has five steps, numbered from 0: company, activity, modules, administrator and
// commercial configuration. Texts are kept as typed; trimming and "none when blank" happen
// only when the request is built.
//
// Invariants
//   (1) The primary activity is never among the secondary ones.
//   (2) `modules` is an ordered set: no code twice.
//   (3) `modulesTouched` is set by a change made by hand on the modules step and cleared by any
//       change of activity; while it is set, the recommendation never replaces the choice.

#include "features/onboarding/domain/setup_request.h"

#include <QString>
#include <QStringList>

#include <optional>

class ModuleRegistry;

struct WizardAnswers {
    // Step 0, company.
    QString name;
    QString legalName;
    QString address;
    QString city;
    QString country = QStringLiteral("Cameroun");
    QString phone;
    QString email;
    QString taxId;
    QString currencyCode = QStringLiteral("XAF");
    QString timezone = QStringLiteral("Africa/Douala");

    // Step 1, activity (codes of activityDefinitions()).
    QString primaryActivity = QStringLiteral("shop");
    QStringList secondaryActivities;

    // Step 2, modules (module codes), and whether they were changed by hand.
    QStringList modules;
    bool modulesTouched = false;

    // Step 3, administrator.
    QString adminFullName;
    QString adminUsername = QStringLiteral("admin");
    QString password;
    QString confirmation;

    // Step 4, commercial configuration. The tax rate as typed, in percent ("19,25").
    QString taxRate = QStringLiteral("0");
    // Codes of paymentMethodChoices(), in the order they were chosen.
    QStringList paymentMethods = { QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card"),
                                   QStringLiteral("transfer") };
    QString receiptFooter = QStringLiteral("Merci pour votre confiance !");

    bool operator==(const WizardAnswers&) const = default;
};

namespace wizard {
inline constexpr int stepCount = 5;
inline constexpr int companyStep = 0;
inline constexpr int activityStep = 1;
inline constexpr int modulesStep = 2;
inline constexpr int administratorStep = 3;
inline constexpr int configurationStep = 4;
} // namespace wizard

// The typed rate in basis points (19,25 % is 1925), read with two decimals, spaces ignored and
// a comma or a point before the decimals; none when it does not read so or lies outside
// 0 … 10000 (0 % to 100 %).
std::optional<int> parseTaxRate(const QString& text);

// The message (translated) that stops the wizard on `step`, or none when it may move on:
//   0  trimmed name empty: "Le nom commercial est obligatoire.";
//   3  trimmed full name empty: "Le nom de l'administrateur est obligatoire.";
//      trimmed identifier under 3 characters: "L'identifiant doit contenir au moins 3 caractères.";
//      the password rule of PasswordHasher::validate: its message;
//      password and confirmation differ: "Les mots de passe ne correspondent pas.";
//   4  parseTaxRate gives none: "Taux de taxe invalide (ex. 19,25).";
//      no payment method: "Choisissez au moins un moyen de paiement.".
// Steps 1 and 2 always pass. The set-up checks the whole request again (the identifier's
// characters among others).
std::optional<QString> validateWizardStep(int step, const WizardAnswers& answers);

// The primary activity followed by the secondary ones.
QStringList chosenActivities(const WizardAnswers& answers);

// Makes `code` the primary activity, drops it from the secondary ones and clears
// `modulesTouched`.
void choosePrimaryActivity(WizardAnswers& answers, const QString& code);

// Adds `code` to the secondary activities or removes it, and clears `modulesTouched`. The
// primary activity is never added.
void setSecondaryActivity(WizardAnswers& answers, const QString& code, bool chosen);

// Unless the modules were changed by hand, replaces them by the registry's recommendation for
// chosenActivities().
void refreshRecommendedModules(WizardAnswers& answers, const ModuleRegistry& registry);

// Ticking a module takes it with its dependencies and the mandatory modules
// (ModuleRegistry::resolve); unticking drops that module only. Either marks the modules as
// changed by hand. A mandatory module cannot be unticked: asking for it changes nothing.
void setModuleTicked(WizardAnswers& answers, const ModuleRegistry& registry, const QString& code, bool ticked);

// Whether the modules step shows `code` ticked: chosen, or mandatory.
bool isModuleTicked(const WizardAnswers& answers, const ModuleRegistry& registry, const QString& code);

// The request of the answers: optional texts trimmed and none when blank, the country trimmed,
// the company name, administrator name, identifier and password as typed, the tax rate read
// by parseTaxRate (0 when it does not read, which step 4 prevents).
SetupRequest toSetupRequest(const WizardAnswers& answers);
