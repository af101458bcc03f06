#pragma once

// How an SMTP connection is secured. Stored by member name ("starttls", "ssl", "none"); the
// labels are shown as they stand in both interface languages.
//
//   starttls  a plain connection upgraded with STARTTLS, refused when the server cannot   587
//   ssl       TLS from the first byte (implicit TLS)                                      465
//   none      no encryption, for a relay on the local network                              25

#include <QString>

#include <array>
#include <optional>

enum class SmtpSecurity { starttls, ssl, none };

// Every mode, in the order the settings offer them.
inline constexpr std::array<SmtpSecurity, 3> smtpSecurities { SmtpSecurity::starttls, SmtpSecurity::ssl,
                                                              SmtpSecurity::none };

// The stored name: the member's own name.
QString smtpSecurityName(SmtpSecurity security);
// "STARTTLS (port 587)", "SSL/TLS (port 465)", "Aucune (réseau local)".
QString smtpSecurityLabel(SmtpSecurity security);
int smtpSecurityDefaultPort(SmtpSecurity security);
// The mode whose name equals `name` exactly; `starttls` for anything else or nothing.
SmtpSecurity parseSmtpSecurity(const std::optional<QString>& name);
