// QueltEngine.Caching::ClearCache: every open cache in order; the first that
// cannot be cleared makes the answer false and leaves the later ones. When
// all are cleared the manager lets go of its open caches.
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace ScriptBindings::QueltEngine::Caching
{
bool ClearCache()
{
    CachingManager& manager = GetCachingManager();
    if (!manager.ClearCache())
        return false;
    manager.RemoveAllCaches();
    return true;
}
} // namespace ScriptBindings::QueltEngine::Caching

QUELT_INTERNAL_CALL("QueltEngine.Caching::ClearCache", &ScriptBindings::QueltEngine::Caching::ClearCache);
