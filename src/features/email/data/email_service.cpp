/*
 * Keeps the mail settings as one JSON value and sends messages through a replaceable transport,
 * with an audit entry for both. save() checks everything before it writes; send() reads the
 * settings again through load() on each call, so a saved change applies from the next message on.
 * An SmtpFailure from the transport is turned by messageOf() into the text of a BusinessException.
 */
#include "features/email/data/email_service.h"

#include "core/database/app_settings.h"
#include "core/email/smtp_failure.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "features/email/domain/recipients.h"

namespace {

using Json = nlohmann::ordered_json;

const QString settingsKeyText = QString::fromLatin1(EmailService::settingsKey);

// The French message of a failed exchange, in the service's words.
QString messageOf(const SmtpFailure& failure, const EmailSettings& settings)
{
    // Without a default branch, a compiler that checks enum switches can point out a kind added
    // later; until it has its own text, the return after the switch gives the failure's detail.
    switch (failure.kind()) {
    case SmtpFailure::Kind::authenticationRefused:
        return tr(QStringLiteral("Le serveur d'envoi a refusé l'identifiant ou le mot de passe."));
    case SmtpFailure::Kind::notSecure:
        return tr(QStringLiteral("Le serveur n'accepte pas de connexion sécurisée : vérifiez le mode de sécurité."));
    case SmtpFailure::Kind::refused:
        // The text is translated before the detail goes in, so the translation is looked up by the
        // fixed sentence with its placeholder.
        return tr(QStringLiteral("Envoi refusé par le serveur : {a}")).replace(QStringLiteral("{a}"), failure.detail());
    case SmtpFailure::Kind::unreachable:
        // The port first: its digits hold no placeholder, and the host, filled last, is never
        // searched again.
        return tr(QStringLiteral("Serveur d'envoi injoignable ({a}:{b}) : vérifiez la connexion Internet."))
            .replace(QStringLiteral("{b}"), QString::number(settings.port))
            .replace(QStringLiteral("{a}"), settings.host);
    case SmtpFailure::Kind::timedOut:
        return tr(QStringLiteral("Le serveur d'envoi ne répond pas."));
    case SmtpFailure::Kind::tlsFailed:
        return tr(QStringLiteral("Connexion sécurisée impossible : vérifiez le mode de sécurité et le port."));
    }
    return failure.detail();
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
// toStdString() gives UTF-8, the encoding the JSON library expects.
Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace

EmailService::EmailService(AppDatabase& database, EmailTransport transport, SystemClock clock)
    : m_database(database)
    , m_transport(std::move(transport))
    , m_logger(database, clock)
{
}

EmailSettings EmailService::load() const
{
    const std::optional<Json> json = AppSettings(m_database).readJson(settingsKeyText);
    return json ? EmailSettings::fromJson(*json) : EmailSettings {};
}

void EmailService::save(const AppSession& session, const EmailSettings& settings)
{
    session.require(QStringLiteral("settings.update"));
    if (!settings.host.trimmed().isEmpty()) {
        // Trimming serves the checks only: the settings are stored as typed, and the transport
        // trims the address again when it sends.
        if (!isEmailAddress(settings.fromAddress.trimmed()))
            throw ValidationException(tr(QStringLiteral("Adresse d'expédition invalide.")));
        if (settings.port < 1 || settings.port > 65535)
            throw ValidationException(tr(QStringLiteral("Port invalide.")));
        // Called only for the exception it throws on a bad list; its result is not used, and the
        // text is stored unsplit.
        if (!settings.reportRecipients.trimmed().isEmpty())
            parseRecipients(settings.reportRecipients);
    }

    const Json json = settings.toJson();
    // A separate copy, because the stored value must keep the password. The key must match the one
    // in EmailSettings::toJson(): erasing an absent key does nothing, so a rename there alone
    // would put the password into the audit entry.
    Json audited = json;
    audited.erase("password");
    m_database.transaction([&] {
        AppSettings(m_database).write(settingsKeyText, QString::fromStdString(json.dump()));
        m_logger.log(session, QStringLiteral("email_settings"), QStringLiteral("organization"),
                     { .entityId = session.organization.id, .newValues = audited });
    });
}

void EmailService::send(const AppSession& session, const OutgoingEmail& email, const QString& entityType,
                        const std::optional<QString>& entityId, const QString& permission)
{
    session.require(permission);
    // One reading serves both the sending and messageOf(), so the host and port in an error are
    // those that were tried.
    const EmailSettings settings = load();
    if (!settings.isConfigured())
        throw BusinessException(
            tr(QStringLiteral("Messagerie non configurée : renseignez le serveur d'envoi dans Paramètres → Messagerie.")));
    if (email.to.isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez au moins un destinataire.")));

    try {
        m_transport(settings, email);
    } catch (const SmtpFailure& failure) {
        throw BusinessException(messageOf(failure, settings));
    }

    // Reached only once the transport has returned without an exception. The audit entry keeps the
    // names of the attachments, neither their content nor the message body.
    QStringList fileNames;
    for (const EmailAttachment& attachment : email.attachments)
        fileNames << attachment.fileName;
    m_logger.log(session, QStringLiteral("email_sent"), entityType,
                 { .entityId = entityId.value_or(QStringLiteral("")),
                   .newValues = Json { { "to", textList(email.to) },
                                       { "subject", email.subject.toStdString() },
                                       { "attachments", textList(fileNames) } } });
}
