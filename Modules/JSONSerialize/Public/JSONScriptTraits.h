#pragma once
// The JSON kinds of the script-field serializer: kind 9 reads fields by name
// from a JSON document, kind 8 writes them into one. The JSON module builds
// both kinds' traits after every load of the scripts and adds both kinds'
// command lists to every class's serialization cache entry.
#include <vector>

#include "Runtime/Mono/Serialization/SerializationCommands.h"

struct JSONCompositeShape;
class JSONWrite;

// An engine value type of the script side and the stored JSON form it shares
// with the engine's own value.
struct JSONScriptValueType
{
    const char* nameSpace;
    const char* className;
    const char* shapeName;
};
inline constexpr JSONScriptValueType kJSONScriptValueTypes[] = {
    {"QueltEngine", "Vector3", "Vector3f"},
    {"QueltEngine", "Vector3Int", "int3_storage"},
    {"QueltEngine", "Vector2", "Vector2f"},
    {"QueltEngine", "Vector2Int", "int2_storage"},
    {"QueltEngine", "Quaternion", "Quaternionf"},
    {"QueltEngine", "Color", "ColorRGBA"},
    {"QueltEngine", "Bounds", "AABB"},
    {"QueltEngine", "BoundsInt", "BoundsInt"},
    {"QueltEngine", "Vector4", "Vector4f"},
    {"QueltEngine", "Rect", "Rectf"},
    {"QueltEngine", "RectInt", "RectInt"},
    {"QueltEngine", "Matrix4x4", "Matrix4x4f"},
    {"QueltEngine", "Color32", "Color32"},
    {"QueltEngine", "LayerMask", "BitField"},
    {"QueltEngine", "PropertyName", "PropertyName"},
    {"QueltEngine.Rendering", "SphericalHarmonicsL2", "SphericalHarmonicsL2"},
};
inline constexpr int kJSONScriptValueTypeCount = int(sizeof(kJSONScriptValueTypes) / sizeof(kJSONScriptValueTypes[0]));
// The script class of a value type when the script side declares it with a
// layout that matches the stored form, else null.
ScriptingClassPtr FindJSONScriptValueClass(const JSONScriptValueType& type, const JSONCompositeShape*& shape);

// Adds an entry for every value type the script side declares, with the
// handlers `Handlers::Single<S>` and `Handlers::Array<S>` of its index S.
template<class Handlers, int S = 0>
void AddJSONScriptValueTypes(std::vector<BuiltinTypeTraits>& entries)
{
    if constexpr (S < kJSONScriptValueTypeCount)
    {
        const JSONCompositeShape* shape = nullptr;
        BuiltinTypeTraits e;
        e.klass = FindJSONScriptValueClass(kJSONScriptValueTypes[S], shape);
        e.single = Handlers::template Single<S>;
        e.array = Handlers::template Array<S>;
        if (e.klass != nullptr)
            entries.push_back(e);
        AddJSONScriptValueTypes<Handlers, S + 1>(entries);
    }
}

// A new object of `klass` with its parameterless constructor run; an exception
// from the constructor is reported and the object is still used.
ScriptingObjectPtr NewJSONScriptObject(ScriptingClassPtr klass);
// The target of a class-typed field: the object it holds, or for null a new
// one (NewJSONScriptObject), stored into the field when `store` is set.
CommandExecutionContext JSONFieldObject(const TransferFieldInfo& info, const CommandExecutionContext& holder, bool store);

TransferFunctionScriptingTraits* BuildJSONReadTraits();
TransferFunctionScriptingTraits* BuildJSONWriteTraits();

// Writes the serialized fields of `object` (of `klass`) as members of the
// writer's current object, through the class's kind-8 command list.
void TransferScriptObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass);

namespace JSONSerializeModule
{
// Start: registers the traits builder on the list the script manager runs
// after each load of the scripts, and the cache-entry builder. Runs once
// until Stop undoes both.
void Start();
void Stop();
bool IsStarted();
// Builds the kind-9 and kind-8 traits (the script classes are loaded).
void BuildTraits();
// Emits the kind-9 and then the kind-8 command list of a new cache entry.
void BuildCacheEntry(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool& depthWarningReported);
// Builds the traits when a host ran no script load through the script
// manager (tools and tests that drive the runtime alone).
void EnsureTraits();
} // namespace JSONSerializeModule
