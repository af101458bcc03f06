#pragma once

// Route builders for screens that have not landed yet: each route builds a PlaceholderPage that
// carries its screen's name and what the route hands to it, under the label of the menu entry
// that governs the location. The path, and what the screen is
// given, are final; only the page built changes when the screen arrives, e.g.
//   placeholderRoute("/purchases", "PurchasesPage", queryArgument("supplier"))
// becomes a builder returning `new PurchasesPage(context, match.queryParameter("supplier"), parent)`.

#include "core/modules/module_route.h"
#include "core/providers/app_context.h"
#include "core/router/route_guard.h"
#include "shared/widgets/placeholder_page.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What a route reads from its match for its screen, in the screen's parameter order.
using RouteArguments = std::function<std::vector<PlaceholderPage::Argument>(const RouteMatch&)>;

// The path parameter `name` of the pattern; always present.
inline RouteArguments pathArgument(const QString& name)
{
    return [name](const RouteMatch& match) {
        return std::vector<PlaceholderPage::Argument> { { name, match.pathParameter(name) } };
    };
}

// The query parameter `name` as it stands, or `fallback` when the location does not carry it.
inline RouteArguments queryArgument(const QString& name, std::optional<QString> fallback = std::nullopt)
{
    return [name, fallback](const RouteMatch& match) {
        std::optional<QString> value = match.queryParameter(name);
        return std::vector<PlaceholderPage::Argument> { { name, value ? value : fallback } };
    };
}

// A route to `screenName`, given what `arguments` reads (nothing when not given).
inline RouteBuilder placeholderRoute(QString path, QString screenName, RouteArguments arguments = {})
{
    return [path = std::move(path), screenName = std::move(screenName), arguments = std::move(arguments)] {
        return ModuleRoute {
            .path = path,
            .build = [screenName, arguments](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                const std::optional<GoverningEntry> entry = governingEntry(context.moduleRegistry(), match.location);
                return new PlaceholderPage(screenName, arguments ? arguments(match) : std::vector<PlaceholderPage::Argument> {},
                                           entry ? entry->item.label : QString(), parent);
            },
        };
    };
}

// A route to a screen that has landed: `Screen` is built with the run's provider container.
template <typename Screen>
RouteBuilder screenRoute(QString path)
{
    return [path = std::move(path)] {
        return ModuleRoute {
            .path = path,
            .build = [](AppContext& context, const RouteMatch&, QWidget* parent) -> QWidget* {
                return new Screen(context, parent);
            },
        };
    };
}
