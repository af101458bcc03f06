/*
 * Fills the application's container in two stages: a factory is registered for each service, then
 * the modules add their contributions to what those factories yield. Registration builds nothing.
 * A factory runs when its service is asked for and finds its collaborators through the context it
 * is handed, so registrations can stand in any order as long as the lookups form no cycle. The
 * state the services share is the context's: its database, module registry, folders and key. The
 * steps of composeApplication() do have an order: factories, module contributions, scale hooks,
 * then the enabled modules.
 */
#include "app/app_composition.h"

#include "core/attachments/attachment_service.h"
#include "core/database/app_database.h"
#include "core/database/sync_queue_writer.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/audit_logger.h"
#include "core/security/password_hasher.h"
#include "core/security/session_notifier.h"
#include "core/synchronization/sync_service.h"
#include "core/utils/clock.h"

#include "features/auth/data/auth_service.h"
#include "features/beauty/data/beauty_service.h"
#include "features/backup/data/backup_service.h"
#include "features/backup/data/cloud_service.h"
#include "features/cash/data/cash_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/catalog/data/product_import_service.h"
#include "features/customers/data/customer_service.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/email/data/email_service.h"
#include "features/establishments/establishment_service.h"
#include "features/establishments/shop_transfer_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/hotel/data/hotel_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/laundry/data/laundry_service.h"
#include "features/laundry/domain/laundry_values.h"
#include "features/loyalty/loyalty_service.h"
#include "features/messaging/messaging_service.h"
#include "features/mobile_money/http_campay_transport.h"
#include "features/mobile_money/mobile_money_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/printing/data/label_printer.h"
#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "features/production/data/production_service.h"
#include "features/purchases/application/purchase_hooks.h"
#include "features/purchases/data/purchase_service.h"
#include "features/purchases/data/reorder_service.h"
#include "features/reports/data/report_cache.h"
#include "features/reports/data/report_service.h"
#include "features/reports/presentation/report_exporter.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/retail/data/retail_service.h"
#include "features/retail/data/return_service.h"
#include "features/retail/presentation/widgets/return_dialog.h"
#include "features/sales/application/till_hooks.h"
#include "features/sales/data/sales_service.h"
#include "features/scale/scale_service.h"
#include "features/scale/scale_till_hooks.h"
#include "features/services/data/services_service.h"
#include "features/settings/data/branding_service.h"
#include "features/settings/data/module_service.h"
#include "features/supermarket/data/supermarket_service.h"
#include "features/staff/data/staff_service.h"
#include "features/suppliers/data/supplier_service.h"
#include "features/updates/application/update_controller.h"
#include "features/updates/data/update_service.h"
#include "features/sync/application/sync_controller.h"
#include "features/sync/data/sync_lists.h"
#include "features/users/data/user_service.h"
#include "features/workshop/data/workshop_service.h"
#include "features/wholesale/data/wholesale_service.h"

// The five arguments become fixed values of the container, so whatever computes them has to run
// before it exists. Start-up, for example, reads `initiallyConfigured` with a SetupService of its
// own. A service that only the caller can describe is added afterwards with provide() on the
// returned context, as start-up does for AppRestart.
std::unique_ptr<AppContext> composeApplication(std::unique_ptr<AppDatabase> database, AppDirectories directories,
                                               std::optional<QString> databaseKey, ModuleRegistry registry,
                                               bool initiallyConfigured)
{
    // The parameters are moved from here, so the steps below must reach the registry through the
    // context and not through `registry`. The context lives on the heap: references to it taken by
    // factories and contributions stay valid when the unique_ptr is returned and moved to its
    // keeper.
    auto context = std::make_unique<AppContext>(std::move(database), std::move(directories), std::move(databaseKey),
                                                std::move(registry), initiallyConfigured);
    // Comes before the contributions, because one that asks the context for a hook holder or a
    // service needs that factory to be registered already.
    provideServices(*context);
    // Runs for every module in the registry, enabled or not: which ones are enabled depends on the
    // session's establishment, which is not an input here. Contributions go in registry order, and
    // in each module's own order within that, so a later module adds its hooks after an earlier
    // one.
    for (const ModulePointer& module : context->moduleRegistry().all())
        for (const ModuleContribution& contribute : module->contributions())
            contribute(*context);
    // The computer's till scale, whatever modules are on.
    addScaleTillHooks(*context);
    // Built now, so that it follows every session change before anything that reads it does.
    context->enabledModules();
    return context;
}

// Each factory captures nothing and receives the context when it runs. Callbacks made inside a
// factory do capture the context by reference, so they must not be called once it is gone. A
// factory that needs another service takes it with c.service<T>(), which shares the container's
// instance; constructing one in place would give a second object with its own state.
void provideServices(AppContext& context)
{
    // Filled by the modules' contributions (composeApplication), once for the application.
    context.provide<TillHooks>([](AppContext&) { return std::make_unique<TillHooks>(); });
    context.provide<PurchaseHooks>([](AppContext&) { return std::make_unique<PurchaseHooks>(); });

    // Set by the sale documents when the credit-note print lands; empty, the button is not offered.
    context.provide<CreditNotePrinting>([](AppContext&) { return std::make_unique<CreditNotePrinting>(); });
    context.provide<AttachmentService>([](AppContext& c) {
        // The audit logger is built over the same database as the service, so that attachments and
        // their audit entries go through one connection.
        return std::make_unique<AttachmentService>(c.database(), SystemClock {}, AuditLogger(c.database()));
    });
    context.provide<AuthService>([](AppContext& c) {
        // AuthService, SetupService and UserService each receive a default-constructed
        // PasswordHasher of their own. A hasher with other settings has to be given to all three,
        // and to the SetupService that start-up builds for itself.
        return std::make_unique<AuthService>(c.database(), c.moduleRegistry(), PasswordHasher());
    });
    context.provide<BeautyService>([](AppContext& c) { return std::make_unique<BeautyService>(c.database()); });
    context.provide<BackupService>([](AppContext& c) {
        // Backups need the folders and the key besides the database. The key is optional in the
        // container; start-up passes the one it opened the connection with.
        return std::make_unique<BackupService>(c.database(), c.directories(), c.databaseKey(), SystemClock {});
    });
    context.provide<CloudService>([](AppContext& c) {
        // Shares the synchronisation engine and the backup service with the rest of the
        // application. Asking for CloudService therefore runs those two factories first if they
        // have not run yet. Neither of them may look up CloudService in its own factory, or the
        // lookups would go round in a circle.
        return std::make_unique<CloudService>(c.database(), c.service<SyncService>(), c.service<BackupService>(),
                                              httpSyncApiFactory(), SystemClock {});
    });
    context.provide<BrandingService>([](AppContext& c) { return std::make_unique<BrandingService>(c.database()); });
    context.provide<CashService>([](AppContext& c) { return std::make_unique<CashService>(c.database()); });
    context.provide<CatalogService>([](AppContext& c) { return std::make_unique<CatalogService>(c.database()); });
    context.provide<CustomerService>([](AppContext& c) { return std::make_unique<CustomerService>(c.database()); });
    context.provide<DashboardService>([](AppContext& c) { return std::make_unique<DashboardService>(c.database()); });
    context.provide<EmailService>([](AppContext& c) { return std::make_unique<EmailService>(c.database()); });
    context.provide<EstablishmentService>([](AppContext& c) { return std::make_unique<EstablishmentService>(c.database()); });
    context.provide<ExpenseService>([](AppContext& c) { return std::make_unique<ExpenseService>(c.database()); });
    context.provide<InventoryService>([](AppContext& c) { return std::make_unique<InventoryService>(c.database()); });
    context.provide<LaundryService>([](AppContext& c) { return std::make_unique<LaundryService>(c.database()); });
    // The deposit list's tab and search, kept for the whole run.
    context.provide<LaundryFilter>([](AppContext&) { return std::make_unique<LaundryFilter>(); });
    context.provide<LoyaltyService>([](AppContext& c) { return std::make_unique<LoyaltyService>(c.database()); });
    context.provide<MessagingService>([](AppContext& c) { return std::make_unique<MessagingService>(c.database()); });
    context.provide<MobileMoneyService>([](AppContext& c) {
        // No other pointer to the transport is kept here, so its life depends on the service and
        // on whatever the service shares it with.
        return std::make_unique<MobileMoneyService>(c.database(), std::make_shared<HttpCamPayTransport>());
    });
    context.provide<PharmacyService>([](AppContext& c) { return std::make_unique<PharmacyService>(c.database()); });
    context.provide<PrintSettingsService>([](AppContext& c) { return std::make_unique<PrintSettingsService>(c.database()); });
    context.provide<ProductImportService>(
        [](AppContext& c) { return std::make_unique<ProductImportService>(c.database()); });
    // Bills through the application's sale engine, so that the till's line consumers see them.
    context.provide<HotelService>([](AppContext& c) {
        // SalesService is registered further down, which works because this lookup happens when
        // the factory runs, not when it is registered. The first request for HotelService thus
        // leads to SalesService, whose factory in turn leads to TillHooks. The pointer refers to
        // the container's own object and transfers no ownership.
        return std::make_unique<HotelService>(c.database(), SystemClock {}, &c.service<SalesService>());
    });
    context.provide<ModuleService>([](AppContext& c) {
        return std::make_unique<ModuleService>(c.database(), c.moduleRegistry());
    });
    context.provide<ProductionService>([](AppContext& c) { return std::make_unique<ProductionService>(c.database()); });
    context.provide<PurchaseService>([](AppContext& c) { return std::make_unique<PurchaseService>(c.database()); });
    context.provide<ReceiptPrinterService>(
        [](AppContext& c) { return std::make_unique<ReceiptPrinterService>(c.database()); });
    context.provide<ReorderService>([](AppContext& c) { return std::make_unique<ReorderService>(c.database()); });
    context.provide<ReportCache>([](AppContext&) { return std::make_unique<ReportCache>(); });
    context.provide<ReportExporter>([](AppContext&) { return std::make_unique<ReportExporter>(); });
    context.provide<ReportService>([](AppContext& c) { return std::make_unique<ReportService>(c.database()); });
    // Bills through the application's sale engine, so that the till's line consumers see them.
    context.provide<RestaurantService>([](AppContext& c) {
        return std::make_unique<RestaurantService>(c.database(), SystemClock {}, &c.service<SalesService>());
    });
    context.provide<RetailService>([](AppContext& c) { return std::make_unique<RetailService>(c.database()); });
    context.provide<ReturnService>([](AppContext& c) { return std::make_unique<ReturnService>(c.database()); });
    context.provide<WorkshopService>([](AppContext& c) { return std::make_unique<WorkshopService>(c.database()); });
    context.provide<SalesService>([](AppContext& c) {
        // Passes the address of the list inside the shared TillHooks, the same object that the
        // contributions fill. A TillHooks created here instead would have an empty list, and the
        // modules' consumers would not see the sales.
        return std::make_unique<SalesService>(c.database(), SystemClock {}, &c.service<TillHooks>().lineConsumers());
    });
    context.provide<ScaleService>([](AppContext& c) { return std::make_unique<ScaleService>(c.database()); });
    // The quotes list's status and search, kept for the whole run.
    context.provide<QuoteFilter>([](AppContext&) { return std::make_unique<QuoteFilter>(); });
    context.provide<ServicesService>([](AppContext& c) { return std::make_unique<ServicesService>(c.database()); });
    context.provide<SetupService>([](AppContext& c) {
        // Takes the same collaborators as the SetupService that start-up uses to read whether the
        // computer is configured. Keep the two constructions alike, so that the check and the
        // set-up work on the same terms.
        return std::make_unique<SetupService>(c.database(), c.moduleRegistry(), PasswordHasher(), SystemClock {},
                                              SyncQueueWriter(c.database()));
    });
    context.provide<ShopTransferService>([](AppContext& c) { return std::make_unique<ShopTransferService>(c.database()); });
    context.provide<SupermarketService>([](AppContext& c) { return std::make_unique<SupermarketService>(c.database()); });
    context.provide<StaffService>([](AppContext& c) { return std::make_unique<StaffService>(c.database()); });
    context.provide<SupplierService>([](AppContext& c) { return std::make_unique<SupplierService>(c.database()); });
    // The one synchronisation engine of the run, with clients for the product's account server.
    context.provide<SyncService>([](AppContext& c) { return std::make_unique<SyncService>(c.database()); });
    // Built by the first screen that needs it; its timers start with build().
    context.provide<SyncController>([](AppContext& c) {
        // The two services are looked up once, when the controller is built, while the two
        // callbacks are evaluated at each call. The sign-in state and the number of open conflicts
        // are therefore current, not those of the moment of building.
        return std::make_unique<SyncController>(SyncController::Sources {
            .sync = c.service<SyncService>(),
            .cloud = c.service<CloudService>(),
            .signedIn = [&c] { return c.sessionNotifier().session().has_value(); },
            .openConflicts = [&c] { return SyncLists::openConflictCount(c.database()); },
        });
    });
    context.provide<TagLabelPrinter>([](AppContext& c) {
        // Registered under the TagLabelPrinter type but built as a SettingsLabelPrinter, so
        // callers must ask for TagLabelPrinter. Another way of printing labels can be substituted
        // here without touching them.
        return std::make_unique<SettingsLabelPrinter>(c.service<ReceiptPrinterService>(), c.service<PrintSettingsService>());
    });
    context.provide<UpdateService>([](AppContext&) { return std::make_unique<UpdateService>(); });
    // Built when the shell is first shown after sign-in; it then checks 30 s later and daily.
    context.provide<UpdateController>([](AppContext& c) {
        // The server address is read from the synchronisation configuration at each call, so an
        // address changed during the run is followed. The lambda returns a copy of it, not a
        // reference into the configuration.
        return std::make_unique<UpdateController>(c.service<UpdateService>(),
                                                  [&c] { return c.service<SyncService>().config().serverUrl; });
    });
    context.provide<UserService>([](AppContext& c) { return std::make_unique<UserService>(c.database(), PasswordHasher()); });
    context.provide<WholesaleService>([](AppContext& c) { return std::make_unique<WholesaleService>(c.database()); });

    context.provide<SessionNotifier>([](AppContext& c) {
        // The notifier reaches authentication and establishments only through these callbacks.
        // Each looks its service up when called, so building the notifier does not build
        // AuthService or EstablishmentService.
        return std::make_unique<SessionNotifier>(SessionNotifier::Sources {
            .login = [&c](const QString& identifier, const QString& password) {
                return c.service<AuthService>().login(identifier, password);
            },
            .build = [&c](const QString& userId, const std::optional<QString>& establishmentId) {
                // The establishment may be absent; it is passed on as it is, and buildSession()
                // deals with that case.
                return c.service<AuthService>().buildSession(userId, establishmentId);
            },
            .recordShop = [&c](const QString& deviceId, const QString& establishmentId) {
                c.service<EstablishmentService>().setDeviceEstablishment(deviceId, establishmentId);
            },
        });
    });
    context.provide<EnabledModules>([](AppContext& c) {
        // Looked up once and kept as a reference to the container's object. The lambdas below
        // capture `modules` by reference, which binds them to that object and not to this local
        // name, so they remain valid after the factory returns, for as long as the ModuleService
        // lives.
        const ModuleService& modules = c.service<ModuleService>();
        // Asking for the session notifier here is what ties the enabled modules to the session.
        // Since composeApplication() requests EnabledModules at once, the notifier and
        // ModuleService are needed during composition, before any screen exists.
        return std::make_unique<EnabledModules>(c.sessionNotifier(), EnabledModules::Sources {
            .watch = [&modules](const QString& establishmentId, QObject* parent) {
                return modules.watchEnabled(establishmentId, parent);
            },
            .codes = [&modules](const WatchedQuery& query) { return modules.enabledCodes(query); },
        });
    });
}
