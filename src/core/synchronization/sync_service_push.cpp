// The push half of a run: the waiting queue rows go to the account server in batches, oldest
// first, and each answer's verdicts are written back in one transaction per batch.
//
// Queue row states (sync_queue.status):
//
//   pending/failed/processing --applied-----------> synced    last_error emptied
//                             --other status------> conflict  "Modifié en parallèle sur un autre poste."
//                             --batch refused 422-> failed    retries + 1, the refusal's message
//                             --no verdict--------> failed    retries + 1, "Sans réponse du serveur."
//   failed for the 20th time -------------------> conflict  given up: a conflict the person sees,
//                                                            "Envoi refusé 20 fois par le compte : …"
//   A run sends each waiting row at most once (the passes go on after the last row sent), so
//   the retry count counts runs. A "conflict" whose server row is exactly what was pushed is the
//   echo of a push applied whose answer was lost: it counts as applied.
//
// Invariants
//   (1) A request failure other than 422 changes no queue row of its batch.
//   (2) A business row is marked synced only while its version equals the pushed one, so a
//       change made after the batch was read keeps "pending" and goes with a later batch.
//   (3) A conflict on which the two versions differ only in stored totals (ledger_totals.h), or
//       not at all on what a person could choose, is no conflict: the row takes the server's
//       copy, whose totals the applier recounts from the ledger here.
//       Nor is a refusal that a rule of the registry settles (rules/sync_rules.h: a row made on
//       two computers under one id that differs only in the circumstances of its writing, an
//       order line moved by a merge of two open orders while another computer changed it, a line
//       sent to the kitchen on two tickets).
//   (4) The server's copy of a conflicting row is applied after the verdicts have committed, in
//       a transaction of its own; what it cannot apply becomes a conflict of its own. The rule
//       that settled a refusal takes the server's copy first, its own way (the one-time rows
//       take it whole, in place of this computer's row); what it leaves is applied with the rest.
//       A refusal that stays a conflict may still have its copy taken by a rule (a one-time
//       row this computer has not changed since: taken whole, its date and number being the
//       other computer's), the conflict kept to compare.
//   (5) A batch ends before a queued change that a rule of the registry holds back, which leads
//       the next batch: a batch carries at most one change of a row whose id every computer
//       derives alike (rules/one_time_rows.h).
//   (6) One disagreement, one conflict: a row refused while a conflict of it is open updates that
//       conflict (conflict_records.h), and so does the refusal of its server copy here.

#include "core/synchronization/sync_service.h"

#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/conflict_records.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/sync_api_exception.h"
#include "core/synchronization/sync_applier.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/utils/ids.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

struct QueuedChange {
    QString id;
    QString entityType;
    QString entityId;
    QString payloadText;            // as stored, kept unchanged in a conflict row
    std::optional<qint64> version;  // the payload's "version", when it is a number
    nlohmann::ordered_json payload; // as sent
};

// The waiting rows after the last one sent in this run, so that a run sends each row once.
const QString selectWaiting = QStringLiteral(
    "SELECT id, entity_type, entity_id, operation, payload, coalesce(julianday(created_at), 0), rowid FROM sync_queue "
    "WHERE status IN ('pending', 'failed', 'processing') AND retry_count < ? "
    "AND (coalesce(julianday(created_at), 0), rowid) > (?, ?) "
    "ORDER BY coalesce(julianday(created_at), 0), rowid LIMIT ?");

// Whether the server's row is what was pushed: the answer to a push already applied whose
// answer was lost (the same payload at the same version).
bool isOwnEcho(const nlohmann::ordered_json& server, const nlohmann::ordered_json& pushed)
{
    if (!server.is_object() || !pushed.is_object())
        return false;
    const auto payload = server.find("payload");
    if (payload == server.end() || !payload->is_object() || payload->empty())
        return false;
    // Compared as objects, whatever order the server wrote the keys in.
    const auto unordered = [](const nlohmann::ordered_json& value) { return nlohmann::json::parse(value.dump()); };
    return unordered(*payload) == unordered(pushed);
}

} // namespace

void SyncService::_pushAll(SyncResult& result)
{
    const SyncConfig settings = config();
    const std::unique_ptr<SyncApi> client = m_clientFactory(settings.serverUrl);
    PushPosition after;
    for (int pass = 0; pass < maxPushPasses; ++pass) {
        if (!pushBatch(*client, settings.token, after, result))
            return;
    }
}

bool SyncService::pushBatch(SyncApi& client, const std::optional<QString>& token, PushPosition& after, SyncResult& result)
{
    const SqlRows rows = m_database.customSelect(selectWaiting, { maxRetries, after.day, after.rowid, batchSize });
    if (rows.empty())
        return false;

    std::vector<QueuedChange> batch;
    batch.reserve(rows.size());
    nlohmann::ordered_json operations = nlohmann::ordered_json::array();
    // Invariant (5): a change a rule holds back (a second change of a derived row) waits for the
    // next batch, which it leads.
    SyncRules& rules = m_applier->rules();
    rules.startBatch();
    for (const SqlRow& row : rows) {
        if (rules.endsBatchBefore(row.at(1).toString(), row.at(2).toString()) && !batch.empty())
            break;
        after = { row.at(5).toDouble(), row.at(6).toLongLong() };
        QueuedChange change { row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(4).toString(), {} };
        nlohmann::ordered_json payload = nlohmann::ordered_json::parse(change.payloadText.toStdString(), nullptr, false);
        if (!payload.is_object())
            payload = nlohmann::ordered_json::object();
        if (const auto version = payload.find("version"); version != payload.end())
            change.version = jsonInteger(*version);
        // The queue row's id is the operation's id: the server knows a second sending by it.
        operations.push_back({ { "id", change.id.toStdString() },
                               { "entity_type", change.entityType.toStdString() },
                               { "entity_id", change.entityId.toStdString() },
                               { "operation", row.at(3).toString().toStdString() },
                               { "payload", payload } });
        change.payload = std::move(payload);
        batch.push_back(std::move(change));
    }

    nlohmann::ordered_json answer;
    try {
        answer = client.post(QStringLiteral("sync/push"), { { "operations", std::move(operations) } }, token);
    } catch (const SyncApiException& refusal) {
        if (refusal.statusCode() != 422)
            throw;
        std::vector<QString> ids;
        ids.reserve(batch.size());
        for (const QueuedChange& change : batch)
            ids.push_back(change.id);
        const QDateTime at = m_clock.now();
        m_database.transaction([&] { _markBatch(ids, refusal.message(), at); });
        result.failed += int(batch.size());
        result.errors << refusal.message();
        return true;
    }

    const QDateTime at = m_clock.now();
    const QString atText = DateTimeCodec::toSql(at);  // bound as the stored text, formatted once
    std::vector<RemoteChange> serverRows;
    std::vector<SyncRule*> takenBy;  // beside each server row: the rule that settled its push, or none
    std::vector<const nlohmann::ordered_json*> pushedFor;  // and the payload pushed
    SyncResult verdicts;
    m_database.transaction([&] {
        QHash<QString, size_t> indexById;
        indexById.reserve(qsizetype(batch.size()));
        for (size_t i = 0; i < batch.size(); ++i)
            indexById.insert(batch[i].id, i);
        std::vector<bool> answered(batch.size(), false);
        const auto markSent = [&](const QString& queueId) {
            m_database.customStatement(
                QStringLiteral("UPDATE sync_queue SET status = 'synced', last_error = NULL, processed_at = ? WHERE id = ?"),
                { atText, queueId });
            ++verdicts.sent;
        };

        const auto results = answer.find("results");
        if (results != answer.end() && results->is_array()) {
            for (const nlohmann::ordered_json& entry : *results) {
                if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
                    continue;
                const auto found = indexById.constFind(QString::fromStdString(entry["id"].get<std::string>()));
                // Ids that were not sent, and a second verdict on the same row, are ignored.
                if (found == indexById.cend() || answered[*found])
                    continue;
                answered[*found] = true;
                const QueuedChange& change = batch[*found];

                const auto status = entry.find("status");
                const auto server = entry.find("server");
                const bool applied = status != entry.end() && status->is_string() && status->get<std::string>() == "applied";
                if (applied || (server != entry.end() && isOwnEcho(*server, change.payload))) {
                    markSent(change.id);
                    _markRowSynced(change.entityType, change.entityId, change.version);
                    continue;
                }

                const bool hasServer = server != entry.end() && server->is_object();
                const QString serverText = hasServer ? QString::fromStdString(server->dump()) : QStringLiteral("{}");
                // A rule of the registry settles the refusal (one row made on two computers alike,
                // a merge's move meeting a change of the line, a line sent to the kitchen on two
                // tickets), or only counts of a ledger differ: the server's copy is taken (whole,
                // or recounted, the change kept and moved, the smaller ticket kept).
                SyncRule* settledBy =
                    hasServer ? m_applier->rules().settlesPush(m_applier->tables(), change.entityType, change.payload, *server) : nullptr;
                if (settledBy
                    || (hasServer && nothingToSettle(change.entityType, change.entityId, change.payloadText, serverText))) {
                    markSent(change.id);
                } else {
                    m_database.customStatement(
                        QStringLiteral("UPDATE sync_queue SET status = 'conflict', last_error = ?, processed_at = ? "
                                       "WHERE id = ?"),
                        { tr(QStringLiteral("Modifié en parallèle sur un autre poste.")), atText, change.id });
                    // One disagreement, one conflict: a row refused again while its conflict is open.
                    conflict_records::record(m_database, m_applier->tables(), change.entityType, change.entityId, change.payloadText,
                                             serverText, at);
                    ++verdicts.conflicts;
                }
                if (hasServer) {
                    const auto payload = server->find("payload");
                    if (payload != server->end() && payload->is_object() && !payload->empty()) {
                        const auto version = server->find("version");
                        serverRows.push_back(RemoteChange {
                            .entityType = change.entityType,
                            .entityId = change.entityId,
                            .version = version != server->end() ? jsonInteger(*version).value_or(0) : 0,
                            .payload = *payload,
                        });
                        takenBy.push_back(settledBy ? settledBy
                                                    : m_applier->rules().takesRefusedCopy(m_applier->tables(), change.entityType,
                                                                                          change.payload));
                        pushedFor.push_back(&change.payload);
                    }
                }
            }
        }

        std::vector<QString> unanswered;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!answered[i])
                unanswered.push_back(batch[i].id);
        }
        _markBatch(unanswered, tr(QStringLiteral("Sans réponse du serveur.")), at);
        verdicts.failed = int(unanswered.size());
    });
    // Counted only once the verdicts are committed.
    result.sent += verdicts.sent;
    result.conflicts += verdicts.conflicts;
    result.failed += verdicts.failed;

    if (std::any_of(takenBy.begin(), takenBy.end(), [](const SyncRule* rule) { return rule; })) {
        // The rules that settled a push take the account's copy their way; the others are applied.
        std::vector<RemoteChange> applied;
        m_database.transaction([&] {
            m_database.customStatement(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
            for (size_t i = 0; i < serverRows.size(); ++i)
                if (!takenBy[i] || !takenBy[i]->takeAccountCopy(m_applier->tables(), *m_applier, serverRows[i], *pushedFor[i]))
                    applied.push_back(serverRows[i]);
        });
        serverRows = std::move(applied);
    }
    if (!serverRows.empty()) {
        // A copy naming a row the account holds but this computer does not yet waits for the
        // pull of this run, which brings that row (applyAwaitingLinks).
        const ApplyReport report = m_applier->apply(serverRows, /*force=*/true, {}, &m_awaitingLinks);
        result.errors << report.errors;
    }
    return true;
}

bool SyncService::nothingToSettle(const QString& entityType, const QString& entityId, const QString& localText,
                                  const QString& serverText)
{
    try {
        return m_applier->rules().diff().nothingToSettle(ConflictDiff::unrecorded(entityType, entityId, localText, serverText));
    } catch (const std::exception&) {
        return false;  // a version the resolver cannot read is shown as it is
    }
}

void SyncService::_markBatch(const std::vector<QString>& queueIds, const QString& message, const QDateTime& at)
{
    const QString atText = DateTimeCodec::toSql(at);
    for (const QString& id : queueIds)
        m_database.customStatement(
            QStringLiteral("UPDATE sync_queue SET status = 'failed', retry_count = retry_count + 1, last_error = ?, "
                           "processed_at = ? WHERE id = ?"),
            { message, atText, id });
    // A row refused run after run is given up: a conflict the person sees, with the last refusal,
    // and nothing left waiting for ever. The row stays here as it is.
    const QString reason = tr(QStringLiteral("Envoi refusé {a} fois par le compte : {b} La fiche reste sur ce poste ; "
                                             "choisissez « Vu » une fois la cause vue."),
                              { { QStringLiteral("a"), QString::number(maxRetries) }, { QStringLiteral("b"), message } });
    for (const QString& id : queueIds) {
        const SqlRows given = m_database.customSelect(
            QStringLiteral("SELECT entity_type, entity_id, payload FROM sync_queue WHERE id = ? AND retry_count >= ?"),
            { id, maxRetries });
        if (given.empty())
            continue;
        nlohmann::ordered_json local = nlohmann::ordered_json::parse(given.front().at(2).toString().toStdString(), nullptr, false);
        if (!local.is_object())
            local = nlohmann::ordered_json::object();
        const QString remoteText = QString::fromStdString(local.dump());
        local["_error"] = reason.toStdString();
        SyncConflictsCompanion conflict = SyncConflictsCompanion::insert(
            newId(), given.front().at(0).toString(), given.front().at(1).toString(), QString::fromStdString(local.dump()), remoteText);
        conflict.createdAt = at;
        m_database.syncConflicts().insert(conflict);
        m_database.customStatement(QStringLiteral("UPDATE sync_queue SET status = 'conflict' WHERE id = ?"), { id });
    }
}

void SyncService::_markRowSynced(const QString& entityType, const QString& entityId, std::optional<qint64> pushedVersion)
{
    if (!pushedVersion)
        return;
    const Table* table = m_applier->tableFor(entityType);
    if (!table)
        return;
    QString& sql = m_markSyncedSql[table];
    if (sql.isEmpty())
        sql = QStringLiteral("UPDATE \"") + table->actualTableName()
            + QStringLiteral("\" SET sync_status = 'synced' WHERE id = ? AND version = ? AND sync_status <> 'synced'");
    m_database.customStatement(sql, { entityId, *pushedVersion });
}

void SyncService::applyAwaitingLinks(SyncResult& result)
{
    std::vector<RemoteChange> awaiting;
    std::swap(awaiting, m_awaitingLinks);
    // Not over a newer version the pull wrote meanwhile.
    std::vector<RemoteChange> copies;
    for (RemoteChange& copy : awaiting) {
        const Table* table = m_applier->tableFor(copy.entityType);
        if (!table)
            continue;
        const QVariant held = m_database.connection().selectValue(
            QStringLiteral("SELECT version FROM \"%1\" WHERE id = ?").arg(table->actualTableName()), { copy.entityId });
        if (held.isValid() && !held.isNull() && held.toLongLong() > copy.version)
            continue;
        copies.push_back(std::move(copy));
    }
    if (copies.empty())
        return;
    const ApplyReport report = m_applier->apply(copies, /*force=*/true);
    result.errors << report.errors;
}
