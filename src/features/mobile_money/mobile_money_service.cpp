/*
 * Talks to CamPay through the transport for the till and the settings screen, and guards what gets
 * stored. A payment goes through `request`, which hands back a reference, then through `status`
 * for that reference; both read the stored settings afresh and pick the endpoint from their test
 * flag. `checkConnection` works on the settings handed to it, so a token can be tried before it is
 * saved. Saving and testing share one token check, and refusals leave as exceptions whose text is
 * already translated.
 */
#include "features/mobile_money/mobile_money_service.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "features/mobile_money/momo_follow_up.h"

#include <QRegularExpression>

namespace {

using Json = nlohmann::ordered_json;

const QString settingsKeyText = QString::fromLatin1(MobileMoneyService::settingsKey);

// Keeps ASCII digits only; digits of other scripts are dropped, where QChar::isDigit would let
// them through.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// The text of a field of the answer: a string as it stands, another non-null value as its JSON.
QString textField(const Json& answer, const char* key)
{
    // On an answer that is not an object, `find` gives `end()`, so callers need not test the type
    // first.
    const auto field = answer.find(key);
    if (field == answer.end() || field->is_null())
        return {};
    if (field->is_string())
        return QString::fromStdString(field->get<std::string>());
    return QString::fromStdString(field->dump());
}

} // namespace

MomoStatus momoStatusOf(const QString& word)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("SUCCESSFUL"))
        return MomoStatus::complete;
    if (upper == QLatin1String("FAILED"))
        return MomoStatus::failed;
    // An unknown word must not end a payment either way, so it counts as not settled yet.
    return MomoStatus::pending;
}

// The database is held by reference and must outlive the service. The pacing and the clock are
// only kept here, for readers of `pacing()` and `clock()`.
MobileMoneyService::MobileMoneyService(AppDatabase& database, std::shared_ptr<CamPayTransport> transport,
                                       CamPayEndpoints endpoints, MomoPacing pacing, SystemClock clock)
    : m_database(database)
    , m_transport(std::move(transport))
    , m_endpoints(std::move(endpoints))
    , m_pacing(pacing)
    , m_clock(clock)
{
}

MobileMoneySettings MobileMoneyService::load() const
{
    const std::optional<Json> json = AppSettings(m_database).readJson(settingsKeyText);
    return json ? MobileMoneySettings::fromJson(*json) : MobileMoneySettings {};
}

void MobileMoneyService::save(const AppSession& session, const MobileMoneySettings& settings)
{
    // The permission comes first, then the token check, then the write: either refusal throws
    // before anything is stored.
    session.require(QStringLiteral("settings.update"));
    checkToken(settings);
    AppSettings(m_database).write(settingsKeyText, QString::fromStdString(settings.toJson().dump()));
}

QString MobileMoneyService::request(qint64 amount, const QString& phone, const QString& currencyCode) const
{
    const MobileMoneySettings settings = load();
    if (!settings.isConfigured())
        throw BusinessException(tr(QStringLiteral("Mobile Money vérifié non configuré : Paramètres → Mobile Money.")));
    if (currencyCode != QLatin1String("XAF"))
        throw BusinessException(tr(QStringLiteral(
            "Le Mobile Money vérifié n'encaisse que des francs CFA (XAF) : saisissez la référence de la transaction.")));
    const std::optional<QString> number = normalizePhone(phone);
    if (!number)
        throw ValidationException(
            tr(QStringLiteral("Numéro Mobile Money invalide (ex. {a})."), { { QStringLiteral("a"), samplePhone() } }));
    if (amount < 1)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));

    // The amount travels as text and the phone without its "+": 500 francs from "6 90 12 34 56"
    // give "500" and "237690123456". Each call makes a new external reference, "OL-" and up to 18
    // characters of a new id, so a repeated request is a separate collection.
    const Json body {
        { "amount", std::to_string(amount) },
        { "currency", "XAF" },
        { "from", number->mid(1).toStdString() },
        { "description", "Achat en caisse" },
        { "external_reference", (QStringLiteral("OL-") + newId().left(18)).toStdString() },
    };
    const QUrl url(apiRoot(settings.test) + QStringLiteral("/collect/"));
    const Json answer = m_transport->send(QStringLiteral("POST"), url, settings.token, body);
    // Without a usable reference the payment could not be followed, so a missing, non-text or
    // empty one counts as no transaction.
    const auto reference = answer.find("reference");
    if (reference == answer.end() || !reference->is_string() || reference->get<std::string>().empty())
        throw BusinessException(tr(QStringLiteral("CamPay n'a pas créé la transaction.")));
    return QString::fromStdString(reference->get<std::string>());
}

MomoStatus MobileMoneyService::status(const QString& reference) const
{
    const MobileMoneySettings settings = load();
    // The reference is CamPay's text: encoded as one path segment, it can add no segment nor query.
    const QUrl url = QUrl::fromEncoded(apiRoot(settings.test).toUtf8() + "/transaction/"
                                       + QUrl::toPercentEncoding(reference) + "/", QUrl::StrictMode);
    const Json answer = m_transport->send(QStringLiteral("GET"), url, settings.token, std::nullopt);
    // An answer without a status gives an empty word, which reads as pending.
    return momoStatusOf(textField(answer, "status"));
}

MomoFollowUp* MobileMoneyService::watch(const QString& reference) const
{
    return new MomoFollowUp(*this, reference);
}

double MobileMoneyService::checkConnection(const MobileMoneySettings& settings) const
{
    checkToken(settings);
    const QUrl url(apiRoot(settings.test) + QStringLiteral("/balance/"));
    // The settings come as typed, so the token is trimmed here; `request` and `status` send one
    // that was trimmed when saved.
    const Json answer = m_transport->send(QStringLiteral("GET"), url, settings.token.trimmed(), std::nullopt);
    const auto balance = answer.find("total_balance");
    if (balance == answer.end())
        return 0;
    if (balance->is_number())
        return balance->get<double>();
    if (balance->is_string()) {
        bool ok = false;
        // Reads the C notation whatever the interface language: "1250.50" gives 1250.5, while
        // "1250,50" does not parse and gives 0.
        const double value = QString::fromStdString(balance->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? value : 0;
    }
    return 0;
}

std::optional<QString> MobileMoneyService::normalizePhone(const QString& text)
{
    QString digits = digitsOf(text);
    // The international prefix goes before the length is tested: "00237 690 12 34 56" becomes
    // 237690123456, already complete, while "6 90 12 34 56" has nine digits and receives 237.
    if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.size() == 9)
        digits.prepend(QLatin1String("237"));
    // A nine-digit number that does not start with 6 gets its prefix above but is refused here:
    // 222123456 becomes 237222123456.
    static const QRegularExpression valid(QStringLiteral("^2376[0-9]{8}$"));
    if (!valid.match(digits).hasMatch())
        return std::nullopt;
    return QLatin1Char('+') + digits;
}

QString MobileMoneyService::errorMessage(const nlohmann::ordered_json& answer, int httpStatus)
{
    // An answer that is not an object falls through to the last resort: with status 502 the
    // message is "CamPay : refus (502)".
    const QString code = answer.is_object() ? textField(answer, "error_code") : QString();
    if (code == QLatin1String("ER101"))
        return tr(QStringLiteral("Numéro invalide : saisissez un numéro MTN ou Orange du Cameroun."));
    if (code == QLatin1String("ER102"))
        return tr(QStringLiteral("Seuls les numéros MTN et Orange sont acceptés pour le Mobile Money."));
    if (code == QLatin1String("ER201"))
        return tr(QStringLiteral("Montant refusé par CamPay (nombre entier attendu)."));
    QString detail = answer.is_object() ? textField(answer, "message") : QString();
    if (detail.isEmpty() && answer.is_object())
        detail = textField(answer, "detail");
    if (detail.isEmpty())
        detail = QStringLiteral("refus (") + QString::number(httpStatus) + QLatin1Char(')');
    return tr(QStringLiteral("CamPay : {a}"), { { QStringLiteral("a"), detail } });
}

void MobileMoneyService::checkToken(const MobileMoneySettings& settings)
{
    const QString token = settings.token.trimmed();
    // Switching the feature off must stay possible without a token. A token that is present is
    // checked even when the switch is off.
    if (!settings.enabled && token.isEmpty())
        return;
    // Every JSON Web Token opens with the Base64url form of `{"`.
    if (token.startsWith(QLatin1String("eyJ")))
        throw ValidationException(tr(QStringLiteral(
            "Ce jeton est temporaire (il expire après une heure) : copiez le jeton permanent de la rubrique APP KEYS.")));
    // The token is already trimmed, so this finds white space inside it, as when two pieces of
    // text were pasted together.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (token.size() >= 20 && !token.contains(blank))
        return;
    throw ValidationException(tr(QStringLiteral(
        "Jeton CamPay attendu : copiez le jeton permanent de la rubrique APP KEYS de votre application.")));
}

QString MobileMoneyService::apiRoot(bool test) const
{
    return (test ? m_endpoints.demo : m_endpoints.production) + QStringLiteral("/api");
}
