#pragma once

// Who works on this computer now: the signed-in user, the organisation and establishment, the
// role's display name, the granted permission codes and this computer's device row. Held in
// memory only; the three rows are as read when the session was built.

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/utils/money.h"

#include <QSet>
#include <QString>

// "<module>.<action>", e.g. "sales.create"; no check that either exists.
QString perm(const QString& moduleCode, const QString& action);

struct AppSession {
    User user;
    Organization organization;
    Establishment establishment;
    QString roleName;
    QSet<QString> permissions;
    QString deviceId;
    QString deviceShortCode;

    // Exact, case-sensitive lookup of the code in the granted set.
    bool can(const QString& code) const { return permissions.contains(code); }
    // Throws PermissionDeniedException ("Action non autorisée (<code>).") when not granted.
    // Operations call it first, before any read or write.
    void require(const QString& code) const;
    Currency currency() const { return Currency::of(organization.currencyCode); }
};
