#include "core/email/smtp_security.h"

QString smtpSecurityName(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::starttls:
        return QStringLiteral("starttls");
    case SmtpSecurity::ssl:
        return QStringLiteral("ssl");
    case SmtpSecurity::none:
        return QStringLiteral("none");
    }
    Q_UNREACHABLE();
    return QString();
}

QString smtpSecurityLabel(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::starttls:
        return QStringLiteral("STARTTLS (port 587)");
    case SmtpSecurity::ssl:
        return QStringLiteral("SSL/TLS (port 465)");
    case SmtpSecurity::none:
        return QStringLiteral("Aucune (réseau local)");
    }
    Q_UNREACHABLE();
    return QString();
}

int smtpSecurityDefaultPort(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::starttls:
        return 587;
    case SmtpSecurity::ssl:
        return 465;
    case SmtpSecurity::none:
        return 25;
    }
    Q_UNREACHABLE();
    return 587;
}

SmtpSecurity parseSmtpSecurity(const std::optional<QString>& name)
{
    if (name) {
        for (const SmtpSecurity security : smtpSecurities) {
            if (*name == smtpSecurityName(security))
                return security;
        }
    }
    return SmtpSecurity::starttls;
}
