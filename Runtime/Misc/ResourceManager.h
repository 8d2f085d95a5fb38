#pragma once
// The game's "Resources" folder catalogue: every asset the build put under a
// "Resources" folder, found by its lower-case path below that folder (without
// extension), and the table of what each such asset needs loaded with it.
// Loaded with the global game managers into manager slot 12; script resource
// loads (synchronous, asynchronous and load-all) look paths up here. Paths are
// only keys of the catalogue, never file names.
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

// One asset of the catalogue and the objects it depends on.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
    }
};

// Byte-wise order of catalogue paths (a path may hold any byte, NUL included).
struct ResourcePathLess
{
    bool operator()(const core::string& a, const core::string& b) const
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        const int c = n ? std::memcmp(a.c_str(), b.c_str(), n) : 0;
        return c != 0 ? c < 0 : a.size() < b.size();
    }
};

class ResourceManager : public GlobalGameManager
{
    REGISTER_CLASS(ResourceManager);

public:
    // Equal paths keep the order they were added (or stored) in.
    typedef std::multimap<core::string, PPtr<Object>, ResourcePathLess> Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;
    typedef std::vector<ResourceManager_Dependency> DependencyContainer;

    ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
public:

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The entries stored under the path, lower-cased (ASCII A-Z only).
    range GetPathRange(const core::string& path) const;
    // The whole catalogue in path order.
    range GetAllResources() const { return range(m_Container.begin(), m_Container.end()); }

    // Loads what the object needs before it is itself loaded: first the
    // script assets anywhere in its dependency tree, then everything.
    void PreloadDependencies(int32_t instanceID);
    // Appends the id and, depth first, everything it depends on, skipping
    // ids the list already holds.
    void CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list) const;
    // The same with the ids already in the list kept in `seen`.
    void CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list, std::unordered_set<int32_t>& seen) const;

    // Filling the catalogue (data builders and tests); the path is stored lower-cased.
    void AddResource(const core::string& path, PPtr<Object> object);
    void AddDependency(const ResourceManager_Dependency& dependency);
    void ClearResources();
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;
    void SortDependencies();
    void PreloadPass(int32_t root, bool scriptsOnly);

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

// ASCII A-Z lowered; every other byte kept.
core::string ToLowerResourcePath(const core::string& path);

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    std::vector<std::pair<core::string, PPtr<Object>>> container;
    if (!transfer.IsReading())
        container.assign(m_Container.begin(), m_Container.end());
    transfer.TransferWithTypeString(container, "m_Container", "map");
    transfer.Align();
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Container.clear();
        for (auto& entry : container)
            m_Container.emplace_hint(m_Container.end(), ToLowerResourcePath(entry.first), entry.second);
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    // Lookups binary-search the table by the object's instance id, which
    // reading and remapping assign anew.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        SortDependencies();
}

// Manager slot 12; null until the global managers are loaded.
ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();
