#include "core/synchronization/conflict_resolver.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/utils/json_fields.h"

#include <algorithm>

namespace {

// SQLite's extended result code of a trigger's RAISE.
constexpr int triggerFailed = 1811;

// The conflict's row as a pulled change of `payload`, at the version the payload holds.
RemoteChange pulledChange(const SyncConflict& conflict, nlohmann::ordered_json payload)
{
    qint64 version = 0;
    if (const auto it = payload.find("version"); it != payload.end())
        version = jsonInteger(*it).value_or(0);
    return RemoteChange { conflict.entityType, conflict.entityId, version, std::move(payload) };
}

// The open conflicts of the changes that needed the row refused by `conflict`, oldest first.
std::vector<SyncConflict> dependantsOf(AppDatabase& database, const SyncConflict& conflict)
{
    const std::string marker = nlohmann::ordered_json(conflict.id.toStdString()).dump();
    return database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND local_payload LIKE ?"),
                                           { QStringLiteral("%\"_depends_on\":") + QString::fromStdString(marker) + u'%' },
                                           QStringLiteral("created_at, rowid"));
}

// The account's version of the conflict's row: the server's answer's, or its payload's.
qint64 remoteVersionOf(const SyncConflict& conflict)
{
    const nlohmann::ordered_json remote = ConflictDiff::decodedObject(conflict.remotePayload);
    qint64 version = 0;
    if (const auto it = remote.find("version"); it != remote.end())
        version = jsonInteger(*it).value_or(0);
    if (const auto inner = remote.find("payload"); inner != remote.end() && inner->is_object()) {
        if (const auto it = inner->find("version"); it != inner->end())
            version = std::max(version, jsonInteger(*it).value_or(0));
    }
    return version;
}

QString resolutionStatus(const std::vector<FieldDiff>& diffs, const QSet<QString>& keepLocal)
{
    if (keepLocal.isEmpty())
        return QStringLiteral("resolved_remote");
    for (const FieldDiff& diff : diffs) {
        if (!keepLocal.contains(diff.column))
            return QStringLiteral("resolved_merged");
    }
    return QStringLiteral("resolved_local");
}

} // namespace

ConflictResolver::ConflictResolver(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_applier(database, clock)
    , m_queue(database, clock)
{
}

std::vector<FieldDiff> ConflictResolver::diff(const SyncConflict& conflict)
{
    return m_applier.rules().diff().diff(conflict);
}

bool ConflictResolver::nothingToSettle(const SyncConflict& conflict)
{
    return m_applier.rules().diff().nothingToSettle(conflict);
}

SyncConflict ConflictResolver::unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                          const QString& remote)
{
    return ConflictDiff::unrecorded(entityType, entityId, local, remote);
}

bool ConflictResolver::seenKeepsAlike(const SyncConflict& conflict)
{
    const nlohmann::ordered_json stored = ConflictDiff::decodedObject(conflict.localPayload);
    // A push the account refused: its copy is written here over this computer's version.
    if (!stored.contains("_error") || stored.contains(keptRowKey))
        return true;
    try {
        const ConflictDiff& versions = m_applier.rules().diff();
        const Table& table = versions.table(conflict);
        const ColumnValues remote = m_applier.sqlValues(table, ConflictDiff::remote(conflict));
        if (versions.diff(table, m_applier.sqlValues(table, ConflictDiff::local(conflict)), remote).empty())
            return true;
        // Written here since (a later pull, a rule): this computer holds the other's version.
        const SqlRows rows = m_database.customSelect(
            QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table.actualTableName()), { conflict.entityId });
        if (rows.empty())
            return false;
        ColumnValues here;
        for (const TableColumn& column : table.columns())
            here.emplace_back(column.name, rows.front().value(column.name));
        return versions.diff(table, here, remote).empty();
    } catch (const BusinessException&) {
        // No table (nothing can ever be written), or a version that cannot be read (a
        // ValidationException): nothing to keep alike.
        return true;
    }
}

QString ConflictResolver::seenRefusal()
{
    return QStringLiteral("« Vu » laisserait les postes en désaccord : la version de l'autre poste n'est pas enregistrée ici. "
                          "Comparez pour garder l'une des deux versions, qui sera envoyée à chaque poste.");
}

void ConflictResolver::resolve(const AppSession& session, const SyncConflict& conflict, const QSet<QString>& keepLocal)
{
    // Both rows are kept here and elsewhere: what settles the breach is a change of one of them.
    if (const nlohmann::ordered_json kept = ConflictDiff::decodedObject(conflict.localPayload); kept.contains(keptRowKey)) {
        const QString rows = m_applier.rules().diff().table(conflict).actualTableName();
        throw BusinessException(tr(QStringLiteral("Les deux fiches « {a} » sont gardées sur chaque poste, chacune avec ce qui "
                                                  "s'y rattache : {b} Ce conflit se règle alors de lui-même ; « Vu » le retire "
                                                  "de la liste."),
                                   { { QStringLiteral("a"), tr(tableLabel(rows).value_or(entityLabel(conflict.entityType))) },
                                     { QStringLiteral("b"), jsonText(kept, "_error").value_or(QString()).trimmed() } }));
    }
    const ConflictDiff& versions = m_applier.rules().diff();
    Table& table = versions.table(conflict);
    const ColumnValues local = m_applier.sqlValues(table, ConflictDiff::local(conflict));
    const ColumnValues remote = m_applier.sqlValues(table, ConflictDiff::remote(conflict));
    const std::vector<FieldDiff> diffs = versions.diff(table, local, remote);
    ColumnValues chosen;
    for (const FieldDiff& field : diffs)
        chosen.emplace_back(field.column, valueIn(keepLocal.contains(field.column) ? local : remote, field.column));
    const QString status = resolutionStatus(diffs, keepLocal);

    const QString name = table.actualTableName();
    const std::optional<ReachedState> reached = m_applier.rules().reachedState(name, local, remote);
    // A refused unique key: this computer's version is the row holding the key.
    const QString holderId = holderOf(conflict);
    const QString rowId = holderId.isEmpty() ? conflict.entityId : holderId;
    m_database.transaction([&] {
        const QString byId = QStringLiteral(" FROM \"%1\" WHERE \"id\" = ?").arg(name);
        const bool absent = m_database.customSelect(QStringLiteral("SELECT \"id\"") + byId, { rowId }).empty();
        if (absent && !isApplierConflict(conflict))
            throw BusinessException(tr("La fiche a été supprimée entre-temps."));
        // What one version alone reached stays, whatever else is kept: its values, where the row
        // here holds others (the other computer's version applied over it) or where the other
        // computer's version does (this computer's state, sent again to reach it).
        if (!absent && reached) {
            const SqlRow stored = m_database.customSelect(QStringLiteral("SELECT *") + byId, { rowId }).front();
            for (const auto& [column, value] : reached->values) {
                const QVariant* theirs = valueOf(remote, column);
                const bool differsThere = reached->here && (!theirs || *theirs != value);
                if (stored.contains(column) && (stored.value(column) != value || differsThere))
                    chosen.emplace_back(column, value);
            }
        }
        if (absent) {
            // A pulled row this computer could not write: written now as it came.
            _writeRefused(conflict);
        } else if (!chosen.empty()) {
            QStringList assignments;
            SqlParams params;
            for (const auto& [column, value] : chosen) {
                assignments.append(QStringLiteral("\"%1\" = ?").arg(column));
                params.append(SyncApplier::variableFor(value));
            }
            // Above the account's version too: a kept choice always reaches the other computers,
            // also when the account's copy could not be written here.
            params.append(remoteVersionOf(conflict));
            params.append(m_clock.now());
            params.append(rowId);
            // The totals the row counts in, before and after, are recounted from their ledgers here,
            // as a pull recounts them, so that this computer shows what the others will once they
            // receive the row.
            m_applier.rules().writeChoice(table, rowId, [&] {
                try {
                    m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET %2, version = MAX(version, ?) + 1, updated_at = ?, "
                                                              "sync_status = 'pending' WHERE id = ?")
                                                   .arg(name, assignments.join(QStringLiteral(", "))),
                                               params);
                } catch (const DatabaseError& error) {
                    refuseChoice(conflict, table, chosen, keepLocal, rowId, error);
                }
            });
            const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT *") + byId, { rowId });
            m_queue.enqueue(session.deviceId, rowId, conflict.entityType, SyncOperation::update,
                            rowPayload(table, rows.front()));
        }
        _close(session, conflict.id, status);
        // A lot that so receives the refused lot's ledger entries is recounted by the applier.
        _applyDependants(session, conflict, holderId);
    });
}

void ConflictResolver::refuseChoice(const SyncConflict& conflict, const Table& table, const ColumnValues& chosen,
                                    const QSet<QString>& fromLocal, const QString& rowId, const DatabaseError& error)
{
    // What to keep instead: the other side of what was refused, each whole; « Vu » only where it
    // leaves both computers alike.
    bool local = false;
    bool remote = false;
    for (const auto& [column, value] : chosen)
        (fromLocal.contains(column) ? local : remote) = true;
    QString advice = remote && !local ? tr(QStringLiteral("Gardez la version de ce poste : elle sera envoyée aux autres postes."))
                     : local && !remote ? tr(QStringLiteral("Gardez la version de l'autre poste."))
                                        : tr(QStringLiteral("Gardez la version entière de ce poste, qui sera envoyée aux autres "
                                                            "postes, ou celle de l'autre poste."));
    if (seenKeepsAlike(conflict))
        advice += u' ' + tr(QStringLiteral("« Vu » laisse la fiche telle qu'elle est."));
    if (error.extendedCode() != triggerFailed) {
        // A key, a bound, a missing value: the sentence the applier gives for them.
        const ApplyRefusal refusal = refusalOf(m_database, table, chosen, rowId, error);
        throw BusinessException(tr(QStringLiteral("Ce choix est refusé sur ce poste : {a} {b}"),
                                   { { QStringLiteral("a"), refusal.message }, { QStringLiteral("b"), advice } }));
    }
    // A rule of the schema: the fields chosen, never the rule's own wording.
    QStringList fields;
    for (const auto& [column, value] : chosen)
        fields.append(label(column));
    throw BusinessException(tr(QStringLiteral("Ce choix est refusé sur ce poste ({a}). {b}"),
                               { { QStringLiteral("a"), fields.join(QStringLiteral(", ")) }, { QStringLiteral("b"), advice } }));
}

bool ConflictResolver::isApplierConflict(const SyncConflict& conflict)
{
    return ConflictDiff::decodedObject(conflict.localPayload).contains("_error");
}

void ConflictResolver::_writeRefused(const SyncConflict& conflict)
{
    std::vector<RemoteChange> page { pulledChange(conflict, ConflictDiff::remote(conflict)) };
    // The other rows of a document refused whole (they share its reason) come with it, so that the
    // document is written whole or refused whole again.
    const QString reason = jsonText(ConflictDiff::decodedObject(conflict.localPayload), "_error").value_or(QString());
    for (const SyncConflict& member : dependantsOf(m_database, conflict)) {
        if (jsonText(ConflictDiff::decodedObject(member.localPayload), "_error").value_or(QString()) != reason)
            continue;
        page.push_back(pulledChange(member, ConflictDiff::remote(member)));
    }
    m_applier.apply(page, /*force=*/true);
    const Table& table = m_applier.rules().diff().table(conflict);
    if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(table.actualTableName()),
                                 { conflict.entityId })
             .empty())
        return;
    // Refused again: the applier wrote its reason into this conflict (or a new one), in French.
    const SqlRows latest = m_database.customSelect(
        QStringLiteral("SELECT local_payload FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? "
                       "ORDER BY (id = ?) DESC, rowid DESC LIMIT 1"),
        { conflict.entityType, conflict.entityId, conflict.id });
    const nlohmann::ordered_json refused = latest.empty() ? nlohmann::ordered_json::object()
                                                          : ConflictDiff::decodedObject(latest.front().at(0).toString());
    const QString again = jsonText(refused, "_error").value_or(QString());
    // What settles it: the row it needs, once here or settled, or the cause, settled here.
    const QString missing = QStringLiteral("Élément lié absent ou refusé.");
    const QString advice =
        refused.contains("_depends_on")
            ? tr(QStringLiteral("Elle le sera avec la modification dont elle dépend, une fois celle-ci réglée."))
        : again == missing || again == tr(missing)
            ? tr(QStringLiteral("Elle le sera une fois reçu ce qu'elle désigne : synchronisez ce poste, puis comparez de nouveau."))
            : tr(QStringLiteral("Réglez-en la cause sur ce poste, puis comparez de nouveau : elle y sera alors enregistrée."));
    throw BusinessException(tr(QStringLiteral("Toujours impossible à enregistrer sur ce poste : {a} {b}"),
                               { { QStringLiteral("a"), again }, { QStringLiteral("b"), advice } }));
}

QString ConflictResolver::holderOf(const SyncConflict& conflict)
{
    return jsonText(ConflictDiff::decodedObject(conflict.localPayload), "_holder_id").value_or(QString());
}

void ConflictResolver::_applyDependants(const AppSession& session, const SyncConflict& conflict, const QString& holderId)
{
    for (const SyncConflict& dependant : dependantsOf(m_database, conflict)) {
        nlohmann::ordered_json payload = ConflictDiff::decodedObject(dependant.remotePayload);
        // The link to the refused row now leads to the row that holds its key here.
        if (!holderId.isEmpty()) {
            for (auto& value : payload) {
                if (value.is_string() && value.get_ref<const std::string&>() == conflict.entityId.toStdString())
                    value = holderId.toStdString();
            }
        }
        // Written like a pulled change; what still cannot be written becomes a conflict of its own
        // (the one it waited with closed first, so that the new refusal does not land in it).
        _close(session, dependant.id, QStringLiteral("resolved_remote"));
        m_applier.apply({ pulledChange(dependant, std::move(payload)) });
    }
}

void ConflictResolver::_close(const AppSession& session, const QString& conflictId, const QString& status)
{
    SyncConflictsCompanion closing;
    closing.resolutionStatus = status;
    closing.resolvedBy = std::optional<QString>(session.user.id);
    closing.resolvedAt = std::optional<QDateTime>(m_clock.now());
    m_database.syncConflicts().update(closing, QStringLiteral("id = ?"), { conflictId });
}

