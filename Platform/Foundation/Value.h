#pragma once
// The stand-in's object value: what the platform keeps in dictionaries,
// arrays, user defaults and property lists (texts, numbers, booleans, data,
// arrays, dictionaries, null). One JSON-shaped type serves all of them, so
// answers read from the network and stored preferences are the same kind of
// value.
#include <nlohmann/json.hpp>

namespace platform {

using Value = nlohmann::json;

} // namespace platform
