// Attachment table: photos and PDF files attached to business records, kept inside the database.

#include "core/database/tables/domains.h"

TableGroup attachmentTables()
{
    TableGroup group { .domain = "attachment" };

    // One attached file with its bytes; it travels by the file synchronisation, never by the queue.
    group.tables.push_back({
        .name = "attachments",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The record the file belongs to, such as a work order or a prescription.
            { .name = "entity_type", .type = ColumnType::Text },
            { .name = "entity_id", .type = ColumnType::Text },
            { .name = "file_name", .type = ColumnType::Text },
            // "image/png", "image/jpeg" or "application/pdf".
            { .name = "mime_type", .type = ColumnType::Text },
            { .name = "size_bytes", .type = ColumnType::Integer },
            { .name = "data", .type = ColumnType::Blob },
            { .name = "caption", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 8,
    });

    // The attachments panel lists the files of one record.
    group.statements.push_back({
        .name = "idx_attachments_entity",
        .sql = "CREATE INDEX idx_attachments_entity ON attachments (entity_type, entity_id);",
    });
    group.statements.push_back({
        .name = "trg_attachments_no_delete",
        .sql = "CREATE TRIGGER trg_attachments_no_delete BEFORE DELETE ON attachments "
               "BEGIN SELECT RAISE(ABORT, 'Une pièce jointe ne peut pas être supprimée : retirez-la.'); END;",
    });
    // Caption, file name and the deletion mark stay writable; the content and its record do not.
    group.statements.push_back({
        .name = "trg_attachments_immutable",
        .sql = "CREATE TRIGGER trg_attachments_immutable BEFORE UPDATE OF data, entity_type, entity_id "
               "ON attachments "
               "BEGIN SELECT RAISE(ABORT, 'Le contenu d''une pièce jointe ne se modifie pas.'); END;",
    });

    return group;
}
