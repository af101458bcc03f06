/*
 * Gives sidebar sections their translated headings and decides, by comparing paths, which menu
 * entry governs a location.
 */
#include "core/modules/navigation_item.h"

#include "core/i18n/translation.h"

QString sectionHeading(NavigationSection section)
{
    switch (section) {
    case NavigationSection::main:
        return tr(QStringLiteral("Gestion"));
    case NavigationSection::business:
        return tr(QStringLiteral("Modules métiers"));
    case NavigationSection::administration:
        return tr(QStringLiteral("Administration"));
    }
    return {};
}

bool NavigationItem::covers(const QString& location) const
{
    if (path == QLatin1String("/"))
        return location == QLatin1String("/");
    // The character after the prefix must be a slash: for "/hotel", index 6 is "/" in "/hotel/42",
    // accepted, but "s" in "/hotels", refused. The size test comes before at(), which needs a
    // valid index.
    return location == path || (location.startsWith(path) && location.size() > path.size() && location.at(path.size()) == u'/');
}
