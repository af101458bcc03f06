#pragma once

// What the synchronisation screens call a synchronised row: its table's French name and the name
// a person knows it by, read from the row as this computer holds it (or, for a row it no longer
// holds, from the change's own values):
//   - for a few tables, what names them for a person: a hotel stay its guest (the customer of
//     its reservation), a till's session the computer that opened it and when ("Poste P01 ·
//     01/03/2026 08:00"), a till's operation its kind and document ("Vente FAC-…", "Règlement
//     FAC-…" for a debt paid later, "Dépense DEP-…"; the kind translated);
//   - its own number or name (an invoice number, a return number, a reference, a product's or a
//     customer's name…);
//   - else the names of the rows it belongs to, up to two ("Riz · FAC-2026-P01-000003" for a sale
//     line, the product and the document of a stock movement), never its author (user_id) nor
//     its shop;
//   - else the first 8 characters of its id.
// Names are kept once read: the screens ask for them at every paint.

#include <QHash>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <memory>

class AppDatabase;
class SyncedTables;
class Table;

class SyncRowNames final
{
public:
    explicit SyncRowNames(AppDatabase& database);
    ~SyncRowNames();

    // "Produit", "Mouvement de stock" (translated); an entity of no synchronised table reads as
    // its name with blanks ("Sale item").
    QString tableName(const QString& entityType);
    // The row's name as above; `payload` holds the change's values (lowerCamelCase or column keys).
    QString rowName(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload = {});
    // "Produit « Riz »", or "Produit 01a2c373" when the row has no name.
    QString title(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload = {});

    // The name of the row a link column's value points to ("Awa Diallo" for a user_id, the
    // session for a cash_session_id); empty when the column is no link or the row is unknown.
    QString valueName(const QString& entityType, const QString& column, const QString& value);

    // Forgets what was read (the rows may have changed).
    void clear() { m_names.clear(); }

private:
    using Values = QHash<QString, QVariant>;
    Values valuesOf(Table& table, const QString& id, const nlohmann::ordered_json& payload);
    // The row's own number or name, empty when it has none.
    static QString ownName(const Values& values);
    QString linkedName(const QString& entityType, const QString& id);
    // The name a few tables take from elsewhere than their own columns (above); empty otherwise.
    QString specialName(const QString& tableName, const Values& values);
    QString cashOperationName(const Values& values);

    AppDatabase& m_database;
    std::unique_ptr<SyncedTables> m_tables;
    QHash<QString, QString> m_names;  // "<entity>/<id>" → name ("" for none)
};
