#pragma once

// Photos and PDF files attached to business records (a work order's vehicle photos, a
// prescription's scan), stored inside the database, one `attachments` row per file with its
// bytes.
//
// Invariants
//   (1) A stored file is a PNG, JPEG or PDF of 1 to maxSizeBytes bytes, recognised by its first
//       bytes; the name's extension plays no part.
//   (2) A file is never deleted nor altered: removal only marks the row deleted, and the
//       database's triggers refuse a DELETE and any change of the bytes or of the record.
//   (3) Rows are never queued for synchronisation: the attachment-file synchronisation sends
//       them, driven by `sync_status` ("pending" after every local write, "synced" once sent).
//   (4) Every add and remove writes its row and its audit entry in one transaction.

#include "core/database/app_database.h"
#include "core/database/generated/attachment_tables.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class AttachmentService final
{
public:
    // 5 MiB; a file of exactly this size is accepted.
    static constexpr qint64 maxSizeBytes = 5 * 1024 * 1024;

    AttachmentService(AppDatabase& database, SystemClock clock, AuditLogger logger);

    // Stores `bytes` as a file of the record (`entityType`, `entityId`) and returns the row as
    // stored: a new id, the session's establishment and user, the name trimmed ("fichier" when
    // nothing remains), the recognised MIME type, the byte count, no caption, created and
    // updated now, version 1, "pending". Audited as "attach" on the record with the new values
    // {"attachment": id, "file": stored name, "size": byte count}.
    //
    // Refuses, in this order, writing nothing:
    //   - the session lacks `permission`: PermissionDeniedException;
    //   - no bytes: ValidationException "Le fichier est vide.";
    //   - more than maxSizeBytes: ValidationException "Le fichier dépasse 5 Mo.";
    //   - neither PNG, JPEG nor PDF: ValidationException
    //     "Formats acceptés : photo (JPEG, PNG) ou PDF.".
    Attachment add(const AppSession& session, const QByteArray& bytes, const QString& entityId,
                   const QString& entityType, const QString& fileName, const QString& permission);

    // The same for a file on disk, stored under its own name. Its size is read from the file
    // system first, so a file over the limit is refused without being read into memory; at
    // most maxSizeBytes + 1 bytes are ever read, so a file that grows meanwhile is still refused.
    //
    // Refuses, in this order, writing nothing:
    //   - the session lacks `permission`: PermissionDeniedException;
    //   - more than maxSizeBytes on disk: ValidationException "Le fichier dépasse 5 Mo.";
    //   - the file cannot be opened for reading (missing, a folder, no access):
    //     ValidationException "Le fichier ne peut pas être lu.";
    //   - then the refusals of `add` on the bytes read.
    Attachment addFile(const AppSession& session, const QString& filePath, const QString& entityId,
                       const QString& entityType, const QString& permission);

    // Marks the file removed: `deleted_at` and `updated_at` now, "pending"; the bytes and the
    // version stay. Audited as "detach" on the record with the old values
    // {"attachment": id, "file": name}.
    //
    // Refuses, writing nothing:
    //   - the session lacks `permission`: PermissionDeniedException;
    //   - no such row, a row of another establishment than the session's, or a row already
    //     removed: BusinessException "Pièce jointe introuvable.".
    void remove(const AppSession& session, const QString& attachmentId, const QString& permission);

    // The record's files not removed, oldest first, of every establishment; the query re-runs
    // after every committed change of the table. Read its rows with `rowsOf`. Owned by `parent`.
    WatchedQuery* watch(const QString& entityType, const QString& entityId, QObject* parent) const;
    static std::vector<Attachment> rowsOf(const WatchedQuery& query);

    // The MIME type recognised from the first bytes, tested in this order:
    //   "image/png"       more than 8 bytes beginning 0x89 'P' 'N' 'G';
    //   "image/jpeg"      more than 3 bytes beginning 0xFF 0xD8 0xFF;
    //   "application/pdf" more than 4 bytes beginning "%PDF";
    // none for anything else.
    static std::optional<QString> mimeOf(const QByteArray& bytes);

private:
    Attachment store(const AppSession& session, const QByteArray& bytes, const QString& entityId,
                     const QString& entityType, const QString& fileName);

    AppDatabase& m_database;
    SystemClock m_clock;
    AuditLogger m_logger;
};
