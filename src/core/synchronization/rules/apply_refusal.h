#pragma once

// Why a pulled change could not be written here, in the sentence the synchronisation screen
// shows, and what the conflict keeps to settle it later:
//   unique key      "Référence déjà utilisée sur ce poste : lot « L-77 »."; the local row that
//                   holds the key is kept as this computer's version (holderId);
//   missing link    "Élément lié absent ou refusé."; when the row it needs was itself refused
//                   (an open conflict), "Dépend d'une modification refusée : …" and that
//                   conflict's id (dependsOn), so that settling it writes this change again;
//   bounds, type    the conversion's own sentence ("Valeur hors limites : Prix de vente.");
//   missing value   "Valeur manquante : {champ}.";
//   a service rule  its own sentence (pulled_rules.h), with the local row it meets (holderId);
//   a rule          the synchronisation's own sentence for the trigger (one table in
//                   apply_refusal.cpp), never the rule's own wording; "Valeur hors limites :
//                   {champ}." for a CHECK.
// The engine's English text never reaches the screen.

#include "core/database/sql_value.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

class AppDatabase;
class Table;

struct ApplyRefusal {
    QString message;
    QString holderId;   // unique key: the id of the local row holding it
    QString dependsOn;  // missing link: the id of the open conflict of the row it needs
    bool rowKept = false;  // a rule's breach recorded beside the written row (pulled_rules.h)
};

// `values` are the change's converted values (empty when the conversion itself failed).
ApplyRefusal refusalOf(AppDatabase& database, const Table& table, const ColumnValues& values, const QString& entityId,
                       const std::exception& failure);

// A unique key of a table other than its id: a unique column, a declared key or a unique index,
// with the condition of a partial index (empty: the key holds over every row).
struct UniqueKey {
    QStringList columns;
    QString where;
};
// Every unique key of the table `table`, as its schema holds them.
std::vector<UniqueKey> uniqueKeys(AppDatabase& database, const QString& table);

// The id of the row of `table`, other than `rowId`, whose `columns` hold what `values` (stored
// forms) give them and that meets `where` (a partial index's condition; empty: any row): the row
// that holds the key here. Empty when there is none, or when `values` lack one of the columns or
// hold null in it.
QString keyHolder(AppDatabase& database, const Table& table, const QStringList& columns, const ColumnValues& values,
                  const QString& rowId, const QString& where = {});

// Whether the failure is a reference to a row that is not (yet) here.
bool isMissingLink(const std::exception& failure);
