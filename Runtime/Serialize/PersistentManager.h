#pragma once
// The object store of serialized files, as far as the loaders' queries need
// it: registered file paths, one entry per file index, the remapper between
// (file index, local id) pairs and instance ids, and queries that tell which
// objects a file holds and of which class, without loading them. Reading
// files is left to the subclass that knows the file format.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

// What the queries read of a loaded serialized file: its object table.
class SerializedFileObjects
{
public:
    virtual ~SerializedFileObjects() = default;
    // The engine class of the object with this local id, or null when the file does not hold it.
    virtual const Type* GetTypeForLocalID(int64_t localID) const = 0;
    // Every local id of the object table, in table order.
    virtual void GetLocalIDs(std::vector<int64_t>& ids) const = 0;
};

class PersistentManager
{
public:
    enum LockFlags
    {
        kLockFlagNone = 0,
        kMutexLock = 1 << 0,
        kIntegrationMutexLock = 1 << 1,
    };

    PersistentManager();
    virtual ~PersistentManager();

    void Lock(int mask = kMutexLock);
    void Unlock(int mask = kMutexLock);

    // Path -> file index (created when asked; -1 when not registered).
    int32_t InsertPathName(const core::string& path, bool create);
    core::string PathIndexToPathName(int32_t index);

    int32_t GetInstanceIDForFileAndLocalID(const core::string& path, int64_t localID);
    SerializedFileObjects* GetSerializedFileForIndex(int32_t fileIndex, int flags = 0);
    const Type* GetObjectTypeForFileAndLocalID(const core::string& path, int64_t localID);
    const Type* GetObjectTypeForInstanceID(int32_t instanceID);
    void GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types);
    void GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types,
                                      dynamic_array<SerializedObjectIdentifier>& identifiers);
    void GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& ids);
    void GetLoadableObjects(const core::string& path, dynamic_array<int64_t>& ids, dynamic_array<const Type*>& types);
    bool ForgetFileInstanceIDs(const core::string& path);
    // Mode 1 also drops the object's local id from its file's loadable ids.
    void MakeObjectUnpersistent(int32_t instanceID, int mode);

    Remapper& GetRemapper() { return m_Remapper; }

protected:
    // Loads the file of an index; null when it cannot be read.
    virtual SerializedFileObjects* LoadSerializedFile(int32_t fileIndex, const core::string& path) = 0;

private:
    struct FileEntry
    {
        SerializedFileObjects* file = nullptr;
        std::vector<int64_t>* removedLocalIDs = nullptr;
        int loadResult = 0;
        bool loadTried = false;
    };
    FileEntry& Entry(int32_t index);
    void LoadableLocalIDs(int32_t index, dynamic_array<int64_t>& ids, dynamic_array<const Type*>* types);

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    std::map<std::string, int32_t> m_PathToIndex;
    std::vector<std::string> m_IndexToPath;
    std::vector<FileEntry> m_Files;
    Remapper m_Remapper;
};

PersistentManager* GetPersistentManager();
void SetPersistentManagerInstance(PersistentManager* manager);
