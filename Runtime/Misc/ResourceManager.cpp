#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeObject.h"

IMPLEMENT_REGISTER_CLASS(ResourceManager, 147, GlobalGameManager, ClassRegistrationOptions());

core::string ToLowerResourcePath(const core::string& path)
{
    core::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i)
    {
        const char c = lower[i];
        if (c >= 'A' && c <= 'Z')
            lower[i] = char(c + ('a' - 'A'));
    }
    return lower;
}

ResourceManager::ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager::range ResourceManager::GetPathRange(const core::string& path) const
{
    return m_Container.equal_range(ToLowerResourcePath(path));
}

void ResourceManager::AddResource(const core::string& path, PPtr<Object> object)
{
    m_Container.emplace(ToLowerResourcePath(path), object);
}

void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    const int32_t id = dependency.m_Object.GetInstanceID();
    auto at = std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id,
                               [](int32_t key, const ResourceManager_Dependency& d) { return key < d.m_Object.GetInstanceID(); });
    m_DependentAssets.insert(at, dependency);
}

void ResourceManager::ClearResources()
{
    m_Container.clear();
    m_DependentAssets.clear();
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                         return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                     });
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                               [](const ResourceManager_Dependency& d, int32_t id) { return d.m_Object.GetInstanceID() < id; });
    return it != m_DependentAssets.end() && it->m_Object.GetInstanceID() == instanceID ? &*it : nullptr;
}

namespace
{
// One level of a depth-first walk: the entry and the next dependency to visit.
struct WalkFrame
{
    const ResourceManager_Dependency* entry;
    size_t next;
};

bool IsScriptAsset(int32_t instanceID, const Type* monoScript)
{
    if (monoScript == nullptr)
        return false;
    const Type* type = nullptr;
    if (Object* loaded = Object::FindLoadedObject(instanceID))
        type = loaded->GetType();
    else if (PersistentManager* pm = GetPersistentManager())
        type = pm->GetObjectTypeForInstanceID(instanceID);
    return type != nullptr && type->runtimeTypeIndex != kUndefinedRuntimeTypeIndex && type->IsDerivedFrom(monoScript);
}
} // namespace

// The walks keep their own stack: a long dependency chain in the data must
// not run the thread out of stack.
void ResourceManager::PreloadPass(int32_t root, bool scriptsOnly)
{
    const TypeManager* types = TypeManager::GetPtr();
    const Type* monoScript = types ? types->FindTypeByName("MonoScript") : nullptr;
    std::unordered_set<int32_t> visited;
    std::vector<WalkFrame> stack;
    auto enter = [&](int32_t id) {
        if (visited.count(id) != 0)
            return;
        const ResourceManager_Dependency* entry = FindDependency(id);
        if (entry == nullptr)
            return;
        visited.insert(id);
        stack.push_back({entry, 0});
    };
    enter(root);
    while (!stack.empty())
    {
        WalkFrame& frame = stack.back();
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const int32_t id = frame.entry->m_Dependencies[frame.next++].GetInstanceID();
        if (id != 0 && (!scriptsOnly || IsScriptAsset(id, monoScript)))
            Object::IDToPointer(id, false);
        // `frame` may dangle once the stack grows.
        enter(id);
    }
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    PreloadPass(instanceID, true);
    PreloadPass(instanceID, false);
}

void ResourceManager::CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list) const
{
    std::unordered_set<int32_t> seen(list.begin(), list.end());
    CollectDependencies(instanceID, list, seen);
}

void ResourceManager::CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list,
                                          std::unordered_set<int32_t>& seen) const
{
    std::vector<WalkFrame> stack;
    auto enter = [&](int32_t id) {
        // A null reference names no object to load.
        if (id == 0 || !seen.insert(id).second)
            return;
        list.push_back(id);
        if (const ResourceManager_Dependency* entry = FindDependency(id))
            stack.push_back({entry, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        WalkFrame& frame = stack.back();
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        enter(frame.entry->m_Dependencies[frame.next++].GetInstanceID());
    }
}

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(kResourceManager));
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManager));
}
