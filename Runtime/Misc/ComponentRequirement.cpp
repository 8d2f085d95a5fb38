#include "Runtime/Misc/ComponentRequirement.h"

#include <map>
#include <new>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Modules/ModuleManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
struct RequirementTables
{
    std::map<const Type*, ComponentTypeList> requirements;
    std::map<const Type*, ComponentTypeList> conflicts;
    ComponentTypeList multipleAllowed;
};

RequirementTables* g_Tables = nullptr;
const ComponentTypeList g_Empty;

// The core module's pairs: (requiring type, required type).
const ComponentRequirementPair kCoreRequirements[] = {
    {"FlareLayer", "Camera"},         {"GUILayer", "Camera"},
    {"Camera", "Transform"},          {"Light", "Transform"},
    {"Renderer", "Transform"},        {"MeshRenderer", "Transform"},
    {"SkinnedMeshRenderer", "Transform"}, {"SpriteRenderer", "Transform"},
    {"LineRenderer", "Transform"},    {"TrailRenderer", "Transform"},
    {"MeshFilter", "Transform"},      {"Halo", "Transform"},
    {"LensFlare", "Transform"},       {"Projector", "Transform"},
    {"Skybox", "Transform"},          {"LODGroup", "Transform"},
    {"OcclusionArea", "Transform"},   {"ReflectionProbe", "Transform"},
};

const ComponentRequirementPair kConflicts[] = {
    {"MeshFilter", "TextMesh"},       {"TextMesh", "MeshFilter"},
    {"MeshFilter", "SpriteRenderer"}, {"SpriteRenderer", "MeshFilter"},
    {"MeshRenderer", "SpriteRenderer"}, {"SpriteRenderer", "MeshRenderer"},
    {"Rigidbody", "Rigidbody2D"},     {"Rigidbody", "Collider2D"},
    {"Collider", "Rigidbody2D"},      {"Collider", "Collider2D"},
    {"Rigidbody2D", "Rigidbody"},     {"Rigidbody2D", "Collider"},
    {"Collider2D", "Rigidbody"},      {"Collider2D", "Collider"},
    // Types without a class in this program; they never match.
    {"Canvas", "RectTransform2D"},    {"Terrain", "TerrainCollider2D"},
};

const char* const kMultipleAllowed[] = {
    "AudioSource", "MonoBehaviour", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
    "BoxCollider2D",
    // Types without a class in this program; they never match.
    "CircleCollider2D", "PolygonCollider2D", "EdgeCollider2D", "CapsuleCollider2D", "CompositeCollider2D",
    "WheelCollider", "HingeJoint", "FixedJoint", "SpringJoint", "CharacterJoint", "ConfigurableJoint",
    "DistanceJoint2D", "HingeJoint2D", "SpringJoint2D", "SliderJoint2D", "WheelJoint2D", "FixedJoint2D",
    "AudioReverbZone", "ParticleSystemForceField",
};

// The tables are built on the first query and freed at engine shutdown.
void FreeTablesAtShutdown(void*)
{
    ClearComponentRequirementTables();
}
RuntimeInitializeAndCleanupHandle g_TablesCleanup(nullptr, &FreeTablesAtShutdown);

const Type* FindRegistered(const char* name)
{
    TypeManager* tm = TypeManager::GetPtr();
    if (tm == nullptr || name == nullptr)
        return nullptr;
    const Type* t = tm->FindTypeByName(name);
    if (t == nullptr || t->runtimeTypeIndex == kUndefinedRuntimeTypeIndex || t->runtimeTypeIndex >= GetRuntimeTypes().count)
        return nullptr;
    return t;
}

// Appends `value` to the list of `key` and of every type derived from it.
void AppendForDerived(std::map<const Type*, ComponentTypeList>& table, const Type* key, const Type* value)
{
    const RuntimeTypeArray& types = GetRuntimeTypes();
    for (uint32_t i = key->runtimeTypeIndex; i < key->runtimeTypeIndex + key->descendantCount && i < types.count; ++i)
        table[types.types[i]].push_back(value);
}

void AddPairs(std::map<const Type*, ComponentTypeList>& table, const ComponentRequirementPair* pairs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Type* a = FindRegistered(pairs[i].componentType);
        const Type* b = FindRegistered(pairs[i].requiredType);
        if (a != nullptr && b != nullptr)
            AppendForDerived(table, a, b);
    }
}

RequirementTables& GetTables()
{
    if (g_Tables != nullptr)
        return *g_Tables;
    void* mem = MallocWithLabel(sizeof(RequirementTables), alignof(RequirementTables), kMemResource, 0, __FILE__, __LINE__);
    g_Tables = new (mem) RequirementTables();

    AddPairs(g_Tables->requirements, kCoreRequirements, int(sizeof kCoreRequirements / sizeof kCoreRequirements[0]));
    for (const ModuleDescriptor& module : GetModuleManager().GetModules())
    {
        if (module.name == nullptr)
            continue;
        const EngineModuleRecord* record = FindEngineModuleRecord(module.name);
        if (record != nullptr && record->requirements != nullptr)
            AddPairs(g_Tables->requirements, record->requirements, record->requirementCount);
    }
    AddPairs(g_Tables->conflicts, kConflicts, int(sizeof kConflicts / sizeof kConflicts[0]));
    for (const char* name : kMultipleAllowed)
        if (const Type* t = FindRegistered(name))
            g_Tables->multipleAllowed.push_back(t);
    return *g_Tables;
}
} // namespace

const ComponentTypeList& GetRequiredComponents(const Type* type)
{
    RequirementTables& t = GetTables();
    auto it = t.requirements.find(type);
    return it == t.requirements.end() ? g_Empty : it->second;
}

const ComponentTypeList& GetConflictingComponents(const Type* type)
{
    RequirementTables& t = GetTables();
    auto it = t.conflicts.find(type);
    return it == t.conflicts.end() ? g_Empty : it->second;
}

bool IsMultipleAllowed(const Type* type)
{
    for (const Type* t : GetTables().multipleAllowed)
        if (t == type)
            return true;
    return false;
}

void ClearComponentRequirementTables()
{
    if (g_Tables == nullptr)
        return;
    g_Tables->~RequirementTables();
    FreeWithLabel(g_Tables, kMemResource);
    g_Tables = nullptr;
}
