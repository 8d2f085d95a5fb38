#include "Runtime/Serialize/SerializeTraits.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"

const char* GetPPtrTypeString(const Type* type)
{
    static std::mutex s_Mutex;
    static std::unordered_map<const Type*, std::string>* s_Names = new std::unordered_map<const Type*, std::string>();
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = s_Names->find(type);
    if (it == s_Names->end())
    {
        std::string name = std::string("PPtr<") + (type && type->className ? type->className : "Object") + ">";
        it = s_Names->emplace(type, std::move(name)).first;
    }
    // Common names are handed out as the common table's pointer.
    if (const char* common = FindCommonString(it->second.c_str()))
        return common;
    return it->second.c_str();
}

int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID)
{
    if (pathID == 0)
        return 0;
    IPersistentManager* pm = GetPersistentManagerPtr();
    if (pm == nullptr)
        return 0;
    return pm->LocalIdentifierToInstanceID(LocalIdentifier{fileID, pathID});
}

void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    IPersistentManager* pm = GetPersistentManagerPtr();
    if (instanceID == 0 || pm == nullptr)
        return;
    const LocalIdentifier id = pm->InstanceIDToLocalIdentifier(instanceID);
    fileID = id.fileID;
    pathID = id.pathID;
}
