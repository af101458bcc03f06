#pragma once

// A module of the application: one slice of the product (sales, hotel, settings…) that an
// establishment switches on or off. The registry, the router, the sidebar, the first-run set-up,
// the role set-up and the reference-data seeding all learn about modules through this interface
// only; nothing else in the system names a module.
//
// Invariants of every module
//   (1) id() is one lower-case English word, unique in the registry; it is the `code` of the
//       module's `modules` row and the first half of its permission codes.
//   (2) name(), description() and navigation labels are French texts, shown through tr.
//   (3) Every dependency names a module of the same registry (the registry checks it).
//   (4) A module never changes once built; routes() alone makes new objects at each call.
//
// DeclarativeModule is the one implementation; the interface exists so that the registry and
// its tests can hold any module the same way.

#include "core/modules/module_route.h"
#include "core/modules/navigation_item.h"
#include "core/modules/settings_card.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class AppContext;

enum class ModuleType {
    core,      // part of the common base
    business,  // an optional trade module
    advanced,  // declared for later modules; never recommended, none exists yet
};

// "core", "business" or "advanced": the `module_type` text of the `modules` row.
QString moduleTypeName(ModuleType type);

// What a module adds to registries that other areas declare and the container holds (the till's
// hooks, the purchase screens' hooks): called once per application by the composition root,
// right after the container is built, module after module in catalogue order. It only registers;
// slow work waits for first use.
using ModuleContribution = std::function<void(AppContext& context)>;

class BusinessModule
{
public:
    virtual ~BusinessModule() = default;
    BusinessModule(const BusinessModule&) = delete;
    BusinessModule& operator=(const BusinessModule&) = delete;

    virtual const QString& id() const = 0;
    virtual const QString& name() const = 0;
    virtual const QString& description() const = 0;
    virtual ModuleType type() const = 0;
    virtual const IconName& icon() const = 0;
    // A mandatory module is always enabled and can never be switched off.
    virtual bool mandatory() const = 0;
    // Module codes that must be enabled whenever this one is, in declared order.
    virtual const QStringList& dependencies() const = 0;
    // Activity codes (activityDefinitions) the module is recommended for, in declared order;
    // empty means every activity.
    virtual const QStringList& activities() const = 0;
    // Action words (allPermissionActions), in declared order.
    virtual const QStringList& actions() const = 0;
    virtual const std::vector<NavigationItem>& navigation() const = 0;
    virtual const std::vector<RouteBuilder>& routeBuilders() const = 0;
    // The cards the module places on the settings screen (see SettingsCard), in declared order.
    virtual const SettingsCardList& settingsCards() const = 0;
    virtual const std::vector<ModuleContribution>& contributions() const = 0;

    // A new route from each route builder, called in order.
    std::vector<ModuleRoute> routes() const;
    // navigation() when it holds an entry; otherwise one fallback entry: the module's name and
    // icon, previewPath(), "<id>.view", order 100, section business for a business module and
    // main for any other.
    std::vector<NavigationItem> effectiveNavigation() const;
    // "/m/<id>". No route answers it; only a fallback entry leads there.
    QString previewPath() const;
    // "<id>.<action>" for each action, in order.
    QStringList permissionCodes() const;

protected:
    BusinessModule() = default;
};
