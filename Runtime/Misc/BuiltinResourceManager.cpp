#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
struct Row
{
    int64_t localID;
    const char* name;
    const char* className;
    bool visible;
};

const Row kTable[] = {
    { 17, "Internal-ErrorShader.shader", "Shader", false },
    { 68, "Internal-Clear.shader", "Shader", false },
    { 69, "Internal-Colored.shader", "Shader", false },
    { 300, "Internal-Skinning.compute", "ComputeShader", false },
    { 301, "Internal-BlendShape.compute", "ComputeShader", false },
    { 10001, "Soft.psd", "Texture2D", false },
    { 10100, "Arial.ttf", "Material", false },
    { 10101, "Font.shader", "Shader", true },
    { 10102, "Arial.ttf", "Font", true },
    { 10103, "Arial.ttf", "Texture2D", false },
    { 10202, "Cube.fbx", "Mesh", true },
    { 10206, "New-Cylinder.fbx", "Mesh", true },
    { 10207, "New-Sphere.fbx", "Mesh", true },
    { 10208, "New-Capsule.fbx", "Mesh", true },
    { 10209, "New-Plane.fbx", "Mesh", true },
    { 10210, "Quad.fbx", "Mesh", true },
    { 10211, "icosphere.fbx", "Mesh", false },
    { 10212, "icosahedron.fbx", "Mesh", false },
    { 10213, "pyramid.fbx", "Mesh", false },
    { 10200, "Sphere.fbx", "Mesh", false },
    { 10203, "Cylinder.fbx", "Mesh", false },
    { 10204, "Plane.fbx", "Mesh", false },
    { 10205, "Capsule.fbx", "Mesh", false },
    { 10401, "EscToExit_back.png", "Texture2D", false },
    { 10402, "EscToExit_text.png", "Texture2D", false },
    { 10411, "WarningSign.psd", "Texture2D", false },
    { 10403, "QueltSplash-cube.png", "Texture2D", false },
    { 10404, "QueltSplash-cube.png", "Sprite", false },
    { 11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour", false },
    { 11001, "GameSkin/box.png", "Texture2D", false },
    { 11002, "GameSkin/button active.png", "Texture2D", false },
    { 11003, "GameSkin/button hover.png", "Texture2D", false },
    { 11004, "GameSkin/button on hover.png", "Texture2D", false },
    { 11005, "GameSkin/button on.png", "Texture2D", false },
    { 11006, "GameSkin/button.png", "Texture2D", false },
    { 11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D", false },
    { 11008, "GameSkin/horizontal scrollbar.png", "Texture2D", false },
    { 11009, "GameSkin/horizontalslider.png", "Texture2D", false },
    { 11010, "GameSkin/slider thumb active.png", "Texture2D", false },
    { 11011, "GameSkin/slider thumb.png", "Texture2D", false },
    { 11012, "GameSkin/slidert humb hover.png", "Texture2D", false },
    { 11013, "GameSkin/toggle active.png", "Texture2D", false },
    { 11014, "GameSkin/toggle hover.png", "Texture2D", false },
    { 11015, "GameSkin/toggle on hover.png", "Texture2D", false },
    { 11016, "GameSkin/toggle on.png", "Texture2D", false },
    { 11017, "GameSkin/toggle on active.png", "Texture2D", false },
    { 11018, "GameSkin/toggle.png", "Texture2D", false },
    { 11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D", false },
    { 11020, "GameSkin/vertical scrollbar.png", "Texture2D", false },
    { 11021, "GameSkin/verticalslider.png", "Texture2D", false },
    { 11022, "GameSkin/window on.png", "Texture2D", false },
    { 11023, "GameSkin/window.png", "Texture2D", false },
    { 11024, "GameSkin/textfield.png", "Texture2D", false },
    { 11025, "GameSkin/textfield on.png", "Texture2D", false },
    { 11026, "GameSkin/textfield hover.png", "Texture2D", false },
    { 15000, "VR/QueltSplash-HolographicTrackingLoss.png", "Texture2D", false },
    { 11993, "TemplateAsset", "MonoScript", false },
    { 11995, "VisualTreeAsset", "MonoScript", false },
    { 11998, "StyleSheet", "MonoScript", false },
    { 12001, "GUISkin", "MonoScript", false },
    { 13312, "Tile", "MonoScript", false },
    { 13313, "TileBase", "MonoScript", false },
    { 19000, "TextSettings", "MonoScript", false },
    { 19001, "FontAsset", "MonoScript", false },
    { 19002, "TextSpriteAsset", "MonoScript", false },
    { 19003, "TextGradientPreset", "MonoScript", false },
    { 19004, "TextStyleSheet", "MonoScript", false },
};

BuiltinResourceManager* s_Manager = nullptr;
bool s_BuiltinResourcesInitialized = false;

void CreateStep(void*) { CreateBuiltinResourceManager(); }
void DestroyStep(void*) { DestroyBuiltinResourceManager(); }
RuntimeInitializeAndCleanupHandle s_Registration(&CreateStep, &DestroyStep, 0);

// By name (byte-wise), then by the class's persistent id; no class sorts first.
int ClassKey(const Type* type)
{
    return type ? type->GetPersistentTypeID() : -1;
}

bool Less(const char* nameA, const Type* typeA, const char* nameB, const Type* typeB)
{
    const int c = std::strcmp(nameA, nameB);
    if (c != 0)
        return c < 0;
    return ClassKey(typeA) < ClassKey(typeB);
}
} // namespace

BuiltinResourceManager::BuiltinResourceManager() : m_ResourcePath(kMemResource)
{
}

void BuiltinResourceManager::InitializeResources()
{
    m_ResourcePath = "Library/quelt default resources";
    m_Initialized = true;
    m_Entries.clear();
    PersistentManager* pm = GetPersistentManager();
    TypeManager* types = TypeManager::GetPtr();
    for (const Row& row : kTable)
    {
        Entry e;
        e.name = row.name;
        e.className = row.className;
        e.type = types ? types->FindTypeByName(row.className) : nullptr;
        e.instanceID = pm ? pm->GetInstanceIDForFileAndLocalID(m_ResourcePath, row.localID) : 0;
        e.visibleToScripts = row.visible;
        m_Entries.push_back(e);
    }
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return Less(a.name, a.type, b.name, b.type); });
}

const BuiltinResourceManager::Entry* BuiltinResourceManager::Find(const Type* type, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0, [&](const Entry& e, int) {
        return Less(e.name, e.type, name, type);
    });
    // A class-less key never matches: a missing class is not a wildcard.
    if (it == m_Entries.end() || type == nullptr || std::strcmp(it->name, name) != 0 || it->type != type)
        return nullptr;
    return &*it;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(const Type* type, const char* name) const
{
    const Entry* e = Find(type, name);
    return e ? e->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const Type* type, const char* name)
{
    if (!m_Initialized && (name == nullptr ||
                           (std::strcmp(name, "Soft.psd") != 0 && std::strcmp(name, "Default-Material.mat") != 0)))
        return nullptr;
    const int32_t id = GetResourceInstanceID(type, name);
    Object* object = nullptr;
    if (id != 0)
    {
        object = Object::IDToPointer(id);
        if (object == nullptr)
            object = Object::LoadObjectForReference(id, false);
    }
    if (object != nullptr && object->GetType()->IsDerivedFrom(type))
        return object;
    DebugStringToFile(core::string("The resource ") + (name ? name : "") + " could not be loaded from the resource file!",
                      "./Runtime/Misc/ResourceManager.cpp", __LINE__, kError);
    return nullptr;
}

void BuiltinResourceManager::UnloadResource(const Type* type, const char* name)
{
    const int32_t id = GetResourceInstanceID(type, name);
    if (id != 0 && Object::IDToPointer(id) != nullptr)
        Object::DestroyByInstanceID(id, false);
}

void BuiltinResourceManager::UnloadAllResources()
{
    for (const Entry& e : m_Entries)
        if (e.instanceID != 0 && Object::IDToPointer(e.instanceID) != nullptr)
            Object::DestroyByInstanceID(e.instanceID, false);
    m_Entries.clear();
    m_Initialized = false;
}

BuiltinResourceManager* GetBuiltinResourceManager()
{
    return s_Manager;
}

void InitializeBuiltinResources()
{
    if (s_Manager)
    {
        s_Manager->InitializeResources();
        s_BuiltinResourcesInitialized = true;
    }
}

bool AreBuiltinResourcesInitialized()
{
    return s_BuiltinResourcesInitialized;
}

Object* GetBuiltinResource(const Type* type, const char* name)
{
    return s_Manager ? s_Manager->GetResource(type, name) : nullptr;
}

void UnloadAllBuiltinResources()
{
    if (s_Manager)
        s_Manager->UnloadAllResources();
    s_BuiltinResourcesInitialized = false;
}

void CreateBuiltinResourceManager()
{
    if (s_Manager)
        return;
    void* memory = MallocWithLabel(sizeof(BuiltinResourceManager), alignof(BuiltinResourceManager), kMemResource,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    s_Manager = new (memory) BuiltinResourceManager();
}

void DestroyBuiltinResourceManager()
{
    if (!s_Manager)
        return;
    s_Manager->~BuiltinResourceManager();
    FreeWithLabel(s_Manager, kMemResource);
    s_Manager = nullptr;
}
