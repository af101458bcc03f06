#pragma once

// A card that an area places on the settings screen. The settings screen names no area: it
// receives every card of the module registry (the modules' own and those of the areas without a
// module, see AreaContribution), keeps those the session may see and lays them out by `order`.
//
// Orders are spaced by ten so that a new card finds its place between two others without moving
// them; the settings area's own cards stand at 10 (the company), 20 (the language), 60 (the
// logo), 140 (this establishment and this computer) and 150 (the version). Two cards of one
// order keep the catalogue's order.

#include <QString>

#include <functional>
#include <vector>

class AppContext;
class QWidget;

// Builds the card as a child of the settings screen, on the user-interface thread, each time the
// screen lays its cards out (at its opening and for a new session). Never returns null. It may
// throw when there is no session; the screen then shows the reason in place of every card.
using SettingsCardFactory = std::function<QWidget*(AppContext& context, QWidget* screen)>;

struct SettingsCard {
    // Place on the screen, ascending.
    int order = 0;
    // "<module>.<action>" the session needs to see the card; empty: every user who may open the
    // screen (the card then decides alone which of its controls the session may use).
    QString permission;
    // The module that must be enabled for the card to show; empty: whatever modules are enabled.
    QString module;
    SettingsCardFactory build;
};

using SettingsCardList = std::vector<SettingsCard>;

// A card of `order`, seen by every user and under any modules, that is a `Card` built over the
// container as a child of the screen (the card's header must be included where this is used).
template <typename Card>
SettingsCard settingsCardOf(int order)
{
    return { .order = order, .build = [](AppContext& context, QWidget* screen) -> QWidget* {
                 return new Card(context, screen);
             } };
}
