#pragma once

// The module catalogue of the product: 16 core modules, the common base of every installation,
// followed by 11 business (trade) modules. Each feature area declares its own modules
// (features/<area>/<module>_module.cpp: data and route wiring only, no SQL and no rule); this
// folder only holds their order. A new module is one include and one line of a list below.
//
// Texts of the descriptors (names, descriptions, menu labels) are French literals; whoever
// shows them passes them through tr, and the reference-data seeding stores them in French.

#include "core/modules/module_registry.h"

// The core modules in catalogue order: dashboard, sales, catalog, inventory, purchases,
// customers, suppliers, cash, finance, staff, reports, users, audit, sync, backup, settings.
// Built on first use and kept for the run.
const ModuleList& coreModules();

// The business modules in catalogue order: retail, supermarket, restaurant, hotel, pharmacy,
// workshop, beauty, laundry, services, wholesale, production. Built on first use and kept.
const ModuleList& businessModules();

// What the areas without a module of their own add to the screens (routes, settings cards):
// the shops, printing, e-mail, mobile money, messaging and loyalty, in that order. Built anew at
// each call. A new such area is one include and one line here.
std::vector<AreaContribution> areaContributions();

// The registry over coreModules() followed by businessModules(), with areaContributions(). A fault in the catalogue (a
// duplicate code, an unknown dependency) throws std::logic_error, see ModuleRegistry.
ModuleRegistry buildModuleRegistry();
