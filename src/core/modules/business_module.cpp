/*
 * Derives what the registry asks of a module from the plain lists its accessors return: routes
 * from the builders, permission codes from the actions, and a menu entry when none is declared.
 * Nothing is cached, so each call computes its result afresh.
 */
#include "core/modules/business_module.h"

#include "core/modules/permission_actions.h"

QString moduleTypeName(ModuleType type)
{
    switch (type) {
    case ModuleType::core:
        return QStringLiteral("core");
    case ModuleType::business:
        return QStringLiteral("business");
    case ModuleType::advanced:
        return QStringLiteral("advanced");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new type is not handled.
    return {};
}

std::vector<ModuleRoute> BusinessModule::routes() const
{
    std::vector<ModuleRoute> result;
    result.reserve(routeBuilders().size());
    for (const RouteBuilder& builder : routeBuilders())
        result.push_back(builder());
    return result;
}

std::vector<NavigationItem> BusinessModule::effectiveNavigation() const
{
    if (!navigation().empty())
        return navigation();
    // A business module "hotel" with no entry gets path "/m/hotel", permission "hotel.view" and
    // the business section; core and advanced modules both fall under main.
    return { NavigationItem {
        .label = name(),
        .icon = icon(),
        .path = previewPath(),
        .permission = permissionCode(id(), QStringLiteral("view")),
        .order = 100,
        .section = type() == ModuleType::business ? NavigationSection::business : NavigationSection::main,
    } };
}

QString BusinessModule::previewPath() const
{
    return QStringLiteral("/m/") + id();
}

QStringList BusinessModule::permissionCodes() const
{
    QStringList codes;
    codes.reserve(actions().size());
    for (const QString& action : actions())
        codes.append(permissionCode(id(), action));
    return codes;
}
