#pragma once

// The e-mail settings of this computer: the SMTP server the business sends through, the
// sender, and the default recipients of e-mailed reports. One value for the whole installation,
// stored by EmailService under the settings key "email_settings" as the JSON of `toJson`:
//
//   {"host":"","port":587,"security":"starttls","username":"","password":"",
//    "fromAddress":"","fromName":"","reportRecipients":""}
//
// The password is kept as typed: it must be given back to the server. It lives only in that
// value, inside the encrypted database, which is never synchronised; it is never written to the
// audit trail nor to any message.

#include "core/email/smtp_security.h"

#include <QString>

#include <nlohmann/json.hpp>

struct EmailSettings {
    // SMTP server name or address.
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::starttls;
    // Login for SMTP authentication; the client logs in only when both are present.
    QString username;
    QString password;
    QString fromAddress;
    // Blank for no display name.
    QString fromName;
    // Addresses separated by commas, semicolons or white space, as typed.
    QString reportRecipients;

    // True when the host and the sender address are both non-blank after trimming.
    bool isConfigured() const;

    // The eight keys in the order above; the security by its member name.
    nlohmann::ordered_json toJson() const;
    // A missing or null key, or one whose value is not of its type (a port that is not an
    // integer in 0–65535, a text that is not a string), reads as the default, so a damaged
    // value never keeps the settings from loading. Anything that is not an object gives the
    // defaults.
    static EmailSettings fromJson(const nlohmann::ordered_json& json);

    bool operator==(const EmailSettings&) const = default;
};
