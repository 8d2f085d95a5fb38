#include "Runtime/BaseClasses/CommonString.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/HashSet.h"

const char kCommonStringBlob[kCommonStringBlobSize] =
    "AABB\0" "AnimationClip\0" "AnimationCurve\0" "AnimationState\0" "Array\0" "Base\0"
    "BitField\0" "bitset\0" "bool\0" "char\0" "ColorRGBA\0" "Component\0"
    "data\0" "deque\0" "double\0" "dynamic_array\0" "FastPropertyName\0" "first\0"
    "float\0" "Font\0" "GameObject\0" "Generic Mono\0" "GradientNEW\0" "GUID\0"
    "GUIStyle\0" "int\0" "list\0" "long long\0" "map\0" "Matrix4x4f\0"
    "MdFour\0" "MonoBehaviour\0" "MonoScript\0" "m_ByteSize\0" "m_Curve\0" "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0" "m_Enabled\0" "m_ExtensionPtr\0" "m_GameObject\0" "m_Index\0" "m_IsArray\0"
    "m_IsStatic\0" "m_MetaFlag\0" "m_Name\0" "m_ObjectHideFlags\0" "m_PrefabInternal\0" "m_PrefabParentObject\0"
    "m_Script\0" "m_StaticEditorFlags\0" "m_Type\0" "m_Version\0" "Object\0" "pair\0"
    "PPtr<Component>\0" "PPtr<GameObject>\0" "PPtr<Material>\0" "PPtr<MonoBehaviour>\0" "PPtr<MonoScript>\0" "PPtr<Object>\0"
    "PPtr<Prefab>\0" "PPtr<Sprite>\0" "PPtr<TextAsset>\0" "PPtr<Texture>\0" "PPtr<Texture2D>\0" "PPtr<Transform>\0"
    "Prefab\0" "Quaternionf\0" "Rectf\0" "RectInt\0" "RectOffset\0" "second\0"
    "set\0" "short\0" "size\0" "SInt16\0" "SInt32\0" "SInt64\0"
    "SInt8\0" "staticvector\0" "string\0" "TextAsset\0" "TextMesh\0" "Texture\0"
    "Texture2D\0" "Transform\0" "TypelessData\0" "UInt16\0" "UInt32\0" "UInt64\0"
    "UInt8\0" "unsigned int\0" "unsigned long long\0" "unsigned short\0" "vector\0" "Vector2f\0"
    "Vector3f\0" "Vector4f\0" "m_ScriptingClassIdentifier\0" "Gradient\0" "Type*\0" "int2_storage\0"
    "int3_storage\0" "BoundsInt\0" "m_CorrespondingSourceObject\0" "m_PrefabInstance\0" "m_PrefabAsset\0";

namespace
{
CommonStringTable* s_CommonStringTable = nullptr;

// FNV-1a over a zero-terminated text (the empty text hashes to the basis).
uint32_t HashText(const char* s)
{
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}
} // namespace

CommonStringTable::CommonStringTable(MemLabelIdentifier label) : m_Label(label)
{
    const char* p = kCommonStringBlob;
    const char* end = kCommonStringBlob + kCommonStringBlobSize;
    while (p < end)
    {
        const uint32_t h = HashText(p);
        m_Buckets[h % kBucketCount].push_back(Entry{h, p});
        p += std::strlen(p) + 1;
    }
    for (auto& b : m_Buckets)
        b.shrink_to_fit();
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonString(text))
        return text;
    const uint32_t h = HashText(text);
    for (const Entry& e : m_Buckets[h % kBucketCount])
        if (e.hash == h && std::strcmp(e.text, text) == 0)
            return e.text;
    return nullptr;
}

size_t CommonStringTable::GetEntryCount() const
{
    size_t n = 0;
    for (const auto& b : m_Buckets)
        n += b.size();
    return n;
}

CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}

void CreateCommonStringTable()
{
    if (s_CommonStringTable == nullptr)
        s_CommonStringTable = QUELT_NEW(CommonStringTable, kMemString)(kMemString);
}

void DestroyCommonStringTable()
{
    QUELT_DELETE(s_CommonStringTable, kMemString);
    s_CommonStringTable = nullptr;
}

static RuntimeInitializeAndCleanupHandle s_CommonStringTableStep([](void*) { CreateCommonStringTable(); },
                                                                 [](void*) { DestroyCommonStringTable(); }, -1);
