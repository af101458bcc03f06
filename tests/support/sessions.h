#pragma once

// One way to a signed-in session in tests, over a bare database or through the provider
// container's session holder. The sessions are built from real rows; only the rights may be
// narrowed, as a role with fewer permissions would give them.

#include "core/security/app_session.h"

#include <QSet>
#include <QString>

#include <optional>

class AppContext;
class AppDatabase;

// Seeds an organisation, its shop "EST01" and a new user "awa" (Awa Diallo) in `database`, and
// returns a session of that user holding exactly `permissions`; the device is a new id, short
// code "P01". No holder keeps it: services take it as an argument.
AppSession seedSession(AppDatabase& database, const QString& roleName, const QSet<QString>& permissions);

// Signs `userId` in through the context's session holder, as right after the set-up (no
// password, no audit row), and returns the held session. With `permissions`, the held session
// grants only those.
const AppSession& seedSession(AppContext& context, const QString& userId,
                              const std::optional<QSet<QString>>& permissions = std::nullopt);

// The held session with only `permissions` granted; the user, the shop and the device stay.
// Requires a signed-in holder.
const AppSession& narrowSession(AppContext& context, const QSet<QString>& permissions);
