#pragma once
// The registry of native classes: records by persistent id and by name, runtime
// type indices numbered so that every class and its descendants occupy one
// contiguous range, and the per-class initialize / post-initialize / cleanup
// callbacks.
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/HashSet.h"
#include "Runtime/BaseClasses/ReadWriteLock.h"
#include "Runtime/BaseClasses/Type.h"

// Largest number of runtime type indices: the object's flags word keeps the
// index in 11 bits, all ones meaning "not set".
enum : uint32_t
{
    kMaxRuntimeTypeCount = 2047,
};

struct RuntimeTypeArray
{
    uint32_t count;
    const Type* types[kMaxRuntimeTypeCount];
};

// The process-wide table: runtime type index -> class record.
RuntimeTypeArray& GetRuntimeTypes();

// A class attribute kind: an attribute type and the set of classes carrying it.
struct TypeAttributeKind
{
    const void* attributeType;
    std::bitset<kMaxRuntimeTypeCount> classes;
    TypeAttributeKind* next;
};
// Adds a kind to the static list once (a second call with the same kind is ignored).
void RegisterTypeAttributeKind(TypeAttributeKind& kind);

class TypeManager
{
public:
    TypeManager();
    ~TypeManager();

    static TypeManager& Get();
    static TypeManager* GetPtr();
    // Created by the object registry's start-up step, destroyed by its shutdown step.
    static void CreateInstance();
    static void DestroyInstance();

    void RegisterClass(const TypeRegistrationDesc& desc);
    void RegisterNonObjectType(int32_t classID, Type* destination, const char* name, const char* classNamespace);
    // Registers every class whose static registration is pending (value types
    // first, then the "Core" module, then the other modules).
    void RegisterPendingClasses();

    void InitializeAllTypes();
    void CallInitializeClass();
    void CallPostInitializeClass();
    void CallCleanupClass();

    const Type* FindTypeByClassID(int32_t classID) const;
    const Type* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    const Type* GetUnregisteredType(int32_t classID);
    void FindAllDerivedClasses(const Type* type, std::vector<const Type*>& out, bool onlyNonAbstract) const;

    bool AreTypesInitialized() const { return m_TypesInitialized; }

private:
    struct Callbacks
    {
        ClassCallback init;
        ClassCallback postInit;
        ClassCallback cleanup;
    };

    std::map<int32_t, Callbacks> m_Callbacks;
    CStringHashMap<Type*> m_NameTable;
    IntegerHashMap<Type*> m_ClassIDTable;
    ReadWriteLock m_PlaceholderLock;
    IntegerHashMap<Type*> m_Placeholders;
    bool m_TypesInitialized = false;
};

// Static registration: every class's registration object adds itself to a
// pending list at load time; the type manager takes them in at start-up.
struct PendingTypeRegistration
{
    TypeRegistrationDesc desc;
    // 0 value types, 1 the "Core" module, 2 other modules
    int group;
    PendingTypeRegistration* next;
    PendingTypeRegistration(const TypeRegistrationDesc& d);
};

struct PendingNonObjectType
{
    PendingNonObjectType(int32_t classID, Type* destination, const char* name);
    int32_t classID;
    Type* destination;
    const char* name;
    PendingNonObjectType* next;
};

// The plain value types that messages carry.
extern Type g_TypeInt, g_TypeBool, g_TypeFloat, g_TypeMonoObject, g_TypeCollision, g_TypeVector3f,
    g_TypeRootMotionData, g_TypeCollision2D, g_TypeAudioMixerLiveUpdateFloat, g_TypeAudioMixerLiveUpdateBool,
    g_TypePolygon2D, g_TypeVoid;
