#pragma once
// Script objects' fields in the transfer system. Per script class and transfer
// kind the serialized fields are compiled once into a flat list of fixed-size
// commands (one per field; a nested serializable type is a header command
// followed by its own commands), kept in a process-wide cache that readers
// use without a lock. Running a kind's list over an object transfers it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Scripting/ScriptingApi.h"

// Transfer kind ids; a list is stored under (kind, variant).
enum ScriptTransferKind : int8_t
{
    kScriptTransferBinaryRead = 1,
    kScriptTransferBinaryWrite = 3,
    kScriptTransferSafeBinaryRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
    kScriptTransferJSONWrite = 8,
    kScriptTransferJSONRead = 9,
};

struct TransferKindKey
{
    int8_t kind = 0;
    uint8_t variant = 0;
    bool operator==(const TransferKindKey& o) const { return kind == o.kind && variant == o.variant; }
};

struct CommandExecutionContext;
struct TransferFieldInfo;
struct SerializationCommand;

// The array (and element count) a collection handler gives an element handler.
struct ArraySlot
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1; // -1: there is no holder to read it from
};

typedef void (*CommandHandler)(const TransferFieldInfo& info, CommandExecutionContext& context);
typedef void (*ArrayHandler)(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot);

struct TransferFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    const char* className = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t typeCode = 0;
    int32_t offset = 0; // counts the 16-byte object header, also inside value types
    uint8_t isReference = 0;
    uint32_t metaFlags = 0;
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
    const char* elementClassName = nullptr;
    ArrayHandler elementHandler = nullptr;
    int32_t subCommandCount = 0;
    uint8_t isValueType = 0;
    // Callback commands.
    ScriptingMethodPtr method = nullptr;
    uint8_t before = 0;
    uint8_t after = 0;
};

struct SerializationCommand
{
    CommandHandler handler;
    TransferFieldInfo data;
};

struct SerializationCommandList
{
    std::vector<SerializationCommand> commands;
    bool depthWarningReported = false;
};

// Where a running list stands: the next command and the end of the run.
struct CommandCursor
{
    const SerializationCommand* next;
    const SerializationCommand* end;
};

struct CommandExecutionContext
{
    uint8_t isReferenceObject = 1; // the object starts with a script object header
    void* object = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t valueOffset = -1; // where an embedded value starts inside `object`
    CommandCursor* cursor = nullptr;
    void* transfer = nullptr;

    // A field's address: in a script object at its offset; in an embedded
    // value at the value's start plus the offset less the header the offset counts.
    char* FieldAddress(int32_t fieldOffset) const
    {
        char* base = static_cast<char*>(object);
        return isReferenceObject ? base + fieldOffset : base + valueOffset + fieldOffset - 16;
    }
};

// One built-in field type a kind transfers with dedicated handlers.
struct BuiltinTypeTraits
{
    ScriptingClassPtr klass = nullptr;
    CommandHandler single = nullptr;
    ArrayHandler array = nullptr;
    CommandHandler fixedBuffer = nullptr;
    uint32_t metaFlags = 0;
    uint8_t referencePass = 0;
};

// A field type of the corlib with its handlers.
inline BuiltinTypeTraits CorlibTypeTraits(const char* name, CommandHandler single, ArrayHandler array,
                                          CommandHandler fixedBuffer = nullptr, uint32_t metaFlags = 0)
{
    BuiltinTypeTraits e;
    e.klass = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", name);
    e.single = single;
    e.array = array;
    e.fixedBuffer = fixedBuffer;
    e.metaFlags = metaFlags;
    return e;
}

// The corlib's primitive field types and String, in the order and with the
// meta flags every transfer kind lists them (Boolean as a byte with the
// truth-value rule, Char as a character code). `number(std::type_identity<V>{},
// name, metaFlags)` makes the entry of one number type.
template<class MakeNumber>
void AddPrimitiveTypeTraits(std::vector<BuiltinTypeTraits>& e, MakeNumber number, CommandHandler stringSingle,
                            ArrayHandler stringArray)
{
    e.push_back(number(std::type_identity<int32_t>{}, "Int32", 0u));
    e.push_back(number(std::type_identity<uint8_t>{}, "Boolean", 0x100u));
    e.push_back(number(std::type_identity<float>{}, "Single", 0u));
    e.push_back(CorlibTypeTraits("String", stringSingle, stringArray));
    e.push_back(number(std::type_identity<uint8_t>{}, "Byte", 0u));
    e.push_back(number(std::type_identity<int16_t>{}, "Int16", 0u));
    e.push_back(number(std::type_identity<int64_t>{}, "Int64", 0u));
    e.push_back(number(std::type_identity<uint16_t>{}, "Char", 0x2000000u));
    e.push_back(number(std::type_identity<int8_t>{}, "SByte", 0u));
    e.push_back(number(std::type_identity<uint16_t>{}, "UInt16", 0u));
    e.push_back(number(std::type_identity<uint32_t>{}, "UInt32", 0u));
    e.push_back(number(std::type_identity<uint64_t>{}, "UInt64", 0u));
    e.push_back(number(std::type_identity<double>{}, "Double", 0u));
}

// The objects of the [SerializeReference] fields met while one top object is
// transferred (the id is the index) and, while reading, the locations waiting
// for them.
class ManagedReferenceRegistry
{
public:
    // The object's id: the one it has, else the next (null takes one too).
    int32_t Register(ScriptingObjectPtr object);
    // A location waiting for object `id`; it receives the object only when the
    // object's class fits `fieldClass`.
    void AddFieldFixup(int32_t id, const CommandExecutionContext& holder, int32_t offset, ScriptingClassPtr fieldClass);
    void AddElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index, ScriptingClassPtr fieldClass);
    bool HasPending() const { return !m_Pending.empty(); }
    // Stores every read object into its waiting locations; ids out of range are ignored.
    void ApplyFixups();

    std::vector<ScriptingObjectPtr> objects;

private:
    struct Location
    {
        int32_t id;
        uint8_t isReferenceObject;
        void* object;
        int32_t valueOffset;
        int32_t offset;
        ScriptingArrayPtr array;
        int32_t index;
        ScriptingClassPtr fieldClass;
    };
    std::vector<Location> m_Pending;
    std::unordered_map<ScriptingObjectPtr, int32_t> m_Ids;
};

// The object's id in the registry (its own, else the next; null takes one too).
inline int32_t RegisterManagedReference(ManagedReferenceRegistry& registry, ScriptingObjectPtr object)
{
    return registry.Register(object);
}
// A field or array element waiting for object `id`; an id beyond the objects
// read so far adds one null slot, negative ids are ignored.
inline void AddManagedReferenceFieldFixup(ManagedReferenceRegistry& registry, int32_t id, const CommandExecutionContext& holder,
                                          int32_t offset, ScriptingClassPtr fieldClass)
{
    registry.AddFieldFixup(id, holder, offset, fieldClass);
}
inline void AddManagedReferenceElementFixup(ManagedReferenceRegistry& registry, int32_t id, ScriptingArrayPtr array, int32_t index,
                                            ScriptingClassPtr fieldClass)
{
    registry.AddElementFixup(id, array, index, fieldClass);
}

typedef void (*ReferencesSectionHandler)(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key);

// Per transfer kind: the built-in types in order (first match wins) and the
// structural handlers.
struct TransferFunctionScriptingTraits
{
    ReferencesSectionHandler referencesSection = nullptr;
    std::vector<BuiltinTypeTraits> entries;
    CommandHandler callback = nullptr;
    CommandHandler collection = nullptr;
    BuiltinTypeTraits nested;          // single: nested handler, array: nested-array handler
    BuiltinTypeTraits reference;       // single/array: managed references
    BuiltinTypeTraits engineObject;    // references to engine objects
};

TransferFunctionScriptingTraits* GetTransferTraits(TransferKindKey key);
// Stores a kind's record, growing the table as needed; the table owns it.
void SetTransferTraits(int8_t kind, TransferFunctionScriptingTraits* traits);

// One candidate field while a list is built.
struct FieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr klass = nullptr; // class of the field's type
    ScriptingTypePtr type = nullptr;
    int32_t typeCode = 0;
    uint16_t attributeFlags = 0;
    const char* name = nullptr;
    TransferKindKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const FieldDescriptor* parent = nullptr;
};

struct CommandBuildContext
{
    ScriptingClassPtr klass = nullptr;      // the class whose fields are walked
    ScriptingClassPtr startClass = nullptr; // the class that started the walk
    int32_t depth = 0;
    TransferKindKey key;
    const TransferFunctionScriptingTraits* traits = nullptr;
};

bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth, FieldDescriptor& descriptor);
void BuildCommandsForClass(const CommandBuildContext& context, SerializationCommandList& list, bool isBase,
                           const FieldDescriptor* parent);
void EmitSerializationCommandsForField(const CommandBuildContext& context, FieldDescriptor& descriptor,
                                       SerializationCommandList& list, const FieldDescriptor* parent);
const BuiltinTypeTraits* FindTransferTraitsForClass(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                                                    const FieldDescriptor* field);
bool IsSerializableScriptClass(ScriptingClassPtr klass, bool allowAbstract);

namespace SerializationCache
{
struct CacheEntry
{
    static constexpr int kSlots = 10;
    struct Slot
    {
        TransferKindKey key;
        SerializationCommandList list;
    };
    Slot slots[kSlots];
    uint32_t filled = 0;
};

// The class's entry, built on first use; null for a null class. Lock-free
// when present.
CacheEntry* GetEntry(ScriptingClassPtr klass);
const SerializationCommandList* FindCommands(const CacheEntry* entry, TransferKindKey key);
// Forgets every entry (the script classes are going away). Entries remembered
// elsewhere must be forgotten by the caller's clear list too.
void Clear();
size_t GetEntryCount();

typedef void (*EntryBuilder)(ScriptingClassPtr klass, CacheEntry& entry, bool& depthWarningReported);
void RegisterCacheEntryBuilder(EntryBuilder builder);
void UnregisterCacheEntryBuilder(EntryBuilder builder);
// Called by Clear, so holders of remembered entries drop them.
typedef void (*ClearListener)();
void RegisterClearListener(ClearListener listener);
void UnregisterClearListener(ClearListener listener);
} // namespace SerializationCache

// Runs the commands under the cursor until its end.
void ExecuteSerializationCommands(CommandCursor& cursor, CommandExecutionContext& context);
// Runs the nested command's sub-commands (taken off the running cursor) on `target`.
void RunSubCommands(const TransferFieldInfo& info, CommandExecutionContext& holder, CommandExecutionContext target);

// The object held by a class-typed field; a null field gets a new instance
// (constructor run), stored into the field when `store` is set.
CommandExecutionContext GetOrCreateFieldObject(const TransferFieldInfo& info, const CommandExecutionContext& holder, bool store);

// Stores an object at a class-typed field's address in the holder (with the
// collector's write barrier).
void StoreFieldObject(const CommandExecutionContext& holder, const TransferFieldInfo& field, ScriptingObjectPtr object);

// Uniform access to the array of a collection field: an array field itself,
// or a generic list's backing array and size. A null list field yields a new
// list object that reaches the field only when an array is stored back.
class CollectionAccessor
{
public:
    CollectionAccessor(const CommandExecutionContext& holder, const TransferFieldInfo& field);
    ScriptingClassPtr GetElementClass() const { return m_Field.elementClass; }
    // The current array and its element count (the list's size for a list);
    // count -1 when there is no holder object.
    ArraySlot GetArray() const;
    // Stores the array (and for a list its size, and the list into the field).
    void SetArray(ScriptingArrayPtr array, int32_t count);
    bool IsList() const { return !m_IsArray; }

private:
    const CommandExecutionContext& m_Holder;
    const TransferFieldInfo& m_Field;
    bool m_IsArray;
    ScriptingObjectPtr m_List = nullptr;
    int32_t m_ItemsOffset = -1;
    int32_t m_SizeOffset = -1;
};

// The list of `klass` for `key` (built for this call when the entry has none)
// run over `object`. `rememberedEntry` is a slot that keeps the class's entry
// between calls (a script cache record), or null.
// `base` is `transfer` seen as its TransferBase: its caller context points to
// the object's managed-reference registry during the call.
class TransferBase;
void TransferScriptObjectWithKey(void* transfer, TransferBase& base, TransferKindKey key, ScriptingObjectPtr object,
                                 ScriptingClassPtr klass, SerializationCache::CacheEntry** rememberedEntry);
// The kind's list for `klass` (cached, or built into `scratch`).
const SerializationCommandList* CommandsForClass(ScriptingClassPtr klass, TransferKindKey key, SerializationCommandList& scratch);
// Runs the kind's list for the object's class over a script object.
void RunCommandsOnObject(void* transfer, TransferKindKey key, ScriptingObjectPtr object);
