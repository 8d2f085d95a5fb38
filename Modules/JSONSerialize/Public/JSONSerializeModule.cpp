// The JSON module's place in the engine: at start-up it asks to build its two
// traits records after every load of the scripts (they name script classes,
// which a reload replaces) and adds its two kinds to every new serialization
// cache entry; at shutdown it withdraws both.
#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"

ScriptingClassPtr FindJSONScriptValueClass(const JSONScriptValueType& type, const JSONCompositeShape*& shape)
{
    shape = FindJSONCompositeShape(type.shapeName);
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.CoreModule.dll", type.nameSpace, type.className);
    if (klass == nullptr || shape == nullptr || !ScriptingClassIsValueType(klass) ||
        size_t(ScriptingClassArrayElementSize(klass)) != shape->Size())
        return nullptr;
    return klass;
}

namespace JSONSerializeModule
{
namespace
{
bool s_Started = false;

struct RegisterWithModuleRegistry
{
    RegisterWithModuleRegistry() { SetEngineModuleSetup("JSONSerialize", &Start, &Stop); }
} s_Register;

// The traits name script classes: they go with the serialization cache when
// the scripts are unloaded, and the next build makes them anew.
void ForgetTraits()
{
    SetTransferTraits(kScriptTransferJSONRead, nullptr);
    SetTransferTraits(kScriptTransferJSONWrite, nullptr);
}

void ListenForCacheClears()
{
    static const bool listening = [] {
        SerializationCache::RegisterClearListener(&ForgetTraits);
        return true;
    }();
    (void)listening;
}
} // namespace

void Start()
{
    if (s_Started)
        return;
    s_Started = true;
    ListenForCacheClears();
    GetGlobalCallbacks().afterScriptsReloaded.Register(&BuildTraits);
    SerializationCache::RegisterCacheEntryBuilder(&BuildCacheEntry);
}

void Stop()
{
    if (!s_Started)
        return;
    s_Started = false;
    GetGlobalCallbacks().afterScriptsReloaded.Unregister(&BuildTraits);
    SerializationCache::UnregisterCacheEntryBuilder(&BuildCacheEntry);
}

bool IsStarted()
{
    return s_Started;
}

void BuildTraits()
{
    ListenForCacheClears();
    SetTransferTraits(kScriptTransferJSONRead, BuildJSONReadTraits());
    SetTransferTraits(kScriptTransferJSONWrite, BuildJSONWriteTraits());
}

void EnsureTraits()
{
    if (GetTransferTraits(TransferKindKey{kScriptTransferJSONRead, 0}) == nullptr ||
        GetTransferTraits(TransferKindKey{kScriptTransferJSONWrite, 0}) == nullptr)
        BuildTraits();
}

void BuildCacheEntry(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool& depthWarningReported)
{
    for (const int8_t kind : {int8_t(kScriptTransferJSONRead), int8_t(kScriptTransferJSONWrite)})
    {
        const TransferKindKey key{kind, 0};
        const TransferFunctionScriptingTraits* traits = GetTransferTraits(key);
        if (traits == nullptr || entry.filled >= SerializationCache::CacheEntry::kSlots)
            continue;
        SerializationCache::CacheEntry::Slot& slot = entry.slots[entry.filled++];
        slot.key = key;
        slot.list.depthWarningReported = depthWarningReported;
        CommandBuildContext context;
        context.klass = context.startClass = klass;
        context.key = key;
        context.traits = traits;
        BuildCommandsForClass(context, slot.list, false, nullptr);
        depthWarningReported = slot.list.depthWarningReported;
    }
}
} // namespace JSONSerializeModule
