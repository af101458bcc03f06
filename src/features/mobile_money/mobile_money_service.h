#pragma once

// Mobile-money payments proven by the operator: CamPay sends a payment request to the customer's
// Orange Money or MTN MoMo phone, and the till follows the transaction until the operator confirms
// it, refuses it or the waiting time runs out.
//
// Contract
//   - The settings are one `app_settings` row "mobile_money.campay" for the whole installation
//     (empty establishment id), read afresh at every call, so a saved change applies to the next
//     call. Settings rows are never synchronised; saving writes no audit entry.
//   - The token reaches CamPay only in the authorization header of the transport; it is never
//     logged, audited, queued nor quoted in a message.
//   - The service keeps no state about a transaction: `request` hands the reference back, `watch`
//     follows it, and the caller decides what the payment becomes.
//   - `request`, `status` and `checkConnection` block on the network (up to the transport's
//     time-outs): screens call them on a worker thread. `watch` runs on the interface thread.

#include "core/database/app_database.h"
#include "core/utils/clock.h"
#include "features/mobile_money/campay_transport.h"
#include "features/mobile_money/mobile_money_settings.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct AppSession;
class MomoFollowUp;

// The state of one collection as the till sees it.
enum class MomoStatus {
    pending,   // waiting for the customer and the operator, or CamPay could not be reached
    complete,  // the operator confirmed the payment
    failed,    // refused, cancelled or expired, or no final answer within the waiting time
};

// CamPay's status word, case ignored: "SUCCESSFUL" complete, "FAILED" failed, anything else
// (another word, none) pending.
MomoStatus momoStatusOf(const QString& word);

// The follow-up's pace: the first status query `interval` after listening starts, then one every
// `interval`, until a final status or `deadline` after the start.
struct MomoPacing {
    std::chrono::milliseconds interval = std::chrono::seconds(4);
    std::chrono::milliseconds deadline = std::chrono::seconds(180);
};

class MobileMoneyService final
{
public:
    static constexpr const char* settingsKey = "mobile_money.campay";
    // The sample number of the phone fields' hint and of the invalid-number message.
    static QString samplePhone() { return QStringLiteral("6 90 12 34 56"); }

    MobileMoneyService(AppDatabase& database, std::shared_ptr<CamPayTransport> transport,
                       CamPayEndpoints endpoints = CamPayEndpoints::camPay(), MomoPacing pacing = {},
                       SystemClock clock = {});

    // The stored settings; the defaults (no token, off, production) when there is no row, an
    // empty value or text that is not JSON.
    MobileMoneySettings load() const;

    // Stores `settings` (token trimmed), insert or replace. Refuses, storing nothing:
    //   - the session lacks "settings.update": PermissionDeniedException;
    //   - the token check fails: ValidationException (see checkToken).
    void save(const AppSession& session, const MobileMoneySettings& settings);

    // Asks CamPay to collect `amount` (minor units of the organisation's currency, whose ISO code
    // is `currencyCode`) from the phone typed as `phone`; returns CamPay's reference. Refuses, in
    // this order, before any call:
    //   - not configured: BusinessException
    //     "Mobile Money vérifié non configuré : Paramètres → Mobile Money.";
    //   - the currency is not XAF (CamPay collects francs CFA of Central Africa only, and the
    //     amount would be read as francs): BusinessException "Le Mobile Money vérifié n'encaisse
    //     que des francs CFA (XAF) : saisissez la référence de la transaction.";
    //   - the phone does not normalise: ValidationException
    //     "Numéro Mobile Money invalide (ex. 6 90 12 34 56).";
    //   - amount below 1: ValidationException "Montant invalide.".
    // Then the transport's refusals, and BusinessException "CamPay n'a pas créé la transaction."
    // for an answer without a reference.
    QString request(qint64 amount, const QString& phone, const QString& currencyCode) const;

    // The transaction's status now, through the endpoint of the settings in force.
    MomoStatus status(const QString& reference) const;

    // Follows `reference` from now on (see MomoFollowUp). The follow-up deletes itself once it
    // has ended or has been cancelled.
    MomoFollowUp* watch(const QString& reference) const;

    // The balance of the CamPay application of `settings` (as typed, not saved), through the
    // endpoint of their test flag: "total_balance" as a number, or the number its text holds,
    // else 0. Refuses a token that fails the token check, calling nothing.
    double checkConnection(const MobileMoneySettings& settings) const;

    // "+2376" and 8 digits, from a number typed with or without spaces, dots, dashes, "+237",
    // "237" or "00237"; absent for anything else.
    static std::optional<QString> normalizePhone(const QString& text);

    // The message for a call CamPay refused: by "error_code" ER101, ER102, ER201, else
    // "CamPay : {a}" with the answer's "message", else its "detail", else "refus (<status>)".
    static QString errorMessage(const nlohmann::ordered_json& answer, int httpStatus);

    // Refuses a token that cannot be a permanent CamPay token (ValidationException):
    //   - a JSON Web Token (it expires after an hour): "Ce jeton est temporaire (il expire après
    //     une heure) : copiez le jeton permanent de la rubrique APP KEYS.";
    //   - shorter than 20 characters or holding white space once trimmed: "Jeton CamPay attendu :
    //     copiez le jeton permanent de la rubrique APP KEYS de votre application.".
    // A switched-off setting with a blank token passes.
    static void checkToken(const MobileMoneySettings& settings);

    const MomoPacing& pacing() const { return m_pacing; }
    SystemClock clock() const { return m_clock; }

private:
    QString apiRoot(bool test) const;

    AppDatabase& m_database;
    std::shared_ptr<CamPayTransport> m_transport;
    CamPayEndpoints m_endpoints;
    MomoPacing m_pacing;
    SystemClock m_clock;
};
