#pragma once

// The kinds of business an establishment can exercise. The first-run set-up offers this list,
// modules name these codes in their recommendations, and the reference-data seeding stores them
// as `activity_types` rows (id = stableId("activity", code)).

#include <QString>

#include <vector>

struct ActivityDefinition {
    // Lower-case snake_case code, unique: "general_trade", "shop", …
    QString code;
    // French name and one-line description, shown through tr.
    QString name;
    QString description;

    bool operator==(const ActivityDefinition&) const = default;
};

// The 14 activities, in the order the set-up offers them, "other" last. Built on first use.
const std::vector<ActivityDefinition>& activityDefinitions();
