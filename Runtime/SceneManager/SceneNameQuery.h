#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// One search for a loaded scene by name: the searched text and its last path
// component.
struct SceneNameQuery
{
    core::string name;  // the last path component of text
    core::string text;  // the searched text as given

    explicit SceneNameQuery(core::string_ref searched);
};

// Whether a loaded scene (by its name) matches the query: for a searched text
// without "/", equal length and equal ignoring ASCII case. A searched text
// holding "/" is a path; it is answered by the lookup by scene path, never by
// name, so it matches no name here.
bool SceneNameMatches(const SceneNameQuery& query, const core::string& sceneName);

