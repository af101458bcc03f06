/*
 * Checks, stores, removes and lists files kept as database rows. Both ways of adding check the
 * permission first, then meet in store, which judges the content before it opens a transaction and
 * writes the row and its audit entry together. Removal reads the row, marks it and logs it inside
 * one transaction as well. Listing hands out a live query, whose rows are turned into attachments
 * separately.
 */
#include "core/attachments/attachment_service.h"

#include "core/database/generated/attachment_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString fallbackFileName = QStringLiteral("fichier");

// The checks on the content, shared by both ways of adding a file.
QString requireAcceptable(const QByteArray& bytes)
{
    // Emptiness is tested before the type: no bytes match no signature, and the user would get the
    // message about formats instead.
    if (bytes.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le fichier est vide.")));
    if (bytes.size() > AttachmentService::maxSizeBytes)
        throw ValidationException(tr(QStringLiteral("Le fichier dépasse 5 Mo.")));
    const std::optional<QString> mimeType = AttachmentService::mimeOf(bytes);
    if (!mimeType)
        throw ValidationException(tr(QStringLiteral("Formats acceptés : photo (JPEG, PNG) ou PDF.")));
    return *mimeType;
}

// The literal is wrapped without being copied, so the length must not exceed the signature's own
// bytes.
bool beginsWith(const QByteArray& bytes, const char* signature, qsizetype length)
{
    return bytes.startsWith(QByteArray::fromRawData(signature, length));
}

} // namespace

AttachmentService::AttachmentService(AppDatabase& database, SystemClock clock, AuditLogger logger)
    : m_database(database)
    , m_clock(clock)
    , m_logger(std::move(logger))
{
}

std::optional<QString> AttachmentService::mimeOf(const QByteArray& bytes)
{
    // Four bytes are compared but at least nine are needed: an 8-byte file starting with this
    // signature fails here, matches neither test below and ends as unrecognised.
    if (bytes.size() > 8 && beginsWith(bytes, "\x89PNG", 4))
        return QStringLiteral("image/png");
    if (bytes.size() > 3 && beginsWith(bytes, "\xFF\xD8\xFF", 3))
        return QStringLiteral("image/jpeg");
    if (bytes.size() > 4 && beginsWith(bytes, "%PDF", 4))
        return QStringLiteral("application/pdf");
    return std::nullopt;
}

Attachment AttachmentService::add(const AppSession& session, const QByteArray& bytes, const QString& entityId,
                                  const QString& entityType, const QString& fileName, const QString& permission)
{
    session.require(permission);
    return store(session, bytes, entityId, entityType, fileName);
}

Attachment AttachmentService::addFile(const AppSession& session, const QString& filePath, const QString& entityId,
                                      const QString& entityType, const QString& permission)
{
    // Checked before the path is touched, so a refused caller learns nothing about the file from
    // the error.
    session.require(permission);
    const QFileInfo info(filePath);
    // QFileInfo gives a size of 0 for a missing file, so that case passes here and is refused when
    // the opening fails.
    if (info.size() > maxSizeBytes)
        throw ValidationException(tr(QStringLiteral("Le fichier dépasse 5 Mo.")));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ValidationException(tr(QStringLiteral("Le fichier ne peut pas être lu.")));
    // One byte past the limit is enough to refuse a file that grew after its size was read.
    const QByteArray bytes = file.read(maxSizeBytes + 1);
    // A read that fails part-way can still return bytes; without this test a truncated file could
    // be stored as complete.
    if (file.error() != QFileDevice::NoError)
        throw ValidationException(tr(QStringLiteral("Le fichier ne peut pas être lu.")));
    return store(session, bytes, entityId, entityType, info.fileName());
}

Attachment AttachmentService::store(const AppSession& session, const QByteArray& bytes, const QString& entityId,
                                    const QString& entityType, const QString& fileName)
{
    // Done before the transaction call, so refused content opens none.
    const QString mimeType = requireAcceptable(bytes);
    const QString trimmedName = fileName.trimmed();
    const QString storedName = trimmedName.isEmpty() ? fallbackFileName : trimmedName;

    return m_database.transaction([&] {
        // Read once, so that both dates of a new row are equal.
        const QDateTime now = m_clock.now();
        AttachmentsCompanion values = AttachmentsCompanion::insert(newId(), session.establishment.id, entityType,
                                                                   entityId, storedName, mimeType, bytes.size(), bytes,
                                                                   session.user.id);
        values.caption = std::nullopt;
        values.createdAt = now;
        values.updatedAt = now;
        const Attachment row = m_database.attachments().insertReturning(values);

        // An exception from the audit call leaves the lambda and rolls the insert back. The logged
        // values come from the returned row, so they describe what was stored, such as the trimmed
        // name.
        m_logger.log(session, QStringLiteral("attach"), entityType,
                     { .entityId = entityId,
                       .newValues = nlohmann::ordered_json { { "attachment", row.id.toStdString() },
                                                             { "file", row.fileName.toStdString() },
                                                             { "size", row.sizeBytes } } });
        return row;
    });
}

void AttachmentService::remove(const AppSession& session, const QString& attachmentId, const QString& permission)
{
    session.require(permission);
    m_database.transaction([&] {
        const std::optional<Attachment> row = m_database.attachments().findById(attachmentId);
        // One message covers the three cases, so the caller cannot tell a row of another
        // establishment from one that does not exist.
        if (!row || row->establishmentId != session.establishment.id || row->deletedAt)
            throw BusinessException(tr(QStringLiteral("Pièce jointe introuvable.")));

        const QDateTime now = m_clock.now();
        AttachmentsCompanion changes;
        changes.deletedAt = std::optional<QDateTime>(now);
        changes.updatedAt = now;
        changes.syncStatus = QStringLiteral("pending");
        m_database.attachments().update(changes, QStringLiteral("id = ?"), { attachmentId });

        // The record and the old values come from the row read before the update, as the caller
        // passes only the attachment's id.
        m_logger.log(session, QStringLiteral("detach"), row->entityType,
                     { .entityId = row->entityId,
                       .oldValues = nlohmann::ordered_json { { "attachment", row->id.toStdString() },
                                                             { "file", row->fileName.toStdString() } } });
    });
}

WatchedQuery* AttachmentService::watch(const QString& entityType, const QString& entityId, QObject* parent) const
{
    // julianday compares the dates as moments rather than as text; rowid keeps files of the same
    // moment in a fixed order.
    return m_database.watch(QStringLiteral("SELECT * FROM attachments WHERE entity_type = ? AND entity_id = ? "
                                           "AND deleted_at IS NULL ORDER BY julianday(created_at), rowid"),
                            { entityType, entityId }, parent);
}

// Converts the rows the query holds at the time of the call. The returned vector does not follow
// the query, so call it again after each change.
std::vector<Attachment> AttachmentService::rowsOf(const WatchedQuery& query)
{
    std::vector<Attachment> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(Attachment::fromRow(row));
    return rows;
}
