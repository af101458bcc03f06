#include "core/synchronization/conflict_resolver.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/row_json.h"
#include "core/utils/json_fields.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

bool neverCompared(const QString& column)
{
    static const QSet<QString> columns { QStringLiteral("id"),         QStringLiteral("version"),
                                         QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                         QStringLiteral("sync_status"), QStringLiteral("deleted_at") };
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

QVariant valueOrNull(const ColumnValues& values, const QString& name)
{
    const QVariant* value = valueOf(values, name);
    return value ? *value : QVariant();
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

// Rows whose quantity is the sum of their ledger's entries, and whose initial quantity counts
// what the entries brought in.
struct Ledger {
    const char* table;
    const char* entries;
    const char* link;
};

const Ledger* ledgerOf(const QString& table)
{
    static const Ledger ledgers[] = { { "pharmacy_batches", "pharmacy_batch_movements", "batch_id" } };
    for (const Ledger& ledger : ledgers) {
        if (table == QLatin1String(ledger.table))
            return &ledger;
    }
    return nullptr;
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
    const ColumnValues local = m_applier.sqlValues(table, _local(conflict));
    const ColumnValues remote = m_applier.sqlValues(table, _remote(conflict));
    std::vector<FieldDiff> diffs;
    for (const TableColumn& column : table.columns()) {
        if (neverCompared(column.name))
            continue;
        const QVariant* localValue = valueOf(local, column.name);
        const QVariant* remoteValue = valueOf(remote, column.name);
        if (!localValue && !remoteValue)
            continue;
        const QString localText = _display(column, localValue ? *localValue : QVariant());
        const QString remoteText = _display(column, remoteValue ? *remoteValue : QVariant());
        if (localText != remoteText)
            diffs.push_back({ column.name, label(column.name), localText, remoteText });
    }
    return diffs;
}

void ConflictResolver::resolve(const AppSession& session, const SyncConflict& conflict, const QSet<QString>& keepLocal)
{
    Table& table = _table(conflict);
    const std::vector<FieldDiff> diffs = diff(conflict);
    const ColumnValues local = m_applier.sqlValues(table, _local(conflict));
    const ColumnValues remote = m_applier.sqlValues(table, _remote(conflict));
    ColumnValues chosen;
    for (const FieldDiff& field : diffs)
        chosen.emplace_back(field.column, valueOrNull(keepLocal.contains(field.column) ? local : remote, field.column));
    const QString status = resolutionStatus(diffs, keepLocal);

    const QString name = table.actualTableName();
    // A refused unique key: this computer's version is the row holding the key.
    const QString holderId = holderOf(conflict);
    const QString rowId = holderId.isEmpty() ? conflict.entityId : holderId;
    m_database.transaction([&] {
        const QString byId = QStringLiteral(" FROM \"%1\" WHERE \"id\" = ?").arg(name);
        if (m_database.customSelect(QStringLiteral("SELECT \"id\"") + byId, { rowId }).empty())
            throw BusinessException(tr("La fiche a été supprimée entre-temps."));
        if (!chosen.empty()) {
            QStringList assignments;
            SqlParams params;
            for (const auto& [column, value] : chosen) {
                assignments.append(QStringLiteral("\"%1\" = ?").arg(column));
                params.append(SyncApplier::variableFor(value));
            }
            params.append(m_clock.now());
            params.append(rowId);
            m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET %2, version = version + 1, updated_at = ?, "
                                                      "sync_status = 'pending' WHERE id = ?")
                                           .arg(name, assignments.join(QStringLiteral(", "))),
                                       params);
            const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT *") + byId, { rowId });
            m_queue.enqueue(session.deviceId, rowId, conflict.entityType, SyncOperation::update,
                            rowPayload(table, rows.front()));
        }
        SyncConflictsCompanion closing;
        closing.resolutionStatus = status;
        closing.resolvedBy = std::optional<QString>(session.user.id);
        closing.resolvedAt = std::optional<QDateTime>(m_clock.now());
        m_database.syncConflicts().update(closing, QStringLiteral("id = ?"), { conflict.id });
        const qint64 received = holderId.isEmpty() ? 0 : _ledgerReceived(table, holderId);
        _applyDependants(session, conflict, holderId);
        if (!holderId.isEmpty())
            _recountFromLedger(session, table, conflict.entityType, holderId, received);
    });
}

qint64 ConflictResolver::_ledgerReceived(Table& table, const QString& rowId)
{
    const Ledger* ledger = ledgerOf(table.actualTableName());
    if (!ledger)
        return 0;
    return m_database
        .customSelect(QStringLiteral("SELECT COALESCE(SUM(quantity_in), 0) FROM \"%1\" WHERE \"%2\" = ?")
                          .arg(QLatin1String(ledger->entries), QLatin1String(ledger->link)),
                      { rowId })
        .front()
        .at(0)
        .toLongLong();
}

void ConflictResolver::_recountFromLedger(const AppSession& session, Table& table, const QString& entityType,
                                          const QString& rowId, qint64 receivedBefore)
{
    // The refused row's entries now lead to the row holding its key: that row holds them too, as
    // a lot receiving more does (a lot received on two computers is one lot, and none of its
    // boxes may be sold outside it).
    const Ledger* ledger = ledgerOf(table.actualTableName());
    if (!ledger)
        return;
    const QString name = table.actualTableName();
    const QString byId = QStringLiteral(" FROM \"%1\" WHERE \"id\" = ?").arg(name);
    const qint64 held = m_database
                            .customSelect(QStringLiteral("SELECT COALESCE(SUM(quantity_in - quantity_out), 0) FROM \"%1\" "
                                                         "WHERE \"%2\" = ?")
                                              .arg(QLatin1String(ledger->entries), QLatin1String(ledger->link)),
                                          { rowId })
                            .front()
                            .at(0)
                            .toLongLong();
    const qint64 brought = _ledgerReceived(table, rowId) - receivedBefore;
    const SqlRows before = m_database.customSelect(QStringLiteral("SELECT quantity, initial_quantity") + byId, { rowId });
    if (before.empty() || (before.front().at(0).toLongLong() == held && brought == 0))
        return;
    const qint64 initial = std::max(before.front().at(1).toLongLong() + brought, held);
    m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET initial_quantity = ?, quantity = ?, version = version + 1, "
                                              "updated_at = ?, sync_status = 'pending' WHERE id = ?")
                                   .arg(name),
                               { initial, held, m_clock.now(), rowId });
    const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT *") + byId, { rowId });
    m_queue.enqueue(session.deviceId, rowId, entityType, SyncOperation::update, rowPayload(table, rows.front()));
}

QString ConflictResolver::holderOf(const SyncConflict& conflict)
{
    return jsonText(decodedObject(conflict.localPayload), "_holder_id").value_or(QString());
}

void ConflictResolver::_applyDependants(const AppSession& session, const SyncConflict& conflict, const QString& holderId)
{
    const std::string marker = nlohmann::ordered_json(conflict.id.toStdString()).dump();
    const std::vector<SyncConflict> dependants = m_database.syncConflicts().select(
        QStringLiteral("resolution_status = 'open' AND local_payload LIKE ?"),
        { QStringLiteral("%\"_depends_on\":") + QString::fromStdString(marker) + u'%' }, QStringLiteral("created_at, rowid"));
    for (const SyncConflict& dependant : dependants) {
        nlohmann::ordered_json payload = decodedObject(dependant.remotePayload);
        // The link to the refused row now leads to the row that holds its key here.
        if (!holderId.isEmpty()) {
            for (auto& value : payload) {
                if (value.is_string() && value.get_ref<const std::string&>() == conflict.entityId.toStdString())
                    value = holderId.toStdString();
            }
        }
        qint64 version = 0;
        if (const auto it = payload.find("version"); it != payload.end())
            version = jsonInteger(*it).value_or(0);
        // Written like a pulled change; what still cannot be written becomes a conflict of its own.
        m_applier.apply({ RemoteChange { dependant.entityType, dependant.entityId, version, payload } });
        SyncConflictsCompanion closing;
        closing.resolutionStatus = QStringLiteral("resolved_remote");
        closing.resolvedBy = std::optional<QString>(session.user.id);
        closing.resolvedAt = std::optional<QDateTime>(m_clock.now());
        m_database.syncConflicts().update(closing, QStringLiteral("id = ?"), { dependant.id });
    }
}

QString ConflictResolver::label(const QString& column)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("name"), QStringLiteral("Nom") },
        { QStringLiteral("full_name"), QStringLiteral("Nom complet") },
        { QStringLiteral("description"), QStringLiteral("Description") },
        { QStringLiteral("sale_price"), QStringLiteral("Prix de vente") },
        { QStringLiteral("purchase_price"), QStringLiteral("Prix d'achat") },
        { QStringLiteral("promo_price"), QStringLiteral("Prix promotionnel") },
        { QStringLiteral("tax_rate_bp"), QStringLiteral("Taxe (points de base)") },
        { QStringLiteral("min_stock"), QStringLiteral("Stock minimum") },
        { QStringLiteral("barcode"), QStringLiteral("Code-barres") },
        { QStringLiteral("sku"), QStringLiteral("Référence") },
        { QStringLiteral("category_id"), QStringLiteral("Famille") },
        { QStringLiteral("unit_id"), QStringLiteral("Unité") },
        { QStringLiteral("is_active"), QStringLiteral("Actif") },
        { QStringLiteral("is_stockable"), QStringLiteral("Géré en stock") },
        { QStringLiteral("phone"), QStringLiteral("Téléphone") },
        { QStringLiteral("email"), QStringLiteral("E-mail") },
        { QStringLiteral("address"), QStringLiteral("Adresse") },
        { QStringLiteral("city"), QStringLiteral("Ville") },
        { QStringLiteral("notes"), QStringLiteral("Notes") },
        { QStringLiteral("credit_limit"), QStringLiteral("Plafond de crédit") },
        { QStringLiteral("status"), QStringLiteral("Statut") },
        { QStringLiteral("amount"), QStringLiteral("Montant") },
        { QStringLiteral("quantity"), QStringLiteral("Quantité") },
        { QStringLiteral("code"), QStringLiteral("Code") },
    };
    if (const auto it = labels.constFind(column); it != labels.constEnd())
        return it.value();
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
