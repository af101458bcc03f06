/*
 * Assembles the product's catalogue from descriptors that the feature areas return, so the order
 * of the lines in each list is the catalogue order. The core and business lists are shared and
 * handed out by const reference, while the area contributions are returned by value.
 * buildModuleRegistry joins the two lists in a copy of its own and hands that, with the
 * contributions, to ModuleRegistry, which leaves the shared lists as they were.
 */
#include "modules/modules.h"

#include "features/audit/audit_module.h"
#include "features/backup/backup_module.h"
#include "features/beauty/beauty_module.h"
#include "features/cash/cash_module.h"
#include "features/catalog/catalog_module.h"
#include "features/customers/customers_module.h"
#include "features/dashboard/dashboard_module.h"
#include "features/email/email_contribution.h"
#include "features/establishments/establishments_contribution.h"
#include "features/expenses/finance_module.h"
#include "features/hotel/hotel_module.h"
#include "features/inventory/inventory_module.h"
#include "features/laundry/laundry_module.h"
#include "features/loyalty/loyalty_contribution.h"
#include "features/messaging/messaging_contribution.h"
#include "features/mobile_money/mobile_money_contribution.h"
#include "features/pharmacy/pharmacy_module.h"
#include "features/printing/printing_contribution.h"
#include "features/production/production_module.h"
#include "features/purchases/purchases_module.h"
#include "features/reports/reports_module.h"
#include "features/restaurant/restaurant_module.h"
#include "features/scale/scale_contribution.h"
#include "features/retail/retail_module.h"
#include "features/sales/sales_module.h"
#include "features/services/services_module.h"
#include "features/settings/settings_module.h"
#include "features/staff/staff_module.h"
#include "features/supermarket/supermarket_module.h"
#include "features/suppliers/suppliers_module.h"
#include "features/sync/sync_module.h"
#include "features/updates/updates_contribution.h"
#include "features/users/users_module.h"
#include "features/wholesale/wholesale_module.h"
#include "features/workshop/workshop_module.h"

#include <utility>

const ModuleList& coreModules()
{
    // The descriptor functions run once, during the first call, from top to bottom as braced
    // initialisers do. What they return is fixed from then on, so a value that may change during
    // the run does not belong in a descriptor.
    static const ModuleList modules {
        dashboardModule(),
        salesModule(),
        catalogModule(),
        inventoryModule(),
        purchasesModule(),
        customersModule(),
        suppliersModule(),
        cashModule(),
        financeModule(),
        staffModule(),
        reportsModule(),
        usersModule(),
        auditModule(),
        syncModule(),
        backupModule(),
        settingsModule(),
    };
    // Safe to keep as a reference: the static list lives until the program's exit and is never
    // rebuilt.
    return modules;
}

const ModuleList& businessModules()
{
    static const ModuleList modules {
        retailModule(),
        supermarketModule(),
        restaurantModule(),
        hotelModule(),
        pharmacyModule(),
        workshopModule(),
        beautyModule(),
        laundryModule(),
        servicesModule(),
        wholesaleModule(),
        productionModule(),
    };
    return modules;
}

std::vector<AreaContribution> areaContributions()
{
    // Unlike the module lists there is no static here, so the caller owns the vector and may
    // change or move it.
    return {
        establishmentsContribution(),
        printingContribution(),
        emailContribution(),
        mobileMoneyContribution(),
        messagingContribution(),
        loyaltyContribution(),
        updatesContribution(),
        scaleContribution(),
    };
}

ModuleRegistry buildModuleRegistry()
{
    // A copy, not a reference: the insertion below needs a list that can grow, and the shared one
    // is const.
    ModuleList modules = coreModules();
    const ModuleList& business = businessModules();
    // The core modules keep positions 0 to 15 and the business ones follow, retail at 16 and
    // production at 26.
    modules.insert(modules.end(), business.begin(), business.end());
    // The joined list is not read again here, so its contents can be given up to the registry.
    return ModuleRegistry(std::move(modules), areaContributions());
}
