#pragma once

// The raw side of the writing benchmarks: the raw statements (raw_statements.h) with the two
// things a business write adds around its rows, done by hand: the next document number, drawn as
// the numbering draws it, and an audit entry. It checks nothing and reads nothing but what the
// writes return.

#include "bench/support/raw_row_json.h"
#include "bench/support/raw_statements.h"

#include "core/utils/ids.h"

#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <string>
#include <vector>

class RawWriter : public RawStatements
{
public:
    explicit RawWriter(const QString& path)
        : RawStatements(path)
        , db(connection())
    {
    }

    // Draws the next number of `documentType` in the establishment's `scope` as the numbering
    // does (the last one read, then the counter written).
    qint64 nextNumber(const std::string& establishment, const std::string& documentType, const std::string& scope)
    {
        if (!m_lastNumber) {
            m_lastNumber = prepare("SELECT last_number FROM document_sequences WHERE establishment_id = ? AND document_type = ? "
                                   "AND scope = ?");
            m_number = prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                               "VALUES (?, ?, ?, ?) ON CONFLICT (establishment_id, document_type, scope) "
                               "DO UPDATE SET last_number = excluded.last_number");
        }
        const qint64 last = value(m_lastNumber, { establishment, documentType, scope });
        run(m_number, { establishment, documentType, scope, last + 1 });
        return last + 1;
    }

    // One audit entry: organisation, establishment, user, action, entity type, entity id, new
    // values (JSON), device, time.
    void audit(const std::vector<Arg>& values)
    {
        if (!m_audit)
            m_audit = prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                              "entity_id, new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::vector<Arg> row { newId().toStdString() };
        row.insert(row.end(), values.begin(), values.end());
        run(m_audit, row);
    }

    sqlite3* const db;

private:
    sqlite3_stmt* m_lastNumber = nullptr;
    sqlite3_stmt* m_number = nullptr;
    sqlite3_stmt* m_audit = nullptr;
};
