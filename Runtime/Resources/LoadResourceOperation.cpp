#include "Runtime/Resources/LoadResourceOperation.h"

#include <unordered_set>

#include "Runtime/Misc/ResourceManager.h"

LoadResourceOperation::LoadResourceOperation(MemLabelIdentifier label) : LoadOperation(label)
{
    // Resources come from many places in the file: reading them in file
    // order beats the order they were asked in.
    SetKeepOrder(false);
}

LoadResourceOperation* LoadAsync(const core::string& path)
{
    LoadResourceOperation* operation = AsyncOperation::Create<LoadResourceOperation>(kMemFile);
    operation->SetName(path);
    if (const ResourceManager* resources = GetResourceManagerPtr())
    {
        const ResourceManager::range found = path.empty() ? resources->GetAllResources() : resources->GetPathRange(path);
        std::unordered_set<int32_t> seen;
        for (ResourceManager::iterator it = found.first; it != found.second; ++it)
            resources->CollectDependencies(it->second.GetInstanceID(), operation->GetInstanceIDs(), seen);
    }
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
