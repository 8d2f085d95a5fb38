#pragma once
// What the object system needs of the persistent manager (the object store of
// serialized files). The file and archive code implements this interface and
// installs itself with SetPersistentManager; without one, no object can be
// loaded by id and every positive id resolves to null.
#include <cstdint>
#include <string>
#include <vector>

class Object;

struct LocalIdentifier
{
    int32_t fileID;
    int64_t pathID;
};

class IPersistentManager
{
public:
    virtual ~IPersistentManager() = default;

    // Forgets the id's file mapping (mode 1 also drops its entry in its file)
    // and clears the loaded object's persistent bit.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
    // Returns the object of a positive instance id, loading it when needed.
    virtual Object* LoadObjectByInstanceID(int32_t instanceID) = 0;
    // Lookup-or-load from a loading thread.
    virtual Object* LoadObjectThreaded(int32_t instanceID) = 0;
    // A link read from a file (a game object's components, a component's game
    // object, a transform's children and parent): during a read, the object
    // itself, made without reading it (it is read after the current one);
    // otherwise as LoadObjectByInstanceID.
    virtual Object* ProduceObjectForLink(int32_t instanceID) { return LoadObjectByInstanceID(instanceID); }
    // The object a loading thread is still finishing for that id, or null.
    virtual Object* GetObjectBeingLoaded(int32_t instanceID) = 0;
    // Whether the id names a file object of a non-abstract class.
    virtual bool IsInstanceIDLoadable(int32_t instanceID) = 0;

    virtual int32_t LocalIdentifierToInstanceID(const LocalIdentifier& id) = 0;
    virtual LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) = 0;

    // The instance id of the object with local path id `pathID` in the file at `path`.
    virtual int32_t InstanceIDOfFileObject(const std::string& path, int64_t pathID) = 0;
    // Loads the objects of these ids.
    virtual void LoadInstanceIDs(const std::vector<int32_t>& ids) = 0;
    // Loads every object of a file; 0 on success.
    virtual int LoadFileCompletely(const std::string& path) = 0;
};

IPersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(IPersistentManager* manager);
