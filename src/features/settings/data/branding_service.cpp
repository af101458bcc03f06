/*
 * Checks, stores and reads back the organisation's logo through one setting, recording each change
 * in the audit log. setLogo() does all its checks before opening the transaction, which then holds
 * both the setting and its audit entry. Both ways of reading, logo() directly and logoOf() on a
 * watched query, end in decoded(), so they agree on what counts as no logo.
 */
#include "features/settings/data/branding_service.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"

namespace {

const QString logoKey = QStringLiteral("organization_logo");

std::optional<QByteArray> decoded(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    // The abort option matters: by default Qt skips invalid characters, and a damaged value would
    // come out as wrong bytes instead of as no logo.
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

} // namespace

BrandingService::BrandingService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_audit(database, clock)
{
}

std::optional<QByteArray> BrandingService::logo() const
{
    const std::optional<QString> value = AppSettings(m_database).read(logoKey);
    return value ? decoded(*value) : std::nullopt;
}

WatchedQuery* BrandingService::watchLogo(QObject* parent) const
{
    return AppSettings(m_database).watch(logoKey, QString(), parent);
}

std::optional<QByteArray> BrandingService::logoOf(const WatchedQuery& query)
{
    // No row means the setting was never written or has been removed.
    if (query.rows().empty())
        return std::nullopt;
    return decoded(query.rows().front().value(QStringLiteral("value")).toString());
}

std::optional<QString> BrandingService::imageFormat(const QByteArray& bytes)
{
    // Only the opening bytes are compared, so a truncated image with a good start is still
    // recognised. A PNG signature alone, 8 bytes long, is not enough.
    if (bytes.size() > 8 && bytes.startsWith(QByteArray::fromHex("89504E47")))
        return QStringLiteral("png");
    if (bytes.size() > 3 && bytes.startsWith(QByteArray::fromHex("FFD8FF")))
        return QStringLiteral("jpeg");
    return std::nullopt;
}

void BrandingService::setLogo(const AppSession& session, const QByteArray& bytes)
{
    session.require(QStringLiteral("settings.update"));
    if (bytes.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le fichier est vide.")));
    // The limit is on the raw bytes and is inclusive: 1048576 bytes pass, 1048577 do not. Base64
    // makes the stored text a third longer, 1398104 characters for the largest logo.
    if (bytes.size() > maxLogoBytes)
        throw ValidationException(tr(QStringLiteral("Le logo ne doit pas dépasser 1 Mo.")));
    const std::optional<QString> format = imageFormat(bytes);
    if (!format)
        throw ValidationException(tr(QStringLiteral("Le logo doit être une image PNG ou JPEG.")));

    m_database.transaction([&] {
        AppSettings(m_database).write(logoKey, QString::fromLatin1(bytes.toBase64()));
        nlohmann::ordered_json values;
        values["format"] = format->toStdString();
        values["size"] = static_cast<qint64>(bytes.size());
        m_audit.log(session, QStringLiteral("logo_update"), QStringLiteral("organization"),
                    {.entityId = session.organization.id, .newValues = values});
    });
}

void BrandingService::removeLogo(const AppSession& session)
{
    session.require(QStringLiteral("settings.update"));
    // The deletion and its audit entry share a transaction, so neither is kept without the other.
    m_database.transaction([&] {
        AppSettings(m_database).remove(logoKey);
        m_audit.log(session, QStringLiteral("logo_remove"), QStringLiteral("organization"),
                    {.entityId = session.organization.id});
    });
}
