#pragma once

// Writes the reference rows that every computer holds alike and nobody edits: `activity_types`
// (from activityDefinitions), `modules` and `permissions` (from the module registry). Start-up
// runs it at every start, right after building the database and the registry and before
// anything else reads the database, so that the activities, modules and permissions of a new
// version exist before any link to them is written, without a migration.
//
// Rows written (ids from stableId, so the same row has the same id on every computer):
//   activity_types  id = stableId("activity", code), code, name, description
//   modules         id = stableId("module", code), code, name, version "1.0.0", description,
//                   module_type ("core", "business" or "advanced")
//   permissions     id = stableId("permission", "<module>.<action>"), module_code, action,
//                   description "<module name> — <action label>" (permissionActionLabel)
// Names and descriptions pass through tr; seeding runs before the interface language is read,
// so they are stored in French.
//
// Invariants
//   (1) Idempotent: each row is one upsert on its id (INSERT … ON CONFLICT (id) DO UPDATE SET
//       the same columns), so a run over an already seeded file leaves every row as it was,
//       rowid included.
//   (2) Only the columns above are written: `parent_id` and `is_active` of `activity_types` and
//       `is_active` of `modules` keep their defaults on a new row and their values on an
//       existing one (a module switched off in the table stays off).
//   (3) Nothing is deleted: a row that a later catalogue no longer produces stays unchanged.
//
// With the present catalogue a run writes 14 activity types, 27 modules and 186 permissions.

class AppDatabase;
class ModuleRegistry;

class ReferenceDataSeeder final
{
public:
    // Both are borrowed and must outlive the seeder.
    ReferenceDataSeeder(AppDatabase& database, const ModuleRegistry& registry);

    // Writes every row in one transaction: the activities in list order, then for each module
    // in catalogue order its `modules` row followed by its permissions in action order.
    //
    // Fails with the database's error (DatabaseError), leaving none of the run's writes:
    //   - when the file cannot be opened, created or upgraded (before the transaction);
    //   - when a row holds a seeded code (`activity_types.code`, `modules.code`) or a seeded
    //     module-and-action pair (`permissions`) under another id: its unique key refuses the
    //     insert.
    void run() const;

private:
    AppDatabase& m_database;
    const ModuleRegistry& m_registry;
};
