/*
 * Turns the exception raised while writing a pulled change into the French sentence a person
 * reads, with the ids needed to settle the conflict later. refusalOf is the entry point: it tells
 * database errors from other failures, then picks a sentence by SQLite's extended code. For a
 * unique key it reads the columns out of the engine's message, finds the key's condition with
 * uniqueKeys and the row in the way with keyHolder. For a missing link it searches the open
 * conflicts for the row that was itself refused. Nothing here writes to the database, and no state
 * is kept between calls beyond constant tables.
 */
#include "core/synchronization/rules/apply_refusal.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/rules/pulled_rules.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// SQLite's extended result codes of the constraint refusals.
constexpr int checkFailed = 275;
// Extended codes carry the general constraint code 19 in their low byte: 787 is 19 + 3 × 256. They
// must be compared with extendedCode(), as the plain code would be 19 for all of these.
constexpr int foreignKeyFailed = 787;
constexpr int notNullFailed = 1299;
constexpr int primaryKeyFailed = 1555;
constexpr int triggerFailed = 1811;
constexpr int uniqueFailed = 2067;

// The columns the engine names after "…constraint failed: ", table prefixes dropped.
QStringList namedColumns(const QString& message)
{
    // "UNIQUE constraint failed: lots.product_id, lots.batch_number" gives product_id and
    // batch_number, in the key's order. A message without ": " gives an empty list, which callers
    // must accept.
    const qsizetype colon = message.indexOf(QStringLiteral(": "));
    QStringList columns;
    if (colon < 0)
        return columns;
    for (QString part : message.mid(colon + 2).split(u',')) {
        part = part.trimmed();
        if (const qsizetype dot = part.lastIndexOf(u'.'); dot >= 0)
            part = part.mid(dot + 1);
        columns.append(part);
    }
    return columns;
}

// The word a person uses for a column that makes a row unique.
QString keyWord(const QString& column)
{
    static const QHash<QString, QString> words {
        { QStringLiteral("batch_number"), QStringLiteral("lot") },
        { QStringLiteral("table_id"), QStringLiteral("table") },
        { QStringLiteral("tag_code"), QStringLiteral("étiquette") },
        { QStringLiteral("reference"), QStringLiteral("référence") },
        { QStringLiteral("day"), QStringLiteral("jour") },
        { QStringLiteral("period"), QStringLiteral("période") },
        { QStringLiteral("product_id"), QStringLiteral("produit") },
        { QStringLiteral("reservation_id"), QStringLiteral("réservation") },
        { QStringLiteral("min_quantity"), QStringLiteral("quantité minimale") },
    };
    if (const auto it = words.constFind(column); it != words.constEnd())
        return it.value();
    // Reached by table_number or invoice_number, but not by batch_number, which the table above
    // has already answered with "lot".
    if (column.endsWith(QStringLiteral("_number")))
        return QStringLiteral("numéro");
    return shownColumnLabel(column).toLower();
}

// What a person reads for a key value: for a link, the linked row's name or number.
QString shownValue(AppDatabase& database, const Table& table, const QString& column, const QVariant& value)
{
    const TableColumn* declared = table.columnBySqlName(column);
    // An unknown column or one that links to nothing is shown as it is; only a link needs a
    // look-up.
    if (!declared || declared->declaration->references.empty())
        return value.toString();
    const QString linkedName = QString::fromStdString(declared->declaration->references);
    for (const Table* linked : database.allTables()) {
        if (linked->actualTableName() != linkedName)
            continue;
        // From the most telling to the least: only the first of these columns that the linked
        // table has is read.
        for (const char* name : { "name", "label", "table_number", "number", "code", "reference" }) {
            if (!linked->columnBySqlName(QLatin1String(name)))
                continue;
            // Table and column names cannot be bound as parameters, so they are put in the text;
            // they come from the declared schema and the fixed list above. The id itself is bound.
            const SqlRows rows = database.customSelect(
                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(QLatin1String(name), linkedName), { value });
            if (!rows.empty() && !rows.front().at(0).isNull())
                return rows.front().at(0).toString();
            // Leaves the loop over names even when the row is absent or its name is null, so the
            // id is shown instead of a less telling column.
            break;
        }
    }
    return value.toString();
}

// Builds the refusal for a key already taken: first the row that holds it, then the one column and
// value that a person will recognise.
ApplyRefusal uniqueRefusal(AppDatabase& database, const Table& table, const ColumnValues& values, const QString& entityId,
                           const DatabaseError& error)
{
    ApplyRefusal refusal;
    const QStringList columns = namedColumns(error.message());
    // The holder of a partial index's key is a row the index holds (a live pack, not a removed one).
    QString where;
    // The key is recognised by its exact list of columns, order included, since the engine's
    // message gives columns and not the index's condition. A key without a condition ends the
    // search; with no match, `where` stays empty and the holder is sought among all rows.
    for (const UniqueKey& key : uniqueKeys(database, table.actualTableName())) {
        if (key.columns != columns)
            continue;
        where = key.where;
        if (where.isEmpty())
            break;
    }
    refusal.holderId = keyHolder(database, table, columns, values, entityId, where);
    // The column a person knows the row by: the last one of the key that is no link, else the last.
    QString shown = columns.isEmpty() ? QString() : columns.back();
    // Read from the end: (product_id, batch_number) shows the lot, and (day, table_id) skips the
    // link and shows the day. When all are links, as in (table_id, product_id), the last stays and
    // shownValue looks up its name.
    for (auto it = columns.crbegin(); it != columns.crend(); ++it) {
        if (!it->endsWith(QStringLiteral("_id"))) {
            shown = *it;
            break;
        }
    }
    const QVariant* value = shown.isEmpty() ? nullptr : valueOf(values, shown);
    // Without a value to show, the sentence names no field. keyHolder needs a value for each
    // column too, so holderId is empty here as well.
    if (!value) {
        refusal.message = tr(QStringLiteral("Référence déjà utilisée sur ce poste."));
        return refusal;
    }
    refusal.message = tr(QStringLiteral("Référence déjà utilisée sur ce poste : {a} « {b} »."),
                         { { QStringLiteral("a"), keyWord(shown) },
                           { QStringLiteral("b"), shownValue(database, table, shown, *value) } });
    return refusal;
}

// SQLite does not say which foreign key failed, so each link the change fills in is looked up
// among the open conflicts.
ApplyRefusal missingLinkRefusal(AppDatabase& database, const Table& table, const ColumnValues& values)
{
    ApplyRefusal refusal { tr(QStringLiteral("Élément lié absent ou refusé.")), {}, {} };
    for (const TableColumn& column : table.columns()) {
        if (column.declaration->references.empty())
            continue;
        const QVariant* value = valueOf(values, column.name);
        if (!value || value->isNull())
            continue;
        // Conflicts that themselves wait on another are left out, so that the change depends on a
        // refusal that can be settled directly. The oldest one is taken, with rowid deciding
        // between equal dates.
        const SqlRows rows = database.customSelect(
            QStringLiteral("SELECT id, entity_type FROM sync_conflicts WHERE entity_id = ? AND resolution_status = 'open' "
                           "AND local_payload NOT LIKE '%\"_depends_on\"%' ORDER BY created_at, rowid LIMIT 1"),
            { *value });
        if (rows.empty())
            continue;
        refusal.dependsOn = rows.front().at(0).toString();
        refusal.message = tr(QStringLiteral("Dépend d'une modification refusée : {a} {b}."),
                             { { QStringLiteral("a"), shownEntityLabel(rows.front().at(1).toString()) },
                               { QStringLiteral("b"), value->toString() } });
        // A refusal keeps one dependency: the first link, in the order of the table's columns,
        // that has such a conflict.
        break;
    }
    return refusal;
}

// The column a CHECK's expression is about: the first of the table's columns it names.
QString checkedColumn(const Table& table, const QString& message)
{
    // The table's column order decides, not the expression's: for a CHECK comparing two columns,
    // the one declared first is named. When none is found the caller uses the sentence without a
    // field.
    for (const TableColumn& column : table.columns()) {
        // An underscore counts as part of a word, so `quantity` is not found inside
        // `min_quantity`.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column.name)));
        if (word.match(message).hasMatch())
            return column.name;
    }
    return {};
}

// What a pulled row refused by one of the schema's rules (a trigger) reads as: the sentence of
// the synchronisation, saying what was not taken from the other computer, never the rule's own
// wording, which speaks to the person who typed the change on this computer.
QString triggerReason(const QString& sentence)
{
    struct Reason {
        const char* rule;  // the trigger's sentence, or the word its sentences share
        const char* reason;
    };
    static const Reason reasons[] = {
        { "Ligne déjà encaissée.", "Ligne de commande déjà encaissée ou envoyée en cuisine sur ce poste : la modification de "
                                   "l'autre poste n'y est pas reprise." },
        { "Ligne déjà envoyée en cuisine", "Ligne de commande déjà encaissée ou envoyée en cuisine sur ce poste : la "
                                           "modification de l'autre poste n'y est pas reprise." },
        { "Quantité de lot invalide.", "Le lot n'en contient pas tant sur ce poste : ce mouvement de lot n'est pas repris." },
        { "Quantité retournée supérieure", "Article déjà retourné sur ce poste : ce retour n'est enregistré ni avec son "
                                           "remboursement ni avec son stock." },
        { "immuable", "Fiche déjà validée sur ce poste, qui ne change plus : la modification de l'autre poste n'y est pas "
                      "reprise." },
    };
    // The first entry contained in the sentence wins, and case and accents count. A trigger whose
    // wording changes without its entry here falls to the general sentence below.
    for (const Reason& known : reasons) {
        if (sentence.contains(QString::fromUtf8(known.rule)))
            return tr(QString::fromUtf8(known.reason));
    }
    return tr(QStringLiteral("Modification contraire à une règle de ce poste : elle n'y est pas reprise."));
}

} // namespace

std::vector<UniqueKey> uniqueKeys(AppDatabase& database, const QString& table)
{
    std::vector<UniqueKey> keys;
    QString index;
    for (const SqlRow& row : database.customSelect(
             QStringLiteral("SELECT list.name, list.partial, info.name, master.sql FROM pragma_index_list(?) AS list "
                            "JOIN pragma_index_info(list.name) AS info LEFT JOIN sqlite_master AS master "
                            "ON master.type = 'index' AND master.name = list.name "
                            "WHERE list.\"unique\" = 1 AND list.origin <> 'pk' ORDER BY list.seq, info.seqno"),
             { table })) {
        // The query gives one row per column, sorted by index and then by position, so a new name
        // starts a new key. Without that order the columns of one index could be split over
        // several keys.
        if (row.at(0).toString() != index) {
            index = row.at(0).toString();
            UniqueKey key;
            if (row.at(1).toLongLong() != 0) {
                // Takes what follows the column list's closing parenthesis: "… ON packs(tag_code)
                // WHERE removed_at IS NULL" gives "removed_at IS NULL", without any final
                // semicolon.
                static const QRegularExpression partial(QStringLiteral("\\)\\s*WHERE\\s+(.*?)\\s*;?\\s*$"),
                                                        QRegularExpression::CaseInsensitiveOption
                                                            | QRegularExpression::DotMatchesEverythingOption);
                key.where = partial.match(row.at(3).toString()).captured(1);
            }
            keys.push_back(std::move(key));
        }
        keys.back().columns << row.at(2).toString();
    }
    return keys;
}

QString keyHolder(AppDatabase& database, const Table& table, const QStringList& columns, const ColumnValues& values,
                  const QString& rowId, const QString& where)
{
    QStringList conditions;
    SqlParams params;
    for (const QString& column : columns) {
        const QVariant* value = valueOf(values, column);
        // No row holds a key with a null in it: two nulls are never alike to a unique index.
        if (!table.columnBySqlName(column) || !value || value->isNull())
            return {};
        conditions.append(QStringLiteral("\"%1\" IS ?").arg(column));
        params.append(*value);
    }
    if (conditions.isEmpty())
        return {};
    // The parentheses keep a condition holding an OR together; without them the AND around it
    // would bind first and rows outside the key could match.
    if (!where.isEmpty())
        conditions.append(u'(' + where + u')');
    // Bound last because its marker comes last. Leaving out the row being written keeps it from
    // being reported as the holder of its own key.
    params.append(rowId);
    const SqlRows rows = database.customSelect(QStringLiteral("SELECT id FROM \"%1\" WHERE %2 AND id <> ? LIMIT 1")
                                                   .arg(table.actualTableName(), conditions.join(QStringLiteral(" AND "))),
                                               params);
    return rows.empty() ? QString() : rows.front().at(0).toString();
}

bool isMissingLink(const std::exception& failure)
{
    // The cast gives null for any other kind of exception, so a failure that is not from the
    // database is never taken for a missing link.
    const auto* database = dynamic_cast<const DatabaseError*>(&failure);
    return database && database->extendedCode() == foreignKeyFailed;
}

ApplyRefusal refusalOf(AppDatabase& database, const Table& table, const ColumnValues& values, const QString& entityId,
                       const std::exception& failure)
{
    const auto* error = dynamic_cast<const DatabaseError*>(&failure);
    if (!error) {
        // Tried before the general business exception, because only a breach carries the local row
        // it meets.
        if (const auto* breach = dynamic_cast<const PulledRuleBreach*>(&failure))
            return { breach->message(), breach->holderId(), {} };
        // Only the first line is kept: "A\nB" reads as "A".
        if (const auto* business = dynamic_cast<const BusinessException*>(&failure))
            return { business->message().section(u'\n', 0, 0), {}, {} };
        return { tr(QStringLiteral("Modification illisible.")), {}, {} };
    }
    // "<sentence> : <field>." when the field is known, else "<sentence>."
    const auto about = [](const QString& withField, const QString& alone, const QString& column) {
        if (column.isEmpty())
            return tr(alone);
        return tr(withField, { { QStringLiteral("a"), shownColumnLabel(column) } });
    };
    // Each constraint has its own way to find the field: the message's column list, the links in
    // `values`, or a search in the CHECK's text.
    switch (error->extendedCode()) {
    case uniqueFailed:
    case primaryKeyFailed:
        return uniqueRefusal(database, table, values, entityId, *error);
    case foreignKeyFailed:
        return missingLinkRefusal(database, table, values);
    case notNullFailed: {
        const QStringList columns = namedColumns(error->message());
        // value(0) gives an empty name when the message lists no column, which selects the
        // sentence without a field.
        return { about(QStringLiteral("Valeur manquante : {a}."), QStringLiteral("Valeur manquante."), columns.value(0)), {}, {} };
    }
    case checkFailed:
        return { about(QStringLiteral("Valeur hors limites : {a}."), QStringLiteral("Valeur hors limites."),
                       checkedColumn(table, error->message())),
                 {}, {} };
    case triggerFailed:
        return { triggerReason(error->message()), {}, {} };
    // Database errors other than these constraints get a general sentence, so the engine's own
    // text is not passed on.
    default:
        return { tr(QStringLiteral("Modification refusée par la base de données de ce poste.")), {}, {} };
    }
}
