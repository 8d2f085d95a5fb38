#pragma once
// QueltSample.FieldKinds: a script component with a serialized field of every
// kind scenes store (numbers of each width, an enumeration, text, arrays, a
// nested value, a nested class and an array of them, engine value types, and
// two [SerializeReference] fields sharing one object). Scene descriptions
// that check the stored forms use it; the data builder links it.
#include <cstdint>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

namespace QueltSample
{
enum class FieldKindsMode : int32_t
{
    Off = 0,
    Slow = 1,
    Fast = 2,
};
struct FieldKindsPair
{
    int32_t count;
    float weight;
};
struct FieldKindsItem : scriptruntime::Object
{
    int32_t id;
    scriptruntime::String* label;
};
struct FieldKinds : QueltEngine::MonoBehaviour
{
    bool flag;
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    char16_t ch;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    scriptruntime::String* text;
    scriptruntime::Array* ints;
    scriptruntime::Array* strings;
    FieldKindsPair pair;
    FieldKindsItem* item;
    scriptruntime::Array* items;
    QueltEngine::Vector3 position;
    QueltEngine::Quaternion rotation;
    QueltEngine::Bounds bounds;
    QueltEngine::Color color;
    QueltEngine::Rect rect;
    FieldKindsMode mode;
    FieldKindsItem* sharedA;
    FieldKindsItem* sharedB;
};
} // namespace QueltSample
