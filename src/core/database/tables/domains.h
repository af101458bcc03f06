#pragma once

// The table groups of each domain, one declaration file each.

#include "core/database/tables/common.h"

TableGroup organizationTables();  // organisations, establishments, activities, modules, settings, numbering
TableGroup securityTables();      // users, roles, permissions, audit log
TableGroup syncTables();          // devices, sync queue, cursors, conflicts, backups
TableGroup attachmentTables();    // attachments
