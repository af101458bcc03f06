#pragma once

// The organisation's logo: the bytes of the PNG or JPEG file the user chose, kept as they are
// (never re-encoded or scaled) as Base64 text in the installation-wide setting
// "organization_logo". Like every setting it stays on this computer. Whoever prints it decodes
// and scales it.

#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QString>

#include <optional>

class AppDatabase;
class QObject;
class WatchedQuery;
struct AppSession;

class BrandingService final
{
public:
    // The largest logo accepted, in bytes (1 MiB).
    static constexpr qsizetype maxLogoBytes = 1024 * 1024;

    explicit BrandingService(AppDatabase& database, SystemClock clock = {});

    // The stored logo; nothing when there is none, it is empty or it is not valid Base64 (so a
    // damaged value prints documents without a logo rather than failing them).
    std::optional<QByteArray> logo() const;

    // The one-row query of the setting, re-run after every write to it; owned by `parent`.
    // logoOf() reads its answer.
    WatchedQuery* watchLogo(QObject* parent) const;
    static std::optional<QByteArray> logoOf(const WatchedQuery& query);

    // "png" for more than 8 bytes starting with the PNG signature's first four, else "jpeg" for
    // more than 3 bytes starting FF D8 FF, else nothing. The content decides, never a file name.
    static std::optional<QString> imageFormat(const QByteArray& bytes);

    // Needs "settings.update". Refuses (ValidationException, nothing written) an empty file, one
    // over maxLogoBytes and one that is neither PNG nor JPEG; otherwise stores it and audits
    // "logo_update" with its format and size, in one transaction.
    void setLogo(const AppSession& session, const QByteArray& bytes);

    // Needs "settings.update". Deletes the setting (when there is one) and audits "logo_remove".
    void removeLogo(const AppSession& session);

private:
    AppDatabase& m_database;
    AuditLogger m_audit;
};
