#include "Runtime/BaseClasses/TypeManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObjectLog.h"
#include "Runtime/Utilities/Word.h"

namespace hash_detail
{
const uint32_t kStaticEmptyTable[8] = {kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket,
                                       kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket};
}

namespace
{
TypeManager* s_TypeManager = nullptr;
RuntimeTypeArray s_RuntimeTypes;
TypeAttributeKind* s_AttributeKinds = nullptr;
PendingTypeRegistration* s_PendingClasses = nullptr;
PendingNonObjectType* s_PendingValueTypes = nullptr;
} // namespace

RuntimeTypeArray& GetRuntimeTypes()
{
    return s_RuntimeTypes;
}

void RegisterTypeAttributeKind(TypeAttributeKind& kind)
{
    for (TypeAttributeKind* k = s_AttributeKinds; k; k = k->next)
        if (k == &kind)
            return;
    kind.next = s_AttributeKinds;
    s_AttributeKinds = &kind;
}

PendingTypeRegistration::PendingTypeRegistration(const TypeRegistrationDesc& d) : desc(d)
{
    group = (d.init.module && std::strcmp(d.init.module, "Core") == 0) ? 1 : 2;
    // keep the pending list in declaration order
    next = nullptr;
    PendingTypeRegistration** tail = &s_PendingClasses;
    while (*tail)
        tail = &(*tail)->next;
    *tail = this;
}

PendingNonObjectType::PendingNonObjectType(int32_t id, Type* dest, const char* n) : classID(id), destination(dest), name(n)
{
    next = nullptr;
    PendingNonObjectType** tail = &s_PendingValueTypes;
    while (*tail)
        tail = &(*tail)->next;
    *tail = this;
}

Type g_TypeInt, g_TypeBool, g_TypeFloat, g_TypeMonoObject, g_TypeCollision, g_TypeVector3f, g_TypeRootMotionData,
    g_TypeCollision2D, g_TypeAudioMixerLiveUpdateFloat, g_TypeAudioMixerLiveUpdateBool, g_TypePolygon2D, g_TypeVoid;

static PendingNonObjectType s_ValueTypes[] = {
    {100000, &g_TypeInt, "int"},
    {100001, &g_TypeBool, "bool"},
    {100002, &g_TypeFloat, "float"},
    {100003, &g_TypeMonoObject, "MonoObject"},
    {100004, &g_TypeCollision, "Collision"},
    {100005, &g_TypeVector3f, "Vector3f"},
    {100006, &g_TypeRootMotionData, "RootMotionData"},
    {100007, &g_TypeCollision2D, "Collision2D"},
    {100008, &g_TypeAudioMixerLiveUpdateFloat, "AudioMixerLiveUpdateFloat"},
    {100009, &g_TypeAudioMixerLiveUpdateBool, "AudioMixerLiveUpdateBool"},
    {100010, &g_TypePolygon2D, "Polygon2D"},
    {100011, &g_TypeVoid, "void"},
};

TypeManager::TypeManager() : m_NameTable(kMemHashMap), m_ClassIDTable(kMemHashMap), m_Placeholders(kMemBaseObject)
{
}

TypeManager::~TypeManager()
{
    for (auto& b : m_Placeholders)
        FreeWithLabel(b.value, kMemBaseObject);
    m_Placeholders.clear();
}

TypeManager& TypeManager::Get()
{
    return *s_TypeManager;
}

TypeManager* TypeManager::GetPtr()
{
    return s_TypeManager;
}

void TypeManager::CreateInstance()
{
    if (s_TypeManager == nullptr)
        s_TypeManager = new TypeManager();
}

void TypeManager::DestroyInstance()
{
    delete s_TypeManager;
    s_TypeManager = nullptr;
}

void TypeManager::RegisterClass(const TypeRegistrationDesc& desc)
{
    const Type& r = desc.init;
    if (auto* existing = m_ClassIDTable.find(r.persistentTypeID))
        ErrorStringObjectID(FormatObjectLog("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                                            r.persistentTypeID, r.className, existing->value->className),
                            0);

    *desc.type = r;
    desc.type->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;

    auto ins = m_ClassIDTable.insert(r.persistentTypeID, desc.type);
    if (!ins.second)
        ins.first->value = desc.type;

    if (desc.initCallback || desc.postInitCallback || desc.cleanupCallback)
        m_Callbacks[r.persistentTypeID] = Callbacks{desc.initCallback, desc.postInitCallback, desc.cleanupCallback};

    if (!r.isStripped)
    {
        auto n = m_NameTable.insert(desc.type->className, desc.type);
        if (!n.second)
        {
            n.first->key = desc.type->className;
            n.first->value = desc.type;
        }
    }
}

void TypeManager::RegisterNonObjectType(int32_t classID, Type* destination, const char* name, const char* classNamespace)
{
    TypeRegistrationDesc d{};
    d.init.className = name;
    d.init.classNamespace = classNamespace ? classNamespace : "";
    d.init.module = "undefined";
    d.init.persistentTypeID = classID;
    d.init.size = 0;
    d.init.runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
    d.type = destination;
    RegisterClass(d);
}

void TypeManager::RegisterPendingClasses()
{
    for (PendingNonObjectType* p = s_PendingValueTypes; p; p = p->next)
        if (FindTypeByClassID(p->classID) != p->destination)
            RegisterNonObjectType(p->classID, p->destination, p->name, "");
    for (int group = 1; group <= 2; ++group)
        for (PendingTypeRegistration* p = s_PendingClasses; p; p = p->next)
            if (p->group == group && FindTypeByClassID(p->desc.init.persistentTypeID) != p->desc.type)
                RegisterClass(p->desc);
}

namespace
{
struct TypeTreeNode
{
    Type* type;
    int firstChild;
    int nextSibling;
};

int AddNode(std::vector<TypeTreeNode>& nodes, Type* t)
{
    if (t->runtimeTypeIndex != kUndefinedRuntimeTypeIndex)
        return static_cast<int>(t->runtimeTypeIndex);
    int baseNode = -1;
    if (t->base != nullptr && !t->base->isStripped)
        baseNode = AddNode(nodes, const_cast<Type*>(t->base));
    const int self = static_cast<int>(nodes.size());
    nodes.push_back({t, -1, -1});
    t->runtimeTypeIndex = static_cast<uint32_t>(self);
    if (baseNode >= 0)
    {
        // children kept in ascending byte-wise order of class names
        int* link = &nodes[baseNode].firstChild;
        while (*link != -1 && std::strcmp(nodes[*link].type->className, t->className) < 0)
            link = &nodes[*link].nextSibling;
        nodes[self].nextSibling = *link;
        *link = self;
    }
    return self;
}

uint32_t Number(std::vector<TypeTreeNode>& nodes, int node, uint32_t index, std::vector<bool>& numbered)
{
    numbered[node] = true;
    Type* t = nodes[node].type;
    t->runtimeTypeIndex = index;
    uint32_t count = 1;
    for (int c = nodes[node].firstChild; c != -1; c = nodes[c].nextSibling)
        count += Number(nodes, c, index + count, numbered);
    t->descendantCount = count;
    return count;
}
} // namespace

void TypeManager::InitializeAllTypes()
{
    std::vector<TypeTreeNode> nodes;
    nodes.reserve(m_ClassIDTable.size());

    // The record's index field holds its node number while the tree is built.
    for (auto& b : m_ClassIDTable)
        b.value->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
    if (auto* object = m_ClassIDTable.find(kClassID_Object))
        AddNode(nodes, object->value);
    // visit records in class-id order so the tree does not depend on hash order
    std::vector<Type*> records;
    for (auto& b : m_ClassIDTable)
        records.push_back(b.value);
    std::sort(records.begin(), records.end(), [](Type* a, Type* b) { return a->persistentTypeID < b->persistentTypeID; });
    for (Type* t : records)
        if (!t->isStripped)
            AddNode(nodes, t);

    for (Type* t : records)
        t->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;

    std::vector<bool> numbered(nodes.size(), false);
    uint32_t next = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!numbered[i] && !nodes[i].type->isStripped)
            next += Number(nodes, static_cast<int>(i), next, numbered);

    if (next > kMaxRuntimeTypeCount)
    {
        ErrorStringObjectID(FormatObjectLog("Too many native classes registered (%u); at most %u are supported.", next,
                                            static_cast<unsigned>(kMaxRuntimeTypeCount)),
                            0);
        next = kMaxRuntimeTypeCount;
    }
    s_RuntimeTypes.count = next;
    for (Type* t : records)
        if (!t->isStripped && t->runtimeTypeIndex < next)
            s_RuntimeTypes.types[t->runtimeTypeIndex] = t;

    for (Type* t : records)
        for (uint64_t a = 0; a < t->attributeCount; ++a)
            for (TypeAttributeKind* k = s_AttributeKinds; k; k = k->next)
                if (k->attributeType == t->attributes[a].attributeType && t->runtimeTypeIndex < kMaxRuntimeTypeCount)
                    k->classes.set(t->runtimeTypeIndex);

    m_TypesInitialized = true;
}

void TypeManager::CallInitializeClass()
{
    for (auto& [id, cb] : m_Callbacks)
        if (cb.init)
            cb.init();
}

void TypeManager::CallPostInitializeClass()
{
    for (auto& [id, cb] : m_Callbacks)
        if (cb.postInit)
            cb.postInit();
}

void TypeManager::CallCleanupClass()
{
    for (auto it = m_Callbacks.rbegin(); it != m_Callbacks.rend(); ++it)
        if (it->second.cleanup)
            it->second.cleanup();
}

const Type* TypeManager::FindTypeByClassID(int32_t classID) const
{
    const auto* b = m_ClassIDTable.find(classID);
    return b ? b->value : nullptr;
}

const Type* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        const auto* b = m_NameTable.find(name);
        return b ? b->value : nullptr;
    }
    for (auto& b : const_cast<CStringHashMap<Type*>&>(m_NameTable))
        if (StrICmp(b.key, name) == 0)
            return b.value;
    return nullptr;
}

void TypeManager::FindAllDerivedClasses(const Type* type, std::vector<const Type*>& out, bool onlyNonAbstract) const
{
    if (type == nullptr || type->runtimeTypeIndex >= s_RuntimeTypes.count)
        return;
    out.reserve(out.size() + type->descendantCount);
    for (uint32_t i = type->runtimeTypeIndex; i < type->runtimeTypeIndex + type->descendantCount && i < s_RuntimeTypes.count; ++i)
    {
        const Type* t = s_RuntimeTypes.types[i];
        if (onlyNonAbstract && t->isAbstract)
            continue;
        out.push_back(t);
    }
}

const Type* TypeManager::GetUnregisteredType(int32_t classID)
{
    {
        ReadWriteLock::AutoReadLock read(m_PlaceholderLock);
        if (const auto* b = m_Placeholders.find(classID))
            return b->value;
    }
    ReadWriteLock::AutoWriteLock write(m_PlaceholderLock);
    Type* t = static_cast<Type*>(MallocWithLabel(sizeof(Type), alignof(Type), kMemBaseObject, 0, __FILE__, __LINE__));
    *t = Type{};
    t->className = "[UNREGISTERED]";
    t->classNamespace = "";
    t->module = "undefined";
    t->persistentTypeID = classID;
    t->size = -1;
    t->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
    auto ins = m_Placeholders.insert(classID, t);
    if (!ins.second)
    {
        FreeWithLabel(t, kMemBaseObject);
        return ins.first->value;
    }
    return t;
}
