#pragma once

// The e-mail settings of the installation and the sending of e-mails with documents attached.
//
// Contract
//   - One settings value for the whole installation: the `app_settings` row "email_settings"
//     with the empty establishment id, holding EmailSettings::toJson. Never synchronised.
//   - The password is stored only there, inside the encrypted database; the audit entry of a
//     save leaves it out and no failure message ever carries it.
//   - Sending runs synchronously on the calling thread and holds no transaction while the
//     server talks, so screens call `send` from a worker thread.
//   - A failed sending is neither audited nor retried.

#include "core/database/app_database.h"
#include "core/security/audit_logger.h"
#include "features/email/data/smtp_transport.h"

#include <QString>

#include <optional>

struct AppSession;

class EmailService final
{
public:
    static constexpr const char* settingsKey = "email_settings";

    explicit EmailService(AppDatabase& database, EmailTransport transport = smtpTransport, SystemClock clock = {});

    // The stored settings; the defaults (empty texts, port 587, STARTTLS) when there is no row,
    // an empty value or text that is not JSON. Reads only; needs no permission.
    EmailSettings load() const;

    // Stores `settings` as given (insert or replace, stamped now) and audits "email_settings" on
    // the entity "organization" with the session's organisation id and the settings' JSON without
    // "password" as new values, in one transaction.
    //
    // Refuses, in this order, writing nothing:
    //   - the session lacks "settings.update": PermissionDeniedException;
    //   - only when the trimmed host is not blank (a blank host switches e-mail off unchecked):
    //     the trimmed sender address is not an address: ValidationException
    //     "Adresse d'expédition invalide."; the port is outside 1–65535: ValidationException
    //     "Port invalide."; the trimmed report recipients are not blank and fail
    //     parseRecipients: its ValidationException.
    void save(const AppSession& session, const EmailSettings& settings);

    // Hands `email` to the configured server and, once it accepted it, audits "email_sent" on
    // (`entityType`, `entityId`, the empty text when none) with the new values
    // {"to": recipients, "subject": subject, "attachments": file names in order}.
    //
    // Refuses, in this order, sending nothing:
    //   - the session lacks `permission`: PermissionDeniedException;
    //   - the settings are not configured: BusinessException "Messagerie non configurée :
    //     renseignez le serveur d'envoi dans Paramètres → Messagerie.";
    //   - no recipient: ValidationException "Indiquez au moins un destinataire." (the addresses
    //     themselves are the caller's to check, with parseRecipients);
    //   - the exchange failed (SmtpFailure), as a BusinessException:
    //       authenticationRefused  "Le serveur d'envoi a refusé l'identifiant ou le mot de passe."
    //       notSecure              "Le serveur n'accepte pas de connexion sécurisée : vérifiez le
    //                               mode de sécurité."
    //       refused                "Envoi refusé par le serveur : {a}" ({a} the client's account)
    //       unreachable            "Serveur d'envoi injoignable ({a}:{b}) : vérifiez la connexion
    //                               Internet." ({a} the host as stored, {b} the port)
    //       timedOut               "Le serveur d'envoi ne répond pas."
    //       tlsFailed              "Connexion sécurisée impossible : vérifiez le mode de sécurité
    //                               et le port."
    //   Any other failure of the transport reaches the caller unchanged.
    void send(const AppSession& session, const OutgoingEmail& email, const QString& entityType,
              const std::optional<QString>& entityId, const QString& permission);

private:
    AppDatabase& m_database;
    EmailTransport m_transport;
    AuditLogger m_logger;
};
