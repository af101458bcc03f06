// The exchange of attachment files: the pending local rows go first, then the server's changes
// are read from the file cursor.

#include "features/backup/data/cloud_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/attachment_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"

#include <QCryptographicHash>

namespace {

using Json = nlohmann::ordered_json;

// 64 lower-case hexadecimal digits, the form in which digests are sent and compared here.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The entry's value under `key` as text; nothing when absent, null or not a text.
std::optional<QString> textAt(const Json& entry, const char* key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// An id sent as a text or a number.
QString idOf(const Json& entry)
{
    // 42 and "42" both give "42". A missing id, a null or a fraction gives an empty text, which
    // `_applyRemote` passes over.
    const auto it = entry.find("id");
    if (it == entry.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    return {};
}

// One error line of the result, such as "plan.pdf : fichier incomplet".
QString lineOf(const QString& fileName, const QString& message)
{
    return fileName + QStringLiteral(" : ") + message;
}

} // namespace

// Both directions add to the same `result`, so what was sent or failed earlier is still reported
// when the exchange stops early. Only failures tied to one file become lines: an exception from
// the list request itself leaves this method.
FileSyncResult CloudService::syncFiles()
{
    auto [client, token] = _client();
    FileSyncResult result;
    bool reachable = true;
    sendPending(*client, token, result, reachable);
    if (!reachable)
        return result;

    // An absent setting becomes an empty text, which does not parse either, so a first exchange
    // and an unreadable value both start from 0.
    bool readable = false;
    qint64 cursor = _get(filesCursorKey).value_or(QString()).toLongLong(&readable);
    if (!readable)
        cursor = 0;
    for (;;) {
        const Json page = client->get(QStringLiteral("files"),
                                      { { QStringLiteral("since"), QString::number(cursor) },
                                        { QStringLiteral("limit"), QString::number(filesPageSize) } },
                                      token);
        if (const auto files = page.find("files"); files != page.end() && files->is_array()) {
            for (const Json& entry : *files) {
                // Read outside the `try` so that both handlers can name the file in their line.
                const QString name = textAt(entry, "file_name").value_or(QString());
                try {
                    _applyRemote(*client, token, entry, result);
                } catch (const SyncApiException& failure) {
                    result.errors.append(lineOf(name, failure.message()));
                    // Unreachable: this page's cursor is not saved, so it is read again next time.
                    if (failure.statusCode() == 0)
                        return result;
                } catch (...) {
                    // Failures that do not come from the server, such as a database error, are
                    // also confined to their entry, and the loop goes on to the next one.
                    result.errors.append(lineOf(name, failureText(std::current_exception())));
                }
            }
        }
        // 120 and 120.0 both give 120; a fraction is cut off. A page without a numeric cursor
        // leaves the position where it was.
        if (const auto next = page.find("cursor"); next != page.end() && next->is_number())
            cursor = next->is_number_integer() ? next->get<qint64>() : qint64(next->get<double>());
        // Saved page by page: an exchange that breaks off on the third page resumes there next
        // time, not at the first.
        write(filesCursorKey, QString::number(cursor));
        // Only a boolean true asks for another page; an absent or differently typed value ends the
        // exchange.
        const auto more = page.find("has_more");
        if (more == page.end() || !more->is_boolean() || !more->get<bool>())
            return result;
    }
}

// Sends each pending row as an upload or, when it carries a deletion time, as a removal.
// `reachable` is only ever set to false here, so the caller must pass it in as true.
void CloudService::sendPending(SyncApi& client, const QString& token, FileSyncResult& result, bool& reachable)
{
    // The ids first, then each row alone: never more than one file's bytes in memory.
    const SqlRows pending =
        m_database.customSelect(QStringLiteral("SELECT id FROM attachments WHERE sync_status = 'pending' ORDER BY rowid"));
    for (const SqlRow& idRow : pending) {
        const std::optional<Attachment> row = m_database.attachments().findById(idRow.at(0).toString());
        // The row may have gone since the ids were listed.
        if (!row)
            continue;
        try {
            if (!row->deletedAt) {
                SyncQuery query = {
                    { QStringLiteral("sha256"), sha256Of(row->data) },
                    { QStringLiteral("establishment_id"), row->establishmentId },
                    { QStringLiteral("entity_type"), row->entityType },
                    { QStringLiteral("entity_id"), row->entityId },
                    { QStringLiteral("file_name"), row->fileName },
                    { QStringLiteral("mime_type"), row->mimeType },
                    { QStringLiteral("user_id"), row->userId },
                };
                // The caption is left out of the query when the row has none, rather than sent
                // empty.
                if (row->caption)
                    query.insert(QStringLiteral("caption"), *row->caption);
                client.upload(QStringLiteral("files/") + row->id, row->data, query, token);
                ++result.sent;
            } else {
                client.remove(QStringLiteral("files/") + row->id, token);
                ++result.deleted;
            }
        } catch (const SyncApiException& failure) {
            result.errors.append(lineOf(row->fileName, failure.message()));
            // Status 0 means that the server was not reached: the remaining rows would fail alike,
            // so they are left pending.
            if (failure.statusCode() == 0) {
                reachable = false;
                return;
            }
            continue;
        }
        // Reached only once the server has taken the upload or removal. A refused row took the
        // `continue` above, stays pending and is tried again at the next exchange.
        m_database.customStatement(QStringLiteral("UPDATE attachments SET sync_status = 'synced' WHERE id = ?"), { row->id });
    }
}

// The cheap checks come first (id, removal, equal digest, known establishment), so bytes are
// fetched only for a file that can be stored. The row is written last, after the digest and the
// user are settled; an early return changes no counter except for a removal.
void CloudService::_applyRemote(SyncApi& client, const QString& token, const Json& entry, FileSyncResult& result)
{
    const QString id = idOf(entry);
    if (id.isEmpty())
        return;
    const std::optional<Attachment> local = m_database.attachments().findById(id);
    const QDateTime now = m_clock.now();

    const auto deleted = entry.find("deleted");
    if (deleted != entry.end() && deleted->is_boolean() && deleted->get<bool>()) {
        // A file unknown here or already removed needs no write and is not counted, so reading the
        // same page again does not count it twice.
        if (local && !local->deletedAt) {
            m_database.customStatement(
                QStringLiteral("UPDATE attachments SET deleted_at = ?, updated_at = ?, sync_status = 'synced' WHERE id = ?"),
                { now, now, id });
            ++result.deleted;
        }
        return;
    }

    const QString digest = textAt(entry, "sha256").value_or(QString());
    // The digest is computed from the stored bytes, so a file that this computer has just sent is
    // recognised when the list returns it, and is not downloaded again.
    if (local && sha256Of(local->data) == digest)
        return;
    const std::optional<QString> establishmentId = textAt(entry, "establishment_id");
    if (!establishmentId || !m_database.establishments().findById(*establishmentId))
        return;

    const QByteArray bytes = client.download(QStringLiteral("files/") + id, token);
    // Status 1, not 0: `syncFiles` then records a line and goes on, where 0 would stop the whole
    // exchange.
    if (sha256Of(bytes) != digest)
        throw SyncApiException(tr(QStringLiteral("fichier incomplet")), QStringLiteral("error"), 1);

    std::optional<QString> userId = textAt(entry, "user_id");
    // A user unknown on this computer is replaced by the first one in the table, so the attachment
    // is still stored under an existing user.
    if (!userId || !m_database.users().findById(*userId)) {
        const SqlRows first = m_database.customSelect(QStringLiteral("SELECT id FROM users ORDER BY rowid LIMIT 1"));
        if (first.empty())
            return;
        userId = first.front().at(0).toString();
    }

    const std::optional<QString> created = textAt(entry, "created_at");
    // An absent or unreadable creation time leaves an invalid date, replaced below by the time of
    // this exchange.
    const QDateTime createdAt = created ? QDateTime::fromString(*created, Qt::ISODateWithMs) : QDateTime();
    // Missing texts are stored empty, while the size is taken from the bytes received, not from
    // the entry.
    AttachmentsCompanion row = AttachmentsCompanion::insert(
        id, *establishmentId, textAt(entry, "entity_type").value_or(QString()),
        textAt(entry, "entity_id").value_or(QString()), textAt(entry, "file_name").value_or(QString()),
        textAt(entry, "mime_type").value_or(QString()), bytes.size(), bytes, *userId);
    row.caption = textAt(entry, "caption");
    row.createdAt = createdAt.isValid() ? createdAt.toLocalTime() : now;
    row.updatedAt = now;
    // Marked as synced so that `sendPending` does not send the file back to the server it came
    // from.
    row.syncStatus = QStringLiteral("synced");
    m_database.attachments().upsert(row);
    ++result.received;
}
