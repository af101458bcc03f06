#include "core/synchronization/policies/keyed_id.h"

#include "core/database/app_database.h"
#include "core/utils/ids.h"

QString keyedId(AppDatabase& database, const QString& table, const QStringList& columns, const SqlParams& values)
{
    QStringList conditions;
    QStringList key;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        conditions << u'"' + columns.at(i) + QStringLiteral("\" = ?");
        key << values.value(i).toString();
    }
    qint64 held = database.connection()
                      .selectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, conditions.join(QStringLiteral(" AND "))),
                                   values)
                      .toLongLong();
    // A row of this computer under the id already (a key held, given up and held again since):
    // the next one.
    for (;;) {
        const QString id = stableId(table, key.join(u'/') + u'/' + QString::number(held));
        if (!database.connection()
                 .selectValue(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(table), { id })
                 .isValid())
            return id;
        ++held;
    }
}
