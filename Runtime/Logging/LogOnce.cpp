// Once-only messages: a message with the same text, mode and context object is
// logged the first time only, until the store is cleared (on level loads).

#include <set>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct LogOnceKey
{
    core::string message;
    uint32_t mode;
    int32_t instanceID;

    bool operator<(const LogOnceKey& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return message < other.message;
    }
};

// The main thread and the graphics threads log through it: the store keeps
// its own lock.
struct LogOnceStore
{
    Mutex mutex;
    std::set<LogOnceKey, std::less<LogOnceKey>, core::StlAllocator<LogOnceKey, kMemUtility>> entries;
};

RuntimeStatic<LogOnceStore> s_LogOnceStore(kMemUtility, "Log System", "LogMessages");
} // namespace

void LogOnce(const char* message, uint32_t mode, int32_t instanceID)
{
    if (LogOnceStore* store = s_LogOnceStore.GetPointer())
    {
        Mutex::AutoLock lock(store->mutex);
        LogOnceKey key{ core::string(message ? message : "", kMemUtility), mode, instanceID };
        if (!store->entries.insert(std::move(key)).second)
            return;
    }
    LogEntry entry;
    entry.message = message ? message : "";
    entry.file = "";
    entry.line = -1;
    entry.mode = mode;
    entry.instanceID = instanceID;
    WriteLogEntry(entry);
}

void ClearLogOnceStore()
{
    if (LogOnceStore* store = s_LogOnceStore.GetPointer())
    {
        Mutex::AutoLock lock(store->mutex);
        store->entries.clear();
    }
}
