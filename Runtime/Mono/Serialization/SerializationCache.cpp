// Field selection, command-list building and the lock-free cache of lists.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using scriptruntime::ElementType;

constexpr int32_t kValueTypeCode = int32_t(ElementType::ValueType);
constexpr int32_t kClassTypeCode = int32_t(ElementType::Class);
constexpr int32_t kGenericInstTypeCode = int32_t(ElementType::GenericInst);
constexpr int32_t kArrayTypeCode = int32_t(ElementType::SzArray);
constexpr int kDepthLimit = 8;

ScriptingClassPtr CoreModuleClass(const char* name)
{
    return FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", name);
}
ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, name);
}

// The generic definitions a field may be an instance of; a class is taken as
// an instance of one when it is the definition or names it (inflated classes
// keep the definition's name).
bool IsInstanceOfGeneric(ScriptingClassPtr klass, ScriptingClassPtr definition)
{
    if (klass == nullptr || definition == nullptr)
        return false;
    if (klass == definition)
        return true;
    return ScriptingClassGetImage(klass) == ScriptingClassGetImage(definition) &&
           std::strcmp(ScriptingClassGetName(klass), ScriptingClassGetName(definition)) == 0 &&
           std::strcmp(ScriptingClassGetNamespace(klass), ScriptingClassGetNamespace(definition)) == 0;
}
bool IsGenericList(ScriptingClassPtr klass)
{
    return IsInstanceOfGeneric(klass, CorlibClass("System.Collections.Generic", "List`1"));
}
bool IsGenericDictionary(ScriptingClassPtr klass)
{
    return IsInstanceOfGeneric(klass, CorlibClass("System.Collections.Generic", "Dictionary`2"));
}

bool FieldHas(ScriptingFieldPtr field, const char* attribute)
{
    ScriptingClassPtr a = CoreModuleClass(attribute);
    return a != nullptr && ScriptingFieldHasAttribute(field, a);
}

int32_t ClassTypeCode(ScriptingClassPtr klass)
{
    return klass ? ScriptingTypeGetKind(ScriptingClassGetType(klass)) : 0;
}

// The backing array field of a generic list ("_items", at runtime offset 16).
ScriptingFieldPtr ListBackingField(ScriptingClassPtr list)
{
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(list, fields);
    for (ScriptingFieldPtr f : fields)
        if (ScriptingFieldGetOffset(f) == 16 && !(ScriptingFieldGetFlags(f) & scriptruntime::kFieldAttrStatic))
            return f;
    return nullptr;
}

std::string FieldPath(const FieldDescriptor& d)
{
    ScriptingClassPtr declaring = ScriptingFieldGetClass(d.field);
    const char* ns = declaring ? ScriptingClassGetNamespace(declaring) : "";
    const char* cls = declaring ? ScriptingClassGetName(declaring) : "";
    char buffer[1024];
    if (ns && *ns)
        std::snprintf(buffer, sizeof buffer, "%s::%s.%s", ns, cls, d.name);
    else
        std::snprintf(buffer, sizeof buffer, "%s.%s", cls, d.name);
    return buffer;
}

// The script asset of a class in the script manager's list (main thread only).
int32_t ScriptAssetOfClass(ScriptingClassPtr klass)
{
    MonoScript* script = klass ? MonoScript::FindByClass(GetRuntimeScriptList(), klass) : nullptr;
    return script ? script->GetInstanceID() : 0;
}

void ReportDepthLimit(const FieldDescriptor& d)
{
    std::string hierarchy;
    int number = kDepthLimit;
    for (const FieldDescriptor* p = &d; p != nullptr; p = p->parent, --number)
    {
        char line[1100];
        std::snprintf(line, sizeof line, "%i: %s\n", number, FieldPath(*p).c_str());
        hierarchy += line;
    }
    const int32_t context = CurrentThreadIsMainThread() ? ScriptAssetOfClass(ScriptingFieldGetClass(d.field)) : 0;
    DebugStringToFileFormat("Runtime/Mono/SerializationBackend_DirectMemoryAccess/ShouldTransferField", 0, 0x200, context,
                            "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one "
                            "or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                            kDepthLimit - 1, FieldPath(d).c_str(), hierarchy.c_str());
}

SerializationCommand MakeFieldCommand(CommandHandler handler, const FieldDescriptor& d)
{
    SerializationCommand c{};
    c.handler = handler;
    c.data.field = d.field;
    c.data.name = d.name;
    c.data.klass = d.klass;
    c.data.className = d.klass ? ScriptingClassGetName(d.klass) : nullptr;
    c.data.typeCode = d.typeCode;
    c.data.offset = ScriptingFieldGetOffset(d.field);
    c.data.metaFlags = d.metaFlags;
    c.data.isValueType = d.klass && ScriptingClassIsValueType(d.klass) ? 1 : 0;
    return c;
}

// Builds `klass`'s commands into `out` one level deeper and appends them after
// the header command, unless the reference pass leaves them all out.
void EmitNested(const CommandBuildContext& context, const FieldDescriptor& d, ScriptingClassPtr klass,
                SerializationCommandList& list, SerializationCommand header)
{
    SerializationCommandList nested;
    nested.depthWarningReported = list.depthWarningReported;
    CommandBuildContext inner = context;
    inner.klass = klass;
    inner.depth = d.depth + 1;
    FieldDescriptor parent = d;
    parent.depth = d.depth + 1;
    BuildCommandsForClass(inner, nested, false, &parent);
    list.depthWarningReported = list.depthWarningReported || nested.depthWarningReported;
    if (context.key.variant == 1 && nested.commands.empty())
        return;
    header.data.subCommandCount = int32_t(nested.commands.size());
    list.commands.push_back(header);
    list.commands.insert(list.commands.end(), nested.commands.begin(), nested.commands.end());
}

void AppendCallback(const CommandBuildContext& context, SerializationCommandList& list, const char* methodName, bool before)
{
    ScriptingClassPtr receiver = CoreModuleClass("ISerializationCallbackReceiver");
    if (receiver == nullptr || context.traits->callback == nullptr || !ScriptingClassIsSubclassOf(context.klass, receiver))
        return;
    ScriptingMethodPtr method = nullptr;
    for (ScriptingClassPtr k = context.klass; k != nullptr && method == nullptr; k = ScriptingClassGetParent(k))
        method = Scripting::GetMethodByName(k, methodName, 0);
    if (method == nullptr)
        return;
    SerializationCommand c{};
    c.handler = context.traits->callback;
    c.data.method = method;
    c.data.before = before ? 1 : 0;
    c.data.after = before ? 0 : 1;
    list.commands.push_back(c);
}
} // namespace

bool IsSerializableScriptClass(ScriptingClassPtr klass, bool allowAbstract)
{
    if (klass == nullptr)
        return false;
    const uint32_t flags = ScriptingClassGetFlags(klass);
    if (flags & scriptruntime::kTypeAttrSerializable)
    {
        if (!allowAbstract && (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass)))
            return false;
    }
    else if (!(allowAbstract && ScriptingClassIsInterface(klass)))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == ScriptingGetCorlibImage())
        return false;
    // Only classes of the loaded script assemblies; without a script manager
    // (tools and tests that run the runtime alone) every non-core image counts.
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->GetAssemblySlotOfImage(image) != -1;
    return true;
}

bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth, FieldDescriptor& d)
{
    d.metaFlags = 0;
    if (d.attributeFlags & (scriptruntime::kFieldAttrStatic | scriptruntime::kFieldAttrInitOnly | scriptruntime::kFieldAttrNotSerialized))
        return false;
    if (IsGenericDictionary(d.klass))
        return false;
    if (d.typeCode == kClassTypeCode)
    {
        ScriptingClassPtr delegate = CorlibClass("System", "MulticastDelegate");
        if (delegate && d.klass && ScriptingClassIsSubclassOf(d.klass, delegate))
            return false;
        ScriptingClassPtr declaring = ScriptingFieldGetClass(d.field);
        ScriptingClassPtr engineObject = CoreModuleClass("Object");
        if (d.klass == declaring && !(engineObject && ScriptingClassIsSubclassOf(declaring, engineObject)))
            return false;
    }
    if (d.typeCode == kArrayTypeCode)
    {
        ScriptingClassPtr delegate = CorlibClass("System", "MulticastDelegate");
        if (delegate && d.klass && ScriptingClassIsSubclassOf(d.klass, delegate))
            return false;
    }
    if (depth >= kDepthLimit && (d.typeCode == kClassTypeCode || d.typeCode == kArrayTypeCode || IsGenericList(d.klass)))
    {
        if (!list.depthWarningReported)
        {
            ReportDepthLimit(d);
            list.depthWarningReported = true;
        }
        return false;
    }
    if (d.name == nullptr || std::strchr(d.name, '.') != nullptr)
        return false;
    if ((d.attributeFlags & 0x7) == scriptruntime::kFieldAttrPublic)
        return true;
    if (ScriptingClassPtr a = CoreModuleClass("SerializePrivateVariables"))
        if (ScriptingClassHasAttribute(klass, a))
            return true;
    if (FieldHas(d.field, "SerializeField"))
        return true;
    return FieldHas(d.field, "SerializeReference");
}

const BuiltinTypeTraits* FindTransferTraitsForClass(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                                                    const FieldDescriptor* field)
{
    if (klass == nullptr)
        return nullptr;
    if (ScriptingClassIsEnum(klass))
    {
        ScriptingTypePtr base = ScriptingClassGetEnumBaseType(klass);
        const int code = base ? ScriptingTypeGetKind(base) : 0;
        if (code == int(ElementType::I8) || code == int(ElementType::U8))
        {
            ScriptingClassPtr declaring = field ? ScriptingFieldGetClass(field->field) : nullptr;
            DebugStringToFileFormat("Runtime/Mono/SerializationBackend_DirectMemoryAccess/EmitSerializationCommandsForField", 0,
                                    1, 0, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    ScriptingClassGetName(klass), field ? field->name : "",
                                    declaring ? ScriptingClassGetName(declaring) : "");
            return nullptr;
        }
        klass = base ? ScriptingClassFromType(base) : nullptr;
        if (klass == nullptr)
            return nullptr;
    }
    for (const BuiltinTypeTraits& e : traits.entries)
        if (e.klass == klass)
            return &e;
    if (ClassTypeCode(klass) == kClassTypeCode && traits.engineObject.klass &&
        ScriptingClassIsSubclassOf(klass, traits.engineObject.klass))
        return &traits.engineObject;
    return nullptr;
}

void EmitSerializationCommandsForField(const CommandBuildContext& context, FieldDescriptor& d, SerializationCommandList& list,
                                       const FieldDescriptor*)
{
    const TransferFunctionScriptingTraits& T = *context.traits;
    const uint8_t variant = context.key.variant;
    const bool serializeReference = FieldHas(d.field, "SerializeReference");

    // Collections: arrays and generic lists.
    if (d.typeCode == kArrayTypeCode || IsGenericList(d.klass))
    {
        ScriptingClassPtr element = nullptr;
        if (d.typeCode == kArrayTypeCode)
            element = d.klass;
        else if (ScriptingFieldPtr items = ListBackingField(d.klass))
            element = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(items));
        // A list whose element type is not known (an open list) holds objects
        // of any class: nothing to declare.
        if (element == nullptr || T.collection == nullptr ||
            (d.typeCode != kArrayTypeCode && element == CorlibClass("System", "Object")))
            return;
        SerializationCommand c = MakeFieldCommand(T.collection, d);
        c.data.elementClass = element;
        c.data.elementTypeCode = ClassTypeCode(element);
        if (const BuiltinTypeTraits* e = FindTransferTraitsForClass(T, element, &d); e && e->array)
        {
            if (variant == 1 && e->referencePass == 0)
                return;
            c.data.metaFlags |= e->metaFlags;
            c.data.elementHandler = e->array;
            list.commands.push_back(c);
            return;
        }
        const int32_t elementCode = c.data.elementTypeCode;
        if (elementCode != kValueTypeCode && elementCode != kClassTypeCode)
            return;
        c.data.elementClassName = ScriptingClassGetName(element);
        if (serializeReference)
        {
            if (IsSerializableScriptClass(element, true) && variant == 0 && T.reference.array)
            {
                c.data.isReference = 1;
                c.data.elementHandler = T.reference.array;
                list.commands.push_back(c);
                list.depthWarningReported = false;
            }
            return;
        }
        if (IsSerializableScriptClass(element, false) && T.nested.array)
        {
            c.data.elementHandler = T.nested.array;
            EmitNested(context, d, element, list, c);
        }
        return;
    }

    // Fixed-size buffers inside structures.
    if (d.typeCode == kValueTypeCode && d.parent != nullptr)
    {
        ScriptingClassPtr fixedAttribute = CorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
        if (fixedAttribute && ScriptingFieldHasAttribute(d.field, fixedAttribute))
        {
            ScriptingFieldPtr element = ScriptingClassGetField(d.klass, "FixedElementField");
            ScriptingClassPtr elementClass = element ? ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(element)) : nullptr;
            for (const BuiltinTypeTraits& e : T.entries)
                if (e.klass == elementClass && elementClass != nullptr && e.fixedBuffer)
                {
                    SerializationCommand c = MakeFieldCommand(e.fixedBuffer, d);
                    c.data.metaFlags = d.metaFlags | e.metaFlags | 0x8000000;
                    c.data.elementClass = d.klass;
                    c.data.elementTypeCode = d.typeCode;
                    list.commands.push_back(c);
                    break;
                }
            return;
        }
    }

    if (const BuiltinTypeTraits* e = FindTransferTraitsForClass(T, d.klass, &d); e && e->single)
    {
        if (variant == 1 && e->referencePass == 0)
            return;
        SerializationCommand c = MakeFieldCommand(e->single, d);
        c.data.metaFlags |= e->metaFlags;
        list.commands.push_back(c);
        return;
    }
    if (d.typeCode == kValueTypeCode || d.typeCode == kClassTypeCode)
    {
        if (serializeReference)
        {
            if (T.reference.single)
            {
                SerializationCommand c = MakeFieldCommand(T.reference.single, d);
                c.data.isReference = 1;
                list.commands.push_back(c);
            }
            return;
        }
        if (IsSerializableScriptClass(d.klass, false) && T.nested.single)
            EmitNested(context, d, d.klass, list, MakeFieldCommand(T.nested.single, d));
    }
}

void BuildCommandsForClass(const CommandBuildContext& context, SerializationCommandList& list, bool isBase,
                           const FieldDescriptor* parent)
{
    if (context.klass == nullptr || context.traits == nullptr)
        return;
    if (!isBase)
        AppendCallback(context, list, "OnBeforeSerialize", true);
    ScriptingClassPtr base = ScriptingClassGetParent(context.klass);
    if (base != nullptr && base != CoreModuleClass("MonoBehaviour") && base != CoreModuleClass("ScriptableObject") &&
        base != CoreModuleClass("Object") && base != CorlibClass("System", "Object") &&
        base != CorlibClass("System", "ValueType") && !IsGenericDictionary(base) &&
        ScriptingClassGetImage(base) != ScriptingGetCorlibImage())
    {
        CommandBuildContext baseContext = context;
        baseContext.klass = base;
        BuildCommandsForClass(baseContext, list, true, nullptr);
    }
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(context.klass, fields);
    for (ScriptingFieldPtr f : fields)
    {
        if (ScriptingFieldGetClass(f) != context.klass)
            continue; // inherited: the base class's walk has it
        FieldDescriptor d;
        d.field = f;
        d.type = ScriptingFieldGetType(f);
        d.klass = d.type ? ScriptingTypeGetClassOrElementClass(d.type) : nullptr;
        d.typeCode = d.type ? ScriptingTypeGetKind(d.type) : 0;
        d.attributeFlags = ScriptingFieldGetFlags(f);
        d.name = ScriptingFieldGetName(f);
        d.key = context.key;
        d.depth = context.depth;
        d.parent = parent;
        if (d.type == nullptr || ScriptingTypeIsByRef(d.type))
            continue;
        if (ShouldTransferField(list, context.klass, context.depth, d))
            EmitSerializationCommandsForField(context, d, list, parent);
    }
    if (!isBase && !(context.key.kind == kScriptTransferRemap && context.key.variant == 0))
        AppendCallback(context, list, "OnAfterDeserialize", false);
}

// ---------------------------------------------------------------------------
// Traits table.

namespace
{
// The traits records by transfer kind id; slots without a record are null.
typedef std::vector<TransferFunctionScriptingTraits*> TransferFunctionScriptingTraitsCache;
std::mutex s_TraitsMutex;
TransferFunctionScriptingTraitsCache s_Traits;
} // namespace

TransferFunctionScriptingTraits* GetTransferTraits(TransferKindKey key)
{
    std::lock_guard<std::mutex> lock(s_TraitsMutex);
    return key.kind >= 0 && size_t(key.kind) < s_Traits.size() ? s_Traits[size_t(key.kind)] : nullptr;
}

void SetTransferTraits(int8_t kind, TransferFunctionScriptingTraits* traits)
{
    if (kind < 0)
        return;
    std::lock_guard<std::mutex> lock(s_TraitsMutex);
    if (s_Traits.size() <= size_t(kind))
        s_Traits.resize(size_t(kind) + 1, nullptr);
    delete s_Traits[size_t(kind)];
    s_Traits[size_t(kind)] = traits;
}

// ---------------------------------------------------------------------------
// The cache: an open-addressing table read without locks. Inserts write the
// value, then publish the key; a growth copies into a new table and publishes
// it. Replaced tables are kept until the next clear (the entries they point at
// go then too), so a reader on any thread never probes freed memory.

namespace SerializationCache
{
namespace
{
struct Bucket
{
    std::atomic<uint64_t> key;
    std::atomic<CacheEntry*> value;
};
struct Table
{
    size_t mask;
    size_t used;
    Table* retired;
    Bucket* buckets;
};
constexpr uint64_t kEmptyKey = 0;

std::atomic<Table*> s_Table{nullptr};
std::mutex s_Mutex;
std::vector<EntryBuilder>* s_Builders = nullptr;
std::vector<ClearListener>* s_ClearListeners = nullptr;

uint64_t KeyOf(ScriptingClassPtr klass) { return ~uint64_t(reinterpret_cast<uintptr_t>(klass)); }

// Keys are complemented class addresses: mix the bits so that neighbouring
// classes spread over the table.
struct CommandsHashMapHasher
{
    size_t operator()(uint64_t key) const
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return size_t(key);
    }
};

Table* NewTable(size_t buckets)
{
    Table* t = new Table{buckets - 1, 0, nullptr, new Bucket[buckets]};
    for (size_t i = 0; i < buckets; ++i)
    {
        t->buckets[i].key.store(kEmptyKey, std::memory_order_relaxed);
        t->buckets[i].value.store(nullptr, std::memory_order_relaxed);
    }
    return t;
}

void FreeTables(Table* t)
{
    while (t)
    {
        Table* next = t->retired;
        delete[] t->buckets;
        delete t;
        t = next;
    }
}

CacheEntry* Find(const Table* t, uint64_t key)
{
    if (t == nullptr)
        return nullptr;
    for (size_t i = CommandsHashMapHasher()(key) & t->mask;; i = (i + 1) & t->mask)
    {
        const uint64_t k = t->buckets[i].key.load(std::memory_order_acquire);
        if (k == key)
            return t->buckets[i].value.load(std::memory_order_relaxed);
        if (k == kEmptyKey)
            return nullptr;
    }
}

void InsertInto(Table* t, uint64_t key, CacheEntry* value)
{
    for (size_t i = CommandsHashMapHasher()(key) & t->mask;; i = (i + 1) & t->mask)
        if (t->buckets[i].key.load(std::memory_order_relaxed) == kEmptyKey)
        {
            t->buckets[i].value.store(value, std::memory_order_relaxed);
            t->buckets[i].key.store(key, std::memory_order_release);
            ++t->used;
            return;
        }
}

void FreeEntries(Table* t)
{
    for (size_t i = 0; t && i <= t->mask; ++i)
        if (t->buckets[i].key.load(std::memory_order_relaxed) != kEmptyKey)
            delete t->buckets[i].value.load(std::memory_order_relaxed);
}

CacheEntry* CreateEntry(ScriptingClassPtr klass)
{
    CacheEntry* entry = new CacheEntry();
    bool depthWarning = false;
    static const TransferKindKey kKeys[] = {{kScriptTransferBinaryRead, 0}, {kScriptTransferBinaryWrite, 0},
                                            {kScriptTransferTypeTree, 0},   {kScriptTransferRemap, 1},
                                            {kScriptTransferRemap, 0},      {kScriptTransferSafeBinaryRead, 0}};
    for (const TransferKindKey& key : kKeys)
    {
        const TransferFunctionScriptingTraits* traits = GetTransferTraits(key);
        if (traits == nullptr || entry->filled >= CacheEntry::kSlots)
            continue;
        CacheEntry::Slot& slot = entry->slots[entry->filled++];
        slot.key = key;
        slot.list.depthWarningReported = depthWarning;
        CommandBuildContext context;
        context.klass = context.startClass = klass;
        context.key = key;
        context.traits = traits;
        BuildCommandsForClass(context, slot.list, false, nullptr);
        depthWarning = slot.list.depthWarningReported;
    }
    std::vector<EntryBuilder> builders;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_Builders)
            builders = *s_Builders;
    }
    for (EntryBuilder b : builders)
        b(klass, *entry, depthWarning);
    return entry;
}

bool InsertEntry(uint64_t key, CacheEntry* entry)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Table* t = s_Table.load(std::memory_order_relaxed);
    if (Find(t, key) != nullptr)
        return false;
    if (t == nullptr || (t->used + 1) * 2 > t->mask + 1)
    {
        Table* grown = NewTable(t ? (t->mask + 1) * 2 : 64);
        for (size_t i = 0; t && i <= t->mask; ++i)
        {
            const uint64_t k = t->buckets[i].key.load(std::memory_order_relaxed);
            if (k != kEmptyKey)
                InsertInto(grown, k, t->buckets[i].value.load(std::memory_order_relaxed));
        }
        if (t)
        {
            grown->retired = t;
            // Keep the chain reachable from the newest table only.
        }
        InsertInto(grown, key, entry);
        s_Table.store(grown, std::memory_order_release);
        return true;
    }
    InsertInto(t, key, entry);
    return true;
}
} // namespace

CacheEntry* GetEntry(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    const uint64_t key = KeyOf(klass);
    for (;;)
    {
        if (CacheEntry* found = Find(s_Table.load(std::memory_order_acquire), key))
            return found;
        CacheEntry* entry = CreateEntry(klass);
        if (InsertEntry(key, entry))
            return entry;
        delete entry; // another thread inserted the class meanwhile
    }
}

const SerializationCommandList* FindCommands(const CacheEntry* entry, TransferKindKey key)
{
    if (entry == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < entry->filled; ++i)
        if (entry->slots[i].key == key)
            return &entry->slots[i].list;
    return nullptr;
}

void Clear()
{
    std::vector<ClearListener> listeners;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        Table* t = s_Table.exchange(nullptr, std::memory_order_acq_rel);
        FreeEntries(t);
        FreeTables(t);
        if (s_ClearListeners)
            listeners = *s_ClearListeners;
    }
    for (ClearListener l : listeners)
        l();
}

size_t GetEntryCount()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Table* t = s_Table.load(std::memory_order_relaxed);
    return t ? t->used : 0;
}

void RegisterCacheEntryBuilder(EntryBuilder builder)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_Builders)
        s_Builders = new std::vector<EntryBuilder>();
    s_Builders->push_back(builder);
}

void UnregisterCacheEntryBuilder(EntryBuilder builder)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Builders)
        s_Builders->erase(std::remove(s_Builders->begin(), s_Builders->end(), builder), s_Builders->end());
}

void RegisterClearListener(ClearListener listener)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_ClearListeners)
        s_ClearListeners = new std::vector<ClearListener>();
    s_ClearListeners->push_back(listener);
}

void UnregisterClearListener(ClearListener listener)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_ClearListeners)
        s_ClearListeners->erase(std::remove(s_ClearListeners->begin(), s_ClearListeners->end(), listener),
                                s_ClearListeners->end());
}
} // namespace SerializationCache

// ---------------------------------------------------------------------------
// Running lists.

void ExecuteSerializationCommands(CommandCursor& cursor, CommandExecutionContext& context)
{
    CommandCursor* outer = context.cursor;
    context.cursor = &cursor;
    while (cursor.next < cursor.end)
    {
        const SerializationCommand& c = *cursor.next++;
        c.handler(c.data, context);
    }
    context.cursor = outer;
}

void RunSubCommands(const TransferFieldInfo& info, CommandExecutionContext& holder, CommandExecutionContext target)
{
    CommandCursor* running = holder.cursor;
    const SerializationCommand* begin = running->next;
    const SerializationCommand* end = begin + std::min<ptrdiff_t>(info.subCommandCount, running->end - begin);
    running->next = end;
    CommandCursor sub{begin, end};
    target.transfer = holder.transfer;
    ExecuteSerializationCommands(sub, target);
}

CommandExecutionContext GetOrCreateFieldObject(const TransferFieldInfo& info, const CommandExecutionContext& holder, bool store)
{
    CommandExecutionContext out;
    out.isReferenceObject = 1;
    out.valueOffset = -1;
    out.transfer = holder.transfer;
    if (holder.object == nullptr)
        return out;
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(holder.FieldAddress(info.offset));
    ScriptingObjectPtr value = *slot;
    if (value == nullptr && info.klass != nullptr && !ScriptingClassIsAbstract(info.klass))
    {
        ScriptingExceptionPtr exception = nullptr;
        value = Scripting::NewObjectAndConstruct(info.klass, &exception);
        if (exception != nullptr)
            value = nullptr;
        if (value != nullptr && store)
            StoreFieldObject(holder, info, value);
    }
    out.object = value;
    out.klass = value ? ScriptingObjectGetClassFast(value) : nullptr;
    return out;
}

void StoreFieldObject(const CommandExecutionContext& holder, const TransferFieldInfo& field, ScriptingObjectPtr object)
{
    if (holder.object != nullptr)
        ScriptingWriteBarrier(holder.FieldAddress(field.offset), object);
}

CollectionAccessor::CollectionAccessor(const CommandExecutionContext& holder, const TransferFieldInfo& field)
    : m_Holder(holder), m_Field(field), m_IsArray(field.typeCode == kArrayTypeCode)
{
    if (m_IsArray || holder.object == nullptr)
        return;
    m_List = static_cast<ScriptingObjectPtr>(GetOrCreateFieldObject(field, holder, false).object);
    if (ScriptingFieldPtr f = ScriptingClassGetField(field.klass, "_items"))
        m_ItemsOffset = ScriptingFieldGetOffset(f);
    if (ScriptingFieldPtr f = ScriptingClassGetField(field.klass, "_size"))
        m_SizeOffset = ScriptingFieldGetOffset(f);
    if (m_ItemsOffset < 0 || m_SizeOffset < 0)
        m_List = nullptr;
}

ArraySlot CollectionAccessor::GetArray() const
{
    ArraySlot slot;
    if (m_Holder.object == nullptr)
        return slot;
    if (m_IsArray)
    {
        slot.array = *reinterpret_cast<ScriptingArrayPtr*>(m_Holder.FieldAddress(m_Field.offset));
        slot.count = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : 0;
        return slot;
    }
    if (m_List == nullptr)
        return slot;
    char* base = reinterpret_cast<char*>(m_List);
    slot.array = *reinterpret_cast<ScriptingArrayPtr*>(base + m_ItemsOffset);
    slot.count = *reinterpret_cast<int32_t*>(base + m_SizeOffset);
    // A size the backing array cannot hold is not trusted.
    if (slot.array == nullptr || slot.count < 0 || slot.count > int32_t(ScriptingArrayLength(slot.array)))
        slot.count = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : 0;
    return slot;
}

void CollectionAccessor::SetArray(ScriptingArrayPtr array, int32_t count)
{
    if (m_Holder.object == nullptr)
        return;
    if (m_IsArray)
    {
        StoreFieldObject(m_Holder, m_Field, reinterpret_cast<ScriptingObjectPtr>(array));
        return;
    }
    if (m_List == nullptr)
        return;
    char* base = reinterpret_cast<char*>(m_List);
    ScriptingWriteBarrier(base + m_ItemsOffset, reinterpret_cast<ScriptingObjectPtr>(array));
    *reinterpret_cast<int32_t*>(base + m_SizeOffset) = count;
    StoreFieldObject(m_Holder, m_Field, m_List);
}

const SerializationCommandList* CommandsForClass(ScriptingClassPtr klass, TransferKindKey key, SerializationCommandList& scratch)
{
    if (const SerializationCommandList* list = SerializationCache::FindCommands(SerializationCache::GetEntry(klass), key))
        return list;
    const TransferFunctionScriptingTraits* traits = GetTransferTraits(key);
    if (traits == nullptr || klass == nullptr)
        return nullptr;
    CommandBuildContext context;
    context.klass = context.startClass = klass;
    context.key = key;
    context.traits = traits;
    BuildCommandsForClass(context, scratch, false, nullptr);
    return &scratch;
}

void RunCommandsOnObject(void* transfer, TransferKindKey key, ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    SerializationCommandList scratch;
    const SerializationCommandList* list = CommandsForClass(ScriptingObjectGetClassFast(object), key, scratch);
    if (list == nullptr)
        return;
    CommandCursor cursor{list->commands.data(), list->commands.data() + list->commands.size()};
    CommandExecutionContext context;
    context.object = object;
    context.klass = ScriptingObjectGetClassFast(object);
    context.transfer = transfer;
    ExecuteSerializationCommands(cursor, context);
}

void TransferScriptObjectWithKey(void* transfer, TransferBase& base, TransferKindKey key, ScriptingObjectPtr object,
                                 ScriptingClassPtr klass, SerializationCache::CacheEntry** rememberedEntry)
{
    if (object == nullptr || klass == nullptr)
        return;
    SerializationCache::CacheEntry* entry = rememberedEntry ? *rememberedEntry : nullptr;
    if (entry == nullptr)
    {
        entry = SerializationCache::GetEntry(klass);
        if (rememberedEntry)
            *rememberedEntry = entry;
    }
    const SerializationCommandList* list = SerializationCache::FindCommands(entry, key);
    SerializationCommandList onDemand;
    if (list == nullptr)
    {
        list = CommandsForClass(klass, key, onDemand);
        if (list == nullptr)
            return;
    }
    ManagedReferenceRegistry registry;
    void* outerContext = base.GetCallerContext();
    base.SetCallerContext(&registry);
    CommandCursor cursor{list->commands.data(), list->commands.data() + list->commands.size()};
    CommandExecutionContext context;
    context.isReferenceObject = 1;
    context.object = object;
    context.klass = klass;
    context.valueOffset = -1;
    context.transfer = transfer;
    ExecuteSerializationCommands(cursor, context);
    const TransferFunctionScriptingTraits* traits = GetTransferTraits(key);
    if (traits && traits->referencesSection && (!registry.objects.empty() || registry.HasPending()))
        traits->referencesSection(registry, context, key);
    base.SetCallerContext(outerContext);
}

// ---------------------------------------------------------------------------
// Managed-reference registry.

int32_t ManagedReferenceRegistry::Register(ScriptingObjectPtr object)
{
    auto found = m_Ids.find(object);
    if (found != m_Ids.end())
        return found->second;
    objects.push_back(object);
    m_Ids.emplace(object, int32_t(objects.size() - 1));
    return int32_t(objects.size() - 1);
}

void ManagedReferenceRegistry::AddFieldFixup(int32_t id, const CommandExecutionContext& holder, int32_t offset,
                                             ScriptingClassPtr fieldClass)
{
    if (id < 0 || holder.object == nullptr)
        return;
    if (size_t(id) >= objects.size() && size_t(id) < objects.size() + 1)
        objects.push_back(nullptr);
    m_Pending.push_back(Location{id, holder.isReferenceObject, holder.object, holder.valueOffset, offset, nullptr, 0, fieldClass});
}

void ManagedReferenceRegistry::AddElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index, ScriptingClassPtr fieldClass)
{
    if (id < 0 || array == nullptr)
        return;
    if (size_t(id) >= objects.size() && size_t(id) < objects.size() + 1)
        objects.push_back(nullptr);
    m_Pending.push_back(Location{id, 0, nullptr, 0, 0, array, index, fieldClass});
}

void ManagedReferenceRegistry::ApplyFixups()
{
    for (const Location& l : m_Pending)
    {
        if (l.id < 0 || size_t(l.id) >= objects.size())
            continue; // an id the stored section never filled
        ScriptingObjectPtr value = objects[size_t(l.id)];
        if (value != nullptr && l.fieldClass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(value), l.fieldClass))
            value = nullptr;
        if (l.array != nullptr)
            ScriptingArraySetObject(l.array, l.index, value);
        else
        {
            CommandExecutionContext holder;
            holder.isReferenceObject = l.isReferenceObject;
            holder.object = l.object;
            holder.valueOffset = l.valueOffset;
            ScriptingWriteBarrier(holder.FieldAddress(l.offset), value);
        }
    }
    m_Pending.clear();
}
