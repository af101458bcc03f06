#pragma once

// One menu entry of a module and the sidebar sections it stands in.
//
// Icons throughout the module descriptors are resource-free identifiers: the Material Symbols
// name of what the icon depicts ("point_of_sale", "warehouse", …). Nothing here loads an image;
// the theme maps the name to a drawn icon, so a descriptor stays plain data that any test can
// build without a resource file.

#include <QString>

#include <array>

using IconName = QString;

// Sidebar sections, declared in the order the sidebar shows them.
enum class NavigationSection { main, business, administration };

inline constexpr std::array<NavigationSection, 3> navigationSections {
    NavigationSection::main, NavigationSection::business, NavigationSection::administration
};

// The section's heading, translated: "Gestion", "Modules métiers" or "Administration". The
// sidebar shows it in upper case.
QString sectionHeading(NavigationSection section);

struct NavigationItem {
    // French label, shown through tr.
    QString label;
    IconName icon;
    // The location the entry opens; begins with "/". See covers().
    QString path;
    // "<module>.<action>": the right a session needs to see the entry and to open what it covers.
    QString permission;
    // Sort key in the sidebar, ascending; unique within a section across the catalogue.
    int order = 0;
    NavigationSection section = NavigationSection::main;

    // Whether the entry governs `location` (a path without query): the entry "/" covers "/"
    // only; any other entry covers its own path and every location below it ("<path>/…"), so
    // "/hotel" covers "/hotel/reservation/42" but "/hotel/reservations" does not.
    bool covers(const QString& location) const;

    bool operator==(const NavigationItem&) const = default;
};
