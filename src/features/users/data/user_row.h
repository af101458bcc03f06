#pragma once

// One line of the users list: the account and its role in the listed establishment.

#include "core/database/generated/security_tables.h"

#include <optional>

struct UserRow {
    User user;
    // The role named by the user's link to the listed establishment; none when that role row
    // does not exist.
    std::optional<Role> role;

    bool operator==(const UserRow&) const = default;
};
