#include "Runtime/Mono/LazyScriptCache.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <xxhash.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Keyed by class and the name itself: two names whose hashes collide must not
// share one answer (a hash-only key would call the wrong method).
struct Key
{
    ScriptingClassPtr klass;
    std::string name;
    bool operator==(const Key& o) const { return klass == o.klass && name == o.name; }
};
struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        const uint32_t h = XXH32(k.name.data(), k.name.size(), 0x8f37154b);
        return std::hash<const void*>()(k.klass) ^ (static_cast<size_t>(h) * 0x9e3779b97f4a7c15ull);
    }
};

std::unordered_map<Key, ScriptingMethodPtr, KeyHash>& Map()
{
    static std::unordered_map<Key, ScriptingMethodPtr, KeyHash> map;
    return map;
}

void ClearOnShutdown()
{
    LazyScriptCache::Clear();
}

struct Registration
{
    Registration()
    {
        GetGlobalCallbacks().afterCleanup.Register(&ClearOnShutdown);
        GetGlobalCallbacks().afterScriptsReloaded.Register(&ClearOnShutdown);
    }
} s_Registration;
} // namespace

namespace LazyScriptCache
{
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* methodName)
{
    if (klass == nullptr || methodName == nullptr)
        return nullptr;
    Key key{klass, methodName};
    auto it = Map().find(key);
    if (it != Map().end())
        return it->second;
    ScriptingMethodPtr method = Scripting::FindMethodInHierarchy(klass, methodName, kScriptingMethodInstanceOnly);
    Map().emplace(std::move(key), method);
    return method;
}

void Clear()
{
    Map().clear();
}

size_t GetEntryCount()
{
    return Map().size();
}
} // namespace LazyScriptCache
