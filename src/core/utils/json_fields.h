#pragma once

// Reading fields of saved JSON settings. A field counts only when it holds a value of the expected
// type: a missing key, a null or a value of another type reads as absent, so that the caller keeps
// its default. A value that is not an object has no fields.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

std::optional<QString> jsonText(const nlohmann::ordered_json& json, const char* key);
std::optional<bool> jsonFlag(const nlohmann::ordered_json& json, const char* key);
// An integer that fits an int; absent beyond that range.
std::optional<int> jsonInt(const nlohmann::ordered_json& json, const char* key);
