/*
 * Reads each declared table in full into a map keyed by table name, its values in column order, so
 * that two snapshots compare with a plain ==.
 */
#include "support/database_snapshot.h"

#include "core/database/app_database.h"
#include "core/database/schema.h"

DatabaseSnapshot databaseSnapshot(AppDatabase& database)
{
    DatabaseSnapshot tables;
    for (const TableDeclaration* table : Schema::current().tables()) {
        const QString name = QString::fromStdString(table->name);
        // Indexing creates the entry, so an empty table is present too.
        std::vector<QVariantList>& rows = tables[name];
        for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name))) {
            QVariantList values;
            for (int i = 0; i < row.size(); ++i)
                values.append(row.at(i));
            rows.push_back(values);
        }
    }
    return tables;
}
