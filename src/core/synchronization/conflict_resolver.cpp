#include "core/synchronization/conflict_resolver.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/synchronization/row_json.h"
#include "core/utils/json_fields.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// SQLite's extended result code of a trigger's RAISE.
constexpr int triggerFailed = 1811;

const QString removedAt = QStringLiteral("deleted_at");

bool neverCompared(const QString& column)
{
    static const QSet<QString> columns { QStringLiteral("id"),         QStringLiteral("version"),
                                         QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                         QStringLiteral("sync_status") };
    return columns.contains(column);
}

nlohmann::ordered_json decodedObject(const QString& text)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::ordered_json::object();
}

const QVariant* valueOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return &value;
    }
    return nullptr;
}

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
    const nlohmann::ordered_json remote = decodedObject(conflict.remotePayload);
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
    const Table& table = _table(conflict);
    return _diff(table, m_applier.sqlValues(table, _local(conflict)), m_applier.sqlValues(table, _remote(conflict)));
}

std::vector<FieldDiff> ConflictResolver::_diff(const Table& table, const ColumnValues& local, const ColumnValues& remote)
{
    // A state one version alone reached (a session closed on one computer) is no choice.
    const std::optional<ReachedState> reached = m_applier.rules().reachedState(table.actualTableName(), local, remote);
    std::vector<FieldDiff> diffs;
    for (const TableColumn& column : table.columns()) {
        if (neverCompared(column.name) || (reached && reached->covers(column.name)))
            continue;
        const QVariant* localValue = valueOf(local, column.name);
        const QVariant* remoteValue = valueOf(remote, column.name);
        if (!localValue && !remoteValue)
            continue;
        const QString localText = _display(column, localValue ? *localValue : QVariant());
        const QString remoteText = _display(column, remoteValue ? *remoteValue : QVariant());
        // A removal is a choice: a row removed on one side and live on the other differs, two
        // removals at other moments do not.
        if (column.name == removedAt) {
            const auto removed = [](const QVariant* value) { return value && value->isValid() && !value->isNull(); };
            if (removed(localValue) != removed(remoteValue))
                diffs.push_back({ column.name, label(column.name), localText, remoteText });
            continue;
        }
        // Two counts of one ledger: the recount settles them on every computer.
        if (localText != remoteText && !m_applier.rules().settlesDifference(table.actualTableName(), column.name, localText, remoteText))
            diffs.push_back({ column.name, label(column.name), localText, remoteText });
    }
    return diffs;
}

bool ConflictResolver::nothingToSettle(const SyncConflict& conflict)
{
    const Table& table = _table(conflict);
    const ColumnValues local = m_applier.sqlValues(table, _local(conflict));
    const ColumnValues remote = m_applier.sqlValues(table, _remote(conflict));
    // A state one version alone reached is kept by its rule whichever version is applied here.
    return _diff(table, local, remote).empty();
}

void ConflictResolver::resolve(const AppSession& session, const SyncConflict& conflict, const QSet<QString>& keepLocal)
{
    // Both rows are kept here and elsewhere: what settles the breach is a change of one of them.
    if (const nlohmann::ordered_json kept = decodedObject(conflict.localPayload); kept.contains(keptRowKey)) {
        const QString rows = _table(conflict).actualTableName();
        throw BusinessException(tr(QStringLiteral("Les deux fiches « {a} » sont gardées sur chaque poste, chacune avec ce qui "
                                                  "s'y rattache : {b} Ce conflit se règle alors de lui-même ; « Vu » le retire "
                                                  "de la liste."),
                                   { { QStringLiteral("a"), tr(tableLabel(rows).value_or(entityLabel(conflict.entityType))) },
                                     { QStringLiteral("b"), jsonText(kept, "_error").value_or(QString()).trimmed() } }));
    }
    Table& table = _table(conflict);
    const ColumnValues local = m_applier.sqlValues(table, _local(conflict));
    const ColumnValues remote = m_applier.sqlValues(table, _remote(conflict));
    const std::vector<FieldDiff> diffs = _diff(table, local, remote);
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
                    refuseChoice(table, chosen, rowId, error);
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

void ConflictResolver::refuseChoice(const Table& table, const ColumnValues& chosen, const QString& rowId,
                                    const DatabaseError& error)
{
    if (error.extendedCode() != triggerFailed) {
        // A key, a bound, a missing value: the sentence the applier gives for them.
        const ApplyRefusal refusal = refusalOf(m_database, table, chosen, rowId, error);
        throw BusinessException(tr(QStringLiteral("Ce choix est refusé sur ce poste : {a} Gardez l'autre version, ou "
                                                  "choisissez « Vu » pour laisser la fiche telle qu'elle est."),
                                   { { QStringLiteral("a"), refusal.message } }));
    }
    // A rule of the schema: the fields chosen, never the rule's own wording.
    QStringList fields;
    for (const auto& [column, value] : chosen)
        fields.append(label(column));
    throw BusinessException(tr(QStringLiteral("Ce choix est refusé sur ce poste ({a}) : gardez l'autre version, ou choisissez "
                                              "« Vu » pour laisser la fiche telle qu'elle est."),
                               { { QStringLiteral("a"), fields.join(QStringLiteral(", ")) } }));
}

bool ConflictResolver::isApplierConflict(const SyncConflict& conflict)
{
    return decodedObject(conflict.localPayload).contains("_error");
}

void ConflictResolver::_writeRefused(const SyncConflict& conflict)
{
    std::vector<RemoteChange> page { pulledChange(conflict, _remote(conflict)) };
    // The other rows of a document refused whole (they share its reason) come with it, so that the
    // document is written whole or refused whole again.
    const QString reason = jsonText(decodedObject(conflict.localPayload), "_error").value_or(QString());
    for (const SyncConflict& member : dependantsOf(m_database, conflict)) {
        if (jsonText(decodedObject(member.localPayload), "_error").value_or(QString()) != reason)
            continue;
        page.push_back(pulledChange(member, _remote(member)));
    }
    m_applier.apply(page, /*force=*/true);
    const Table& table = _table(conflict);
    if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(table.actualTableName()),
                                 { conflict.entityId })
             .empty())
        return;
    // Refused again: the applier wrote its reason into this conflict (or a new one), in French.
    const SqlRows latest = m_database.customSelect(
        QStringLiteral("SELECT local_payload FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? "
                       "ORDER BY (id = ?) DESC, rowid DESC LIMIT 1"),
        { conflict.entityType, conflict.entityId, conflict.id });
    const QString again =
        latest.empty() ? QString() : jsonText(decodedObject(latest.front().at(0).toString()), "_error").value_or(QString());
    throw BusinessException(tr(QStringLiteral("Toujours impossible à enregistrer sur ce poste : {a} Choisissez « Vu » pour "
                                              "écarter cette modification."),
                               { { QStringLiteral("a"), again } }));
}

QString ConflictResolver::holderOf(const SyncConflict& conflict)
{
    return jsonText(decodedObject(conflict.localPayload), "_holder_id").value_or(QString());
}

void ConflictResolver::_applyDependants(const AppSession& session, const SyncConflict& conflict, const QString& holderId)
{
    for (const SyncConflict& dependant : dependantsOf(m_database, conflict)) {
        nlohmann::ordered_json payload = decodedObject(dependant.remotePayload);
        // The link to the refused row now leads to the row that holds its key here.
        if (!holderId.isEmpty()) {
            for (auto& value : payload) {
                if (value.is_string() && value.get_ref<const std::string&>() == conflict.entityId.toStdString())
                    value = holderId.toStdString();
            }
        }
        // Written like a pulled change; what still cannot be written becomes a conflict of its own.
        m_applier.apply({ pulledChange(dependant, std::move(payload)) });
        _close(session, dependant.id, QStringLiteral("resolved_remote"));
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

SyncConflict ConflictResolver::unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                          const QString& remote)
{
    SyncConflict conflict;
    conflict.entityType = entityType;
    conflict.entityId = entityId;
    conflict.localPayload = local;
    conflict.remotePayload = remote;
    return conflict;
}

QString ConflictResolver::label(const QString& column)
{
    if (const std::optional<QString> known = columnLabel(column))
        return *known;
    return entityLabel(column);
}

QString ConflictResolver::entityLabel(const QString& entityName)
{
    QString text = entityName;
    text.replace(u'_', u' ');
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

Table& ConflictResolver::_table(const SyncConflict& conflict)
{
    Table* table = m_applier.tableFor(conflict.entityType);
    if (!table)
        throw BusinessException(tr("Type de fiche inconnu : résolution manuelle impossible."));
    return *table;
}

nlohmann::ordered_json ConflictResolver::_local(const SyncConflict& conflict)
{
    nlohmann::ordered_json local = decodedObject(conflict.localPayload);
    local.erase("_error");
    local.erase("_holder_id");
    local.erase("_depends_on");
    return local;
}

nlohmann::ordered_json ConflictResolver::_remote(const SyncConflict& conflict)
{
    nlohmann::ordered_json remote = decodedObject(conflict.remotePayload);
    if (remote.contains("version")) {
        if (const auto inner = remote.find("payload"); inner != remote.end() && inner->is_object())
            return *inner;
    }
    return remote;
}

QString ConflictResolver::_display(const TableColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("—");
    if (column.type == ColumnType::Boolean)
        return value.toLongLong() == 1 || (value.typeId() == QMetaType::Bool && value.toBool()) ? QStringLiteral("Oui")
                                                                                                 : QStringLiteral("Non");
    if (column.type == ColumnType::DateTime) {
        QDateTime moment;
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            moment = QDateTime::fromSecsSinceEpoch(value.toLongLong(), Qt::UTC);
        else
            moment = DateTimeCodec::fromSql(value.toString());
        if (moment.isValid())
            return QLocale(I18n::localeName()).toString(moment.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (column.type == ColumnType::Blob)
        return QStringLiteral("(fichier)");
    return value.toString();
}
