/*
 * Turns a table and a row id into words a person can read, by querying the local database and
 * falling back step by step when a source gives nothing. A row is tried first under its table's
 * special rule, then by its own columns, then by the rows it links to. Rows reached through a link
 * go through the first two steps only, which keeps the chain of queries short. Finished names stay
 * in one cache shared by titles and link values until it is cleared, so callers must clear it to
 * see renamed rows.
 */
#include "features/sync/data/sync_row_names.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/table.h"
#include "core/database/tables/declaration.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/platform/computer_name.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/synced_tables.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The columns that name a row by themselves, the most telling first.
const QStringList& namingColumns()
{
    // The order decides: a row with both an invoice_number and a customer_name is named by its
    // invoice number. Moving an entry changes the names of the tables that hold several of these
    // columns.
    static const QStringList columns {
        QStringLiteral("invoice_number"),      QStringLiteral("return_number"),   QStringLiteral("purchase_number"),
        QStringLiteral("expense_number"),      QStringLiteral("order_number"),    QStringLiteral("reservation_number"),
        QStringLiteral("prescription_number"), QStringLiteral("quote_number"),    QStringLiteral("reference"),
        QStringLiteral("batch_number"),        QStringLiteral("ticket_number"),   QStringLiteral("room_number"),
        QStringLiteral("table_number"),        QStringLiteral("full_name"),       QStringLiteral("name"),
        QStringLiteral("customer_name"),       QStringLiteral("patient_name"),    QStringLiteral("title"),
        QStringLiteral("label"),               QStringLiteral("username"),        QStringLiteral("code"),
    };
    return columns;
}

// Links that say nothing a person looks for: every row of the shop carries them.
bool isContextLink(const QString& column)
{
    // Skipped when a row is named by its links, and not counted when deciding whether a table
    // links to anything else.
    return column == QStringLiteral("establishment_id") || column == QStringLiteral("organization_id")
           || column == QStringLiteral("id") || column == QStringLiteral("device_id");
}

// The user who wrote a row is its author, not its name (a stay is not named after its
// cashier): taken only for a table that links to nothing else (a user's access to a shop).
bool isAuthorLink(const QString& column)
{
    // Matches the exact name only; a column such as opened_by_user_id counts as an ordinary link
    // here.
    return column == QStringLiteral("user_id");
}

// The table a link column points to: its declared reference, else its name less "_id".
QString linkedTable(const TableColumn& column)
{
    if (column.declaration && !column.declaration->references.empty())
        return QString::fromStdString(column.declaration->references);
    // Without a declared reference, "product_id" gives "product", and a column without the suffix
    // gives an empty string. The result is only a candidate: callers look it up and give no name
    // when no table answers to it.
    return column.name.endsWith(QStringLiteral("_id")) ? column.name.chopped(3) : QString();
}

// Counts the distinct names found, not the columns tried, so an empty link does not use up a
// place.
constexpr int linkedParts = 2;

} // namespace

// Keeps a reference to the database, which must therefore outlive this object.
SyncRowNames::SyncRowNames(AppDatabase& database) : m_database(database), m_tables(std::make_unique<SyncedTables>(database))
{
}

// Defined here because the header only forward-declares SyncedTables, and unique_ptr needs the
// complete type to delete it.
SyncRowNames::~SyncRowNames() = default;

QString SyncRowNames::tableName(const QString& entityType)
{
    if (Table* table = m_tables->tableFor(entityType))
        if (const std::optional<QString> label = tableLabel(table->actualTableName()))
            return ::tr(*label);
    return shownEntityLabel(entityType);
}

// Gathers the column values the naming steps read. The stored row wins outright: the payload is
// used only when no row has this id, and the two are never mixed.
SyncRowNames::Values SyncRowNames::valuesOf(Table& table, const QString& id, const nlohmann::ordered_json& payload)
{
    Values values;
    // A table name cannot be a bound parameter, so it is quoted into the text from the Table
    // found; the id is bound.
    const SqlRows rows =
        m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table.actualTableName()), { id });
    if (!rows.empty()) {
        for (const TableColumn& column : table.columns())
            values.insert(column.name, rows.front().value(column.name));
        return values;
    }
    // The default payload is a null JSON value, not an object, so a missing row then leaves the
    // values empty.
    if (payload.is_object()) {
        try {
            for (const auto& [column, value] : m_tables->sqlValues(table, payload))
                values.insert(column, value);
        } catch (const std::exception&) {
            // A value that its column cannot take names nothing.
        }
    }
    return values;
}

// Blank text counts as missing: a reference of two spaces is passed over and a later "name" column
// can still name the row.
QString SyncRowNames::ownName(const Values& values)
{
    for (const QString& column : namingColumns()) {
        const QVariant value = values.value(column);
        if (value.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return {};
}

// Names a row reached through a link by its special rule or its own columns. It does not follow
// that row's links in turn, nor does it read or fill the cache.
QString SyncRowNames::linkedName(const QString& entityType, const QString& id)
{
    Table* table = m_tables->tableFor(entityType);
    if (!table || id.isEmpty())
        return {};
    const Values values = valuesOf(*table, id, {});
    const QString special = specialName(table->actualTableName(), values);
    return special.isEmpty() ? ownName(values) : special;
}

// Picks a word from the kind of operation, then adds the name of the document behind it. An
// unlisted kind is named by its description alone, and by the direction of the money when that is
// blank too.
QString SyncRowNames::cashOperationName(const Values& values)
{
    const QString kind = values.value(QStringLiteral("reference_type")).toString();
    const QString description = values.value(QStringLiteral("description")).toString().trimmed();
    const bool in = values.value(QStringLiteral("transaction_type")).toString() == QStringLiteral("in");
    QString word;
    // Sales and later payments of their debts share the kind "sale"; only the start of the
    // description tells them apart, so this depends on the French text stored in the row.
    if (kind == QStringLiteral("sale"))
        word = description.startsWith(QStringLiteral("Règlement")) ? QStringLiteral("Règlement") : QStringLiteral("Vente");
    else if (kind == QStringLiteral("sale_refund") || kind == QStringLiteral("sale_return") || kind == QStringLiteral("hotel_refund")
             || kind == QStringLiteral("work_order_refund"))
        word = QStringLiteral("Remboursement");
    else if (kind == QStringLiteral("expense") || kind == QStringLiteral("expense_cancel"))
        word = QStringLiteral("Dépense");
    else if (kind == QStringLiteral("purchase"))
        word = QStringLiteral("Achat");
    else if (kind == QStringLiteral("hotel_deposit") || kind == QStringLiteral("work_order_deposit"))
        word = QStringLiteral("Acompte");
    else if (!description.isEmpty())
        return description;
    else
        word = in ? QStringLiteral("Entrée d'espèces") : QStringLiteral("Sortie d'espèces");
    const QString reference = values.value(QStringLiteral("reference_id")).toString();
    // Maps each kind to the table its reference_id points into; a refund leads back to the sale
    // itself, a return to its own document. No entry leads to cash_transactions, so the calls
    // between linkedName and this method end after one document.
    static const QHash<QString, QString> documents {
        { QStringLiteral("sale"), QStringLiteral("sales") },
        { QStringLiteral("sale_refund"), QStringLiteral("sales") },
        { QStringLiteral("sale_return"), QStringLiteral("sale_returns") },
        { QStringLiteral("expense"), QStringLiteral("expenses") },
        { QStringLiteral("expense_cancel"), QStringLiteral("expenses") },
        { QStringLiteral("purchase"), QStringLiteral("purchases") },
        { QStringLiteral("hotel_deposit"), QStringLiteral("hotel_reservations") },
        { QStringLiteral("hotel_refund"), QStringLiteral("hotel_reservations") },
        { QStringLiteral("work_order_deposit"), QStringLiteral("work_orders") },
        { QStringLiteral("work_order_refund"), QStringLiteral("work_orders") },
    };
    const QString document = documents.contains(kind) ? linkedName(documents.value(kind), reference) : QString();
    // With kind "sale" and a document named FAC-1 this gives "Vente FAC-1"; when the document has
    // no name, "Vente" stands alone.
    return document.isEmpty() ? ::tr(word) : ::tr(word) + u' ' + document;
}

QString SyncRowNames::specialName(const QString& tableName, const Values& values)
{
    // A stay is its guest's: the customer of its reservation.
    if (tableName == QStringLiteral("hotel_stays")) {
        // The inner join gives no row when the reservation or its customer is absent; the empty
        // name then lets the caller try the next step.
        const SqlRows rows = m_database.customSelect(
            QStringLiteral("SELECT c.full_name FROM hotel_reservations r JOIN customers c ON c.id = r.customer_id WHERE r.id = ?"),
            { values.value(QStringLiteral("reservation_id")) });
        return rows.empty() ? QString() : rows.front().value(QStringLiteral("full_name")).toString().trimmed();
    }
    // A till's session: the computer that opened it and when.
    if (tableName == QStringLiteral("cash_sessions")) {
        QStringList parts;
        const QString computer = values.value(QStringLiteral("device_name")).toString().trimmed();
        if (!computer.isEmpty())
            parts << shownComputerName(computer, QString());
        const QVariant opened = values.value(QStringLiteral("opened_at"));
        // The opening time may be a date value or text. Text is read with the database's codec
        // first, then as plain ISO.
        QDateTime at = opened.typeId() == QMetaType::QDateTime ? opened.toDateTime() : DateTimeCodec::fromSql(opened.toString());
        if (!at.isValid())
            at = QDateTime::fromString(opened.toString(), Qt::ISODate);
        // Shown in this computer's local time. An unreadable time is left out, so the session then
        // goes by its computer alone, and with neither part the result is empty.
        if (at.isValid())
            parts << QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
        return parts.join(QStringLiteral(" · "));
    }
    // An operation of a till says what it is and the document behind it: "Vente FAC-…",
    // "Règlement FAC-…" for a debt paid later, "Dépense DEP-…"; a movement by hand its own words.
    if (tableName == QStringLiteral("cash_transactions"))
        return cashOperationName(values);
    return {};
}

// Runs the naming steps in order and stops at the first that gives text. The payload matters only
// for a row that is not stored here.
QString SyncRowNames::rowName(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload)
{
    const QString key = entityType + u'/' + entityId;
    // An empty name is a hit as well, so a nameless row is not queried again at each paint.
    if (const auto known = m_names.constFind(key); known != m_names.constEnd())
        return known.value();
    QString name;
    if (Table* table = m_tables->tableFor(entityType)) {
        const Values values = valuesOf(*table, entityId, payload);
        name = specialName(table->actualTableName(), values);
        if (name.isEmpty())
            name = ownName(values);
        // Looks at the table's columns, not at this row's values: a table with a product_id is
        // never named by its user, even where that product_id is null.
        const bool otherLinks = std::any_of(table->columns().begin(), table->columns().end(), [](const TableColumn& column) {
            return column.name.endsWith(QStringLiteral("_id")) && !isContextLink(column.name) && !isAuthorLink(column.name);
        });
        // At most two passes: ordinary links first, then user_id, and the second only for a table
        // without other links. A name found earlier ends the loop before any link is read.
        for (const bool authors : { false, true }) {
            if (!name.isEmpty() || (authors && otherLinks))
                break;
            QStringList parts;
            for (const TableColumn& column : table->columns()) {
                if (parts.size() == linkedParts)
                    break;
                // The comparison keeps just the columns of the current pass: user_id is skipped in
                // the first, and everything else in the second.
                if (isContextLink(column.name) || isAuthorLink(column.name) != authors)
                    continue;
                const QVariant link = values.value(column.name);
                if (!link.isValid() || link.isNull())
                    continue;
                // reference_id has no fixed table; the row's own reference_type says where it
                // points. A column that is not a link leaves the part empty and is dropped below.
                QString part;
                if (column.name == QStringLiteral("reference_id"))
                    part = linkedName(values.value(QStringLiteral("reference_type")).toString(), link.toString());
                else if (column.name.endsWith(QStringLiteral("_id")))
                    part = linkedName(authors ? QStringLiteral("users") : linkedTable(column), link.toString());
                // Two links to rows of the same name show it once and leave room for another.
                if (!part.isEmpty() && !parts.contains(part))
                    parts.append(part);
            }
            name = parts.join(QStringLiteral(" · "));
        }
    }
    m_names.insert(key, name);
    return name;
}

// Names the target of a link by finding its table and handing the value to rowName as an id. An
// empty result tells the caller to show the value itself.
QString SyncRowNames::valueName(const QString& entityType, const QString& column, const QString& value)
{
    Table* table = m_tables->tableFor(entityType);
    if (!table || value.isEmpty())
        return {};
    const TableColumn* declared = table->columnBySqlName(column);
    if (!declared || column == QStringLiteral("id") || !column.endsWith(QStringLiteral("_id")))
        return {};
    QString target = linkedTable(*declared);
    // Its table depends on the row's reference_type, which is not among the arguments, so no
    // target can be chosen.
    if (column == QStringLiteral("reference_id"))
        return {};
    // A session's opener is a plain id without a reference: a user all the same.
    if (column == QStringLiteral("user_id") || column.endsWith(QStringLiteral("_user_id")))
        target = QStringLiteral("users");
    Table* linked = m_tables->tableFor(target);
    if (!linked)
        return {};
    // The real table name makes the cache key, so a user_id and an opened_by_user_id holding the
    // same id share one entry.
    return rowName(linked->actualTableName(), value);
}

QString SyncRowNames::title(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload)
{
    const QString name = rowName(entityType, entityId, payload);
    return tableName(entityType) + u' '
           + (name.isEmpty() ? entityId.left(8) : QStringLiteral("« %1 »").arg(name));
}
