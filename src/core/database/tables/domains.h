#pragma once

// The table groups of each domain, one declaration file each.
//
// This is the one list of domains: the build reads it (src/CMakeLists.txt) to name the generated
// files core/database/generated/<domain>_tables.h/.cpp, so each line keeps the form
// "TableGroup <domain>Tables();", and the group's `domain` is that same word.

#include "core/database/tables/common.h"

TableGroup organizationTables();  // organisations, establishments, activities, modules, settings, numbering
TableGroup securityTables();      // users, roles, permissions, audit log
TableGroup syncTables();          // devices, sync queue, cursors, conflicts, backups
TableGroup attachmentTables();    // attachments
TableGroup catalogTables();       // categories, units, brands, products and their variants, prices and components
TableGroup inventoryTables();     // warehouses, stock balances and movements, transfers, adjustments
TableGroup partnerTables();       // customers and suppliers
TableGroup purchaseTables();      // purchases, their lines and supplier payments
TableGroup tradeTables();         // price lists, packagings, delivery notes, bills of materials, production orders
TableGroup salesTables();         // sales, their lines, payment links, invoices and returns
TableGroup financeTables();       // payment methods, payments, cash registers and sessions, expenses
TableGroup retailTables();        // aisles, held tickets, promotions, loyalty
TableGroup restaurantTables();    // dining tables, orders, kitchen tickets, recipes, bookings
TableGroup hotelTables();         // rooms, reservations, stays, charges, deposits, seasons, room moves
TableGroup pharmacyTables();      // medicine records, lots, prescriptions, dispensing
TableGroup workshopTables();      // assets, work orders, lines, tasks, deposits
TableGroup servicesTables();      // salon, laundry, service quotes and contracts
TableGroup staffTables();         // employees, attendance, advances, payslips
