#include "Runtime/SceneManager/SceneNameQuery.h"

#include <cstring>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

SceneNameQuery::SceneNameQuery(core::string_ref searched)
    : name(GetLastPathNameComponent(searched)), text(searched, kMemString)
{
}

bool SceneNameMatches(const SceneNameQuery& query, const core::string& sceneName)
{
    const char* scene = sceneName.c_str();
    const char* slash = std::strrchr(scene, '/');
    const char* part = slash ? slash + 1 : scene;
    const size_t partLength = sceneName.size() - size_t(part - scene);

    if (query.name.size() != query.text.size() ||
        std::memcmp(query.name.c_str(), query.text.c_str(), query.name.size()) != 0)
        return false;
    return partLength == query.name.size() && StrICmp(part, query.name.c_str()) == 0;
}
