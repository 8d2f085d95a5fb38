#pragma once
// Class records of the native type registry.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class Object;

// How Object::Produce registers a new object: 0 under the object mutex, 1 left
// to the caller (loading threads register once loading has finished), 2 without
// locking (the caller already holds the object mutex).
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

typedef Object* (*ObjectFactoryFunction)(MemLabelIdentifier label, ObjectCreationMode mode);

enum : uint32_t
{
    kUndefinedRuntimeTypeIndex = 0x80000000u,
};

struct TypeAttribute
{
    const void* attributeType;
    const void* value;
};

// One record per native class (and per plain value type used as a message argument).
struct Type
{
    const Type* base;
    ObjectFactoryFunction factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;
    int32_t size;
    uint32_t runtimeTypeIndex;
    uint32_t descendantCount;
    bool isAbstract;
    bool isSealed;      // stored for other areas (TagManager sets it)
    bool isEditorOnly;  // stored for other areas
    bool isStripped;
    const TypeAttribute* attributes;
    uint64_t attributeCount;

    const char* GetName() const { return className; }
    const Type* GetBaseClass() const { return base; }
    int32_t GetPersistentTypeID() const { return persistentTypeID; }
    uint32_t GetRuntimeTypeIndex() const { return runtimeTypeIndex; }
    uint32_t GetDescendantCount() const { return descendantCount; }
    bool IsAbstract() const { return isAbstract; }

    // "Derives from" is one unsigned range test on the runtime type index.
    static bool IsDerivedFrom(uint32_t typeIndex, const Type* base)
    {
        return static_cast<uint32_t>(typeIndex - base->runtimeTypeIndex) < base->descendantCount;
    }
    bool IsDerivedFrom(const Type* other) const { return IsDerivedFrom(runtimeTypeIndex, other); }
};

typedef void (*ClassCallback)();

// What a class hands to the type manager when it registers.
struct TypeRegistrationDesc
{
    Type init;
    Type* type;
    ClassCallback initCallback;
    ClassCallback postInitCallback;
    ClassCallback cleanupCallback;
};

// Persistent class ids of the object system's own classes.
enum
{
    kClassID_Object = 0,
    kClassID_GameObject = 1,
    kClassID_Component = 2,
    kClassID_LevelGameManager = 3,
    kClassID_GlobalGameManager = 6,
    kClassID_GameManager = 9,
    kClassID_EditorExtension = 18,
    kClassID_TagManager = 78,
    kClassID_NamedObject = 130,
};
