#include "Runtime/Serialize/ObjectTransferRegistry.h"

#include <mutex>
#include <unordered_map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"

namespace
{
std::mutex s_Mutex;
std::unordered_map<const Type*, ObjectTransferFunctions>& Table()
{
    static auto* s_Table = new std::unordered_map<const Type*, ObjectTransferFunctions>();
    return *s_Table;
}

// The object model's own serialized classes.
struct BaseClassTransfers
{
    BaseClassTransfers()
    {
        RegisterObjectTransfers<EditorExtension>();
        RegisterObjectTransfers<NamedObject>();
        RegisterObjectTransfers<Component>();
        RegisterObjectTransfers<GameObject>();
        RegisterObjectTransfers<TagManager>();
    }
} s_BaseClassTransfers;
} // namespace

void RegisterObjectTransferFunctions(const Type* type, const ObjectTransferFunctions& functions)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Table()[type] = functions;
}

const ObjectTransferFunctions* FindObjectTransferFunctions(const Type* type)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : &it->second;
}
