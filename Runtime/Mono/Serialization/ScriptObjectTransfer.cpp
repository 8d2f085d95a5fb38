// The handlers of the binary read, binary write and type-tree kinds for script
// fields. Stream layout: fields in order; one- and two-byte values, strings and
// arrays are followed by alignment to 4 bytes; arrays are a 32-bit count and
// the elements; engine-object references are (32-bit file id, 64-bit path id).
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace
{
template<class Tr>
constexpr bool kRead = std::is_same_v<Tr, BinaryReadTransfer>;
template<class Tr>
constexpr bool kWrite = std::is_same_v<Tr, BinaryWriteTransfer>;
template<class Tr>
constexpr bool kTree = std::is_same_v<Tr, TypeTreeTransfer>;

constexpr uint32_t kDontCallCallbacks = 0x80;

template<class Tr>
Tr& TransferOf(const CommandExecutionContext& context)
{
    return *static_cast<Tr*>(context.transfer);
}

// The field's storage, or `scratch` when there is no instance: the stream
// stays in step and nothing is stored.
template<class V>
V* FieldOr(const CommandExecutionContext& context, const TransferFieldInfo& info, V& scratch)
{
    return context.object ? reinterpret_cast<V*>(context.FieldAddress(info.offset)) : &scratch;
}

template<class V>
const char* TypeName()
{
    if constexpr (std::is_same_v<V, int8_t>) return "SInt8";
    else if constexpr (std::is_same_v<V, uint8_t>) return "UInt8";
    else if constexpr (std::is_same_v<V, int16_t>) return "SInt16";
    else if constexpr (std::is_same_v<V, uint16_t>) return "UInt16";
    else if constexpr (std::is_same_v<V, int32_t>) return "int";
    else if constexpr (std::is_same_v<V, uint32_t>) return "unsigned int";
    else if constexpr (std::is_same_v<V, int64_t>) return "SInt64";
    else if constexpr (std::is_same_v<V, uint64_t>) return "UInt64";
    else if constexpr (std::is_same_v<V, float>) return "float";
    else return "double";
}

// Reads a stored count, bounded by what is left of the stream: a count that
// cannot fit reads as 0 (the reader marks the rest of the stream corrupt).
uint32_t ReadCount(BinaryReadTransfer& t, size_t minElementSize)
{
    uint32_t count = 0;
    t.Transfer(count, "size");
    return t.CheckCount(count, minElementSize) ? count : 0;
}

ScriptingArrayPtr ArrayForRead(const TransferFieldInfo& info, const ArraySlot& slot, uint32_t count, int32_t elementSize)
{
    if (slot.array != nullptr && ScriptingArrayLength(slot.array) == int64_t(count))
        return slot.array; // same length: refilled in place
    return Scripting::NewArray(info.elementClass, elementSize, count);
}

uint32_t CountForWrite(const ArraySlot& slot)
{
    return slot.array != nullptr && slot.count > 0 ? uint32_t(slot.count) : 0;
}

// Reads a stored array: the bounded count, the array (reused when its length
// matches), `element(array, i)` for each element, then alignment.
template<class F>
void ReadElements(BinaryReadTransfer& t, const TransferFieldInfo& info, ArraySlot& slot, size_t minSize, int32_t elementSize,
                  bool align, F element)
{
    const uint32_t count = ReadCount(t, minSize);
    ScriptingArrayPtr array = ArrayForRead(info, slot, count, elementSize);
    for (uint32_t i = 0; i < count; ++i)
        element(array, int32_t(i));
    if (align)
        t.Align();
    slot.array = array;
    slot.count = int32_t(count);
}

// Writes the slot's count, `element(i)` for each element, then alignment.
template<class F>
void WriteElements(BinaryWriteTransfer& t, const ArraySlot& slot, bool align, F element)
{
    uint32_t count = CountForWrite(slot);
    t.Transfer(count, "size");
    for (uint32_t i = 0; i < count; ++i)
        element(int32_t(i));
    if (align)
        t.Align();
}

// Type tree: the field's "vector" node with its "Array" node, whose "data"
// element `declareElement` declares.
template<class F>
void DeclareVector(TypeTreeTransfer& t, const TransferFieldInfo& info, const char* typeName, bool alignArray, F declareElement)
{
    t.BeginNode(info.name, typeName, nullptr, info.metaFlags);
    t.BeginArrayNode("Array", "Array", nullptr, 0);
    declareElement();
    t.EndArrayNode();
    if (alignArray)
        t.Align();
    t.EndNode();
}

// ---------------------------------------------------------------------------
// Numbers.

template<class Tr, class V>
void SingleValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Tr& t = TransferOf<Tr>(context);
    V scratch{};
    t.TransferWithTypeString(*FieldOr(context, info, scratch), info.name, TypeName<V>(), info.metaFlags);
    if constexpr (sizeof(V) < 4)
        t.Align();
}

template<class Tr, class V>
void ValueArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    Tr& t = TransferOf<Tr>(context);
    if constexpr (kTree<Tr>)
    {
        DeclareVector(t, info, "vector", true, [&] {
            V element{};
            t.TransferWithTypeString(element, "data", TypeName<V>(), 0);
        });
        if constexpr (sizeof(V) < 4)
            t.Align();
    }
    else if constexpr (kRead<Tr>)
    {
        const uint32_t count = ReadCount(t, sizeof(V));
        ScriptingArrayPtr array = ArrayForRead(info, slot, count, sizeof(V));
        if (count != 0)
            t.ReadBytes(ScriptingArrayElementAddress(array, 0, sizeof(V)), size_t(count) * sizeof(V));
        t.Align();
        slot.array = array;
        slot.count = int32_t(count);
    }
    else
    {
        uint32_t count = CountForWrite(slot);
        t.Transfer(count, "size");
        t.WriteTypelessBytes(count * uint32_t(sizeof(V)), count ? ScriptingArrayElementAddress(slot.array, 0, sizeof(V)) : nullptr);
    }
}

// Fixed-size buffers of a primitive inside a structure: stored as an array of
// the element type. The whole capacity (the buffer type's value size over the
// element size) is written; a read copies no more than the capacity and leaves
// elements past the stored count as they were.
template<class V>
uint32_t FixedBufferCapacity(const TransferFieldInfo& info)
{
    return info.elementClass ? uint32_t(ScriptingClassArrayElementSize(info.elementClass)) / uint32_t(sizeof(V)) : 0;
}

template<class V>
void CopyIntoFixedBuffer(const TransferFieldInfo& info, const CommandExecutionContext& context, const dynamic_array<V>& values)
{
    if (context.object == nullptr)
        return;
    const size_t count = std::min<size_t>(values.size(), FixedBufferCapacity<V>(info));
    if (count != 0)
        std::memcpy(context.FieldAddress(info.offset), values.data(), count * sizeof(V));
}

template<class Tr, class V>
void FixedBuffer(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Tr& t = TransferOf<Tr>(context);
    if constexpr (kTree<Tr>)
    {
        DeclareVector(t, info, "vector", true, [&] {
            V element{};
            t.TransferWithTypeString(element, "data", TypeName<V>(), 0);
        });
        if constexpr (sizeof(V) < 4)
            t.Align();
    }
    else if constexpr (kRead<Tr>)
    {
        const uint32_t count = ReadCount(t, sizeof(V));
        dynamic_array<V> values(kMemTempAlloc);
        values.resize_uninitialized(count);
        if (count != 0)
            t.ReadBytes(values.data(), size_t(count) * sizeof(V));
        t.Align();
        CopyIntoFixedBuffer(info, context, values);
    }
    else if constexpr (kWrite<Tr>)
    {
        uint32_t count = FixedBufferCapacity<V>(info);
        dynamic_array<V> values(kMemTempAlloc);
        values.resize_initialized(count, V{});
        if (context.object != nullptr && count != 0)
            std::memcpy(values.data(), context.FieldAddress(info.offset), size_t(count) * sizeof(V));
        t.Transfer(count, "size");
        t.WriteTypelessBytes(count * uint32_t(sizeof(V)), count ? values.data() : nullptr);
    }
    else if constexpr (std::is_same_v<Tr, SafeBinaryRead>)
    {
        dynamic_array<V> values(kMemTempAlloc);
        t.TransferWithTypeString(values, info.name, "vector");
        if (t.DidReadLastField())
            CopyIntoFixedBuffer(info, context, values);
    }
}

// ---------------------------------------------------------------------------
// Strings.

// The text of a script string up to its first zero byte.
core::string TextOf(const void* slot)
{
    core::string text = Scripting::StringFieldToCore(slot);
    text.resize(std::strlen(text.c_str()));
    return text;
}

ScriptingStringPtr StringOf(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), std::strlen(text.c_str()));
}

template<class Tr>
void StringValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Tr& t = TransferOf<Tr>(context);
    void* slot = context.object ? context.FieldAddress(info.offset) : nullptr;
    core::string text;
    if constexpr (kWrite<Tr>)
        if (slot)
            text = TextOf(slot);
    t.TransferString(text, info.name, info.metaFlags);
    if constexpr (!kTree<Tr>)
        t.Align();
    if constexpr (kRead<Tr>)
        if (slot)
            ScriptingWriteBarrier(slot, reinterpret_cast<ScriptingObjectPtr>(StringOf(text)));
}

template<class Tr>
void StringArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    Tr& t = TransferOf<Tr>(context);
    constexpr int32_t kSlotSize = int32_t(sizeof(void*));
    if constexpr (kTree<Tr>)
    {
        DeclareVector(t, info, "vector", true, [&] {
            core::string element;
            t.TransferString(element, "data", 0);
        });
    }
    else if constexpr (kRead<Tr>)
        ReadElements(t, info, slot, 4, kSlotSize, true, [&](ScriptingArrayPtr array, int32_t i) {
            core::string text;
            t.TransferString(text, "data", 0);
            t.Align();
            ScriptingArraySetObject(array, i, reinterpret_cast<ScriptingObjectPtr>(StringOf(text)));
        });
    else
        WriteElements(t, slot, true, [&](int32_t i) {
            core::string text = TextOf(ScriptingArrayElementAddress(slot.array, i, kSlotSize));
            t.TransferString(text, "data", 0);
            t.Align();
        });
}

// ---------------------------------------------------------------------------
// References to engine objects.

core::string PPtrTypeName(ScriptingClassPtr klass)
{
    return core::string("PPtr<$") + (klass ? ScriptingClassGetName(klass) : "") + ">";
}

void DeclarePPtr(TypeTreeTransfer& t, const char* name, ScriptingClassPtr klass, uint32_t metaFlags)
{
    const core::string typeName = PPtrTypeName(klass);
    t.BeginNode(name, typeName.c_str(), nullptr, metaFlags);
    int32_t fileID = 0;
    int64_t pathID = 0;
    t.TransferWithTypeString(fileID, "m_FileID", "int", 0x800001);
    t.TransferWithTypeString(pathID, "m_PathID", "SInt64", 0x800001);
    t.EndNode();
}

int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    const Object* native = wrapper ? static_cast<const Object*>(ScriptingObjectGetCachedPtr(wrapper)) : nullptr;
    return native ? native->GetInstanceID() : 0;
}

// The wrapper of the stored id, only when its class fits the field's; any
// other object (or none) reads as null.
ScriptingObjectPtr ResolveReference(const TransferBase& t, int32_t instanceID, ScriptingClassPtr fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForTransfer(instanceID, fieldClass, t.GetFlags());
    if (wrapper == nullptr || fieldClass == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), fieldClass))
        return nullptr;
    return wrapper;
}

template<class Tr>
void EngineObjectValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Tr& t = TransferOf<Tr>(context);
    if constexpr (kTree<Tr>)
        DeclarePPtr(t, info.name, info.klass, info.metaFlags);
    else
    {
        ScriptingObjectPtr* slot = context.object ? reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset)) : nullptr;
        int32_t instanceID = 0;
        if constexpr (kWrite<Tr>)
            instanceID = slot ? InstanceIDOf(*slot) : 0;
        t.TransferPPtr(instanceID, nullptr);
        if constexpr (kRead<Tr>)
            if (slot)
                ScriptingWriteBarrier(slot, ResolveReference(t, instanceID, info.klass));
    }
}

template<class Tr>
void EngineObjectArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    Tr& t = TransferOf<Tr>(context);
    constexpr int32_t kSlotSize = int32_t(sizeof(void*));
    if constexpr (kTree<Tr>)
        DeclareVector(t, info, "vector", false, [&] { DeclarePPtr(t, "data", info.elementClass, 0); });
    else if constexpr (kRead<Tr>)
        ReadElements(t, info, slot, 12, kSlotSize, true, [&](ScriptingArrayPtr array, int32_t i) {
            int32_t instanceID = 0;
            t.TransferPPtr(instanceID, nullptr);
            ScriptingArraySetObject(array, i, ResolveReference(t, instanceID, info.elementClass));
        });
    else
        WriteElements(t, slot, true, [&](int32_t i) {
            int32_t instanceID = InstanceIDOf(ScriptingArrayGetObject(slot.array, i));
            t.TransferPPtr(instanceID, nullptr);
        });
}

// ---------------------------------------------------------------------------
// Nested serializable classes and structures.

// A structure is transferred in place; a class through the object the field
// holds, created (and stored) when null.
CommandExecutionContext NestedTarget(const TransferFieldInfo& info, const CommandExecutionContext& holder, bool create)
{
    if (info.isValueType)
    {
        CommandExecutionContext target;
        target.isReferenceObject = 0;
        target.object = holder.object;
        target.klass = info.klass;
        target.valueOffset = holder.isReferenceObject ? info.offset : holder.valueOffset + info.offset - 16;
        return target;
    }
    if (!create)
    {
        CommandExecutionContext target;
        target.klass = info.klass;
        return target;
    }
    return GetOrCreateFieldObject(info, holder, true);
}

// The context of a nested value for the remap and conversion-read kinds: the
// structure in place, or the class object of the field (created when null).
CommandExecutionContext ResolveNestedRemapState(const TransferFieldInfo& info, const CommandExecutionContext& holder)
{
    return NestedTarget(info, holder, true);
}
CommandExecutionContext ResolveNestedSafeBinaryReadState(const TransferFieldInfo& info, const CommandExecutionContext& holder)
{
    return NestedTarget(info, holder, true);
}

template<class Tr>
void NestedValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if constexpr (kTree<Tr>)
    {
        Tr& t = TransferOf<Tr>(context);
        t.BeginNode(info.name, info.className, nullptr, info.metaFlags);
        RunSubCommands(info, context, NestedTarget(info, context, false));
        t.EndNode();
    }
    else
        RunSubCommands(info, context, NestedTarget(info, context, true));
}

template<class Tr>
void NestedArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    Tr& t = TransferOf<Tr>(context);
    // The element's commands follow this one; every element runs them.
    CommandCursor* running = context.cursor;
    const SerializationCommand* begin = running->next;
    const SerializationCommand* end = begin + std::min<ptrdiff_t>(info.subCommandCount, running->end - begin);
    running->next = end;
    auto runOn = [&](CommandExecutionContext target) {
        CommandCursor sub{begin, end};
        target.transfer = context.transfer;
        ExecuteSerializationCommands(sub, target);
    };
    const bool valueType = ScriptingClassIsValueType(info.elementClass);
    const int32_t elementSize = ScriptingClassArrayElementSize(info.elementClass);
    auto elementContext = [&](ScriptingArrayPtr array, uint32_t i, bool create) {
        CommandExecutionContext target;
        target.klass = info.elementClass;
        if (valueType)
        {
            target.isReferenceObject = 0;
            target.object = ScriptingArrayElementAddress(array, int32_t(i), size_t(elementSize));
            target.valueOffset = 0;
            return target;
        }
        ScriptingObjectPtr element = ScriptingArrayGetObject(array, int32_t(i));
        if (element == nullptr && create)
        {
            ScriptingExceptionPtr exception = nullptr;
            element = Scripting::NewObjectAndConstruct(info.elementClass, &exception);
            if (exception != nullptr)
                element = nullptr;
            ScriptingArraySetObject(array, int32_t(i), element);
        }
        target.object = element;
        return target;
    };
    if constexpr (kTree<Tr>)
    {
        const char* typeName = info.elementClassName ? info.elementClassName : "Generic Mono";
        t.BeginNode(info.name, typeName, nullptr, info.metaFlags);
        t.BeginArrayNode("Array", "Array", nullptr, 0);
        t.BeginNode("data", typeName, nullptr, 0);
        CommandExecutionContext target;
        target.klass = info.elementClass;
        runOn(target);
        t.EndNode();
        t.EndArrayNode();
        t.EndNode();
    }
    else if constexpr (kRead<Tr>)
        ReadElements(t, info, slot, 1, elementSize, false,
                     [&](ScriptingArrayPtr array, int32_t i) { runOn(elementContext(array, uint32_t(i), true)); });
    else if constexpr (kWrite<Tr>)
        WriteElements(t, slot, false, [&](int32_t i) { runOn(elementContext(slot.array, uint32_t(i), true)); });
    else
    {
        for (uint32_t i = 0; i < CountForWrite(slot); ++i)
            runOn(elementContext(slot.array, i, true));
    }
}

// ---------------------------------------------------------------------------
// Collections: arrays and generic lists, through their backing array.

template<class Tr>
void Collection(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    // Type trees only declare: they read no array from the object.
    if constexpr (kTree<Tr>)
    {
        ArraySlot slot;
        info.elementHandler(info, context, slot);
        return;
    }
    CollectionAccessor accessor(context, info);
    ArraySlot slot = accessor.GetArray();
    const ScriptingArrayPtr before = slot.array;
    const int32_t countBefore = slot.count;
    info.elementHandler(info, context, slot);
    if constexpr (kRead<Tr> || std::is_same_v<Tr, SafeBinaryRead>)
    {
        if (context.object == nullptr || (slot.array == before && slot.count == countBefore))
            return;
        accessor.SetArray(slot.array, slot.count);
    }
    else if constexpr (std::is_same_v<Tr, PPtrRemapTransfer>)
    {
        // A write-back pass leaves an empty array in a null array field.
        if (context.object != nullptr && !accessor.IsList() && before == nullptr && TransferOf<Tr>(context).IsReadingPPtr())
            ScriptingWriteBarrier(context.FieldAddress(info.offset),
                                  reinterpret_cast<ScriptingObjectPtr>(Scripting::NewArray(
                                      info.elementClass, ScriptingClassArrayElementSize(info.elementClass), 0)));
    }
}

// ---------------------------------------------------------------------------
// Managed references ([SerializeReference]): fields hold a 32-bit id; the
// objects follow the top object's fields in a references section, each as its
// class's description ("class", "ns", "asm") and its fields, ended by a marker.

const char* const kEndClass = "Terminus";
const char* const kEndNamespace = "QueltEngine.DMAT";
const char* const kEndAssembly = "FAKE_ASM";

ManagedReferenceRegistry& RegistryOf(const CommandExecutionContext& context)
{
    return *static_cast<ManagedReferenceRegistry*>(static_cast<TransferBase*>(context.transfer)->GetCallerContext());
}

struct ReferencedManagedType
{
    core::string className, nameSpace, assembly;
};

ScriptingClassPtr ClassOfReferenced(ScriptingObjectPtr object)
{
    return object ? ScriptingObjectGetClassFast(object) : nullptr;
}

// A null object (no class) is described by three empty strings.
ReferencedManagedType DescribeReferencedManagedType(ScriptingClassPtr klass)
{
    ReferencedManagedType d;
    if (klass == nullptr)
        return d;
    ScriptingClassPtr outermost = klass;
    d.className = ScriptingClassGetName(klass);
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringClass(klass); outer; outer = ScriptingClassGetDeclaringClass(outer))
    {
        d.className = core::string(ScriptingClassGetName(outer)) + "/" + d.className;
        outermost = outer;
    }
    d.nameSpace = ScriptingClassGetNamespace(outermost);
    d.assembly = ScriptingClassGetAssemblyName(klass);
    return d;
}

// Only a serializable class of the loaded script assemblies is instantiated
// from a stored description.
ScriptingClassPtr ResolveReferencedManagedType(const ReferencedManagedType& d)
{
    if (d.className.empty() || d.assembly.empty())
        return nullptr;
    // Assemblies are named without their ".dll" in descriptions.
    ScriptingClassPtr klass = FindScriptingClass(d.assembly.c_str(), d.nameSpace.c_str(), d.className.c_str());
    if (klass == nullptr)
        klass = FindScriptingClass((d.assembly + ".dll").c_str(), d.nameSpace.c_str(), d.className.c_str());
    return IsSerializableScriptClass(klass, false) ? klass : nullptr;
}

bool IsEndMarker(const ReferencedManagedType& d)
{
    return d.className == kEndClass && d.nameSpace == kEndNamespace && d.assembly == kEndAssembly;
}

template<class Tr>
void TransferDescription(Tr& t, ReferencedManagedType& d)
{
    t.TransferString(d.className, "class", 0);
    t.Align();
    t.TransferString(d.nameSpace, "ns", 0);
    t.Align();
    t.TransferString(d.assembly, "asm", 0);
    t.Align();
}

template<class Tr>
void ReferenceValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Tr& t = TransferOf<Tr>(context);
    ManagedReferenceRegistry& registry = RegistryOf(context);
    ScriptingObjectPtr* slot = context.object ? reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset)) : nullptr;
    if constexpr (kTree<Tr>)
    {
        RegisterManagedReference(registry, slot ? *slot : nullptr);
        t.BeginNode(info.name, "managedReference", nullptr, 0);
        t.GetCurrentNode().GetNodeMutable()->m_TypeFlags |= 2;
        int32_t id = 0;
        t.TransferWithTypeString(id, "id", "int", 0);
        t.EndNode();
    }
    else if constexpr (kWrite<Tr>)
    {
        int32_t id = RegisterManagedReference(registry, slot ? *slot : nullptr);
        t.Transfer(id, "id");
    }
    else if constexpr (kRead<Tr>)
    {
        int32_t id = -1;
        t.Transfer(id, "id");
        AddManagedReferenceFieldFixup(registry, id, context, info.offset, info.klass);
    }
    else // reference remap
        RegisterManagedReference(registry, slot ? *slot : nullptr);
}

template<class Tr>
void ReferenceArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    Tr& t = TransferOf<Tr>(context);
    ManagedReferenceRegistry& registry = RegistryOf(context);
    constexpr int32_t kSlotSize = int32_t(sizeof(void*));
    if constexpr (kTree<Tr>)
    {
        t.BeginNode(info.name, info.elementClassName ? info.elementClassName : "Generic Mono", nullptr, info.metaFlags);
        t.BeginArrayNode("Array", "Array", nullptr, 0);
        t.BeginNode("data", "ManagedRefArrayItem", nullptr, 0);
        t.BeginNode("reference", "managedReference", nullptr, 0);
        t.GetCurrentNode().GetNodeMutable()->m_TypeFlags |= 2;
        int32_t id = 0;
        t.TransferWithTypeString(id, "id", "int", 0);
        t.EndNode();
        t.EndNode();
        t.EndArrayNode();
        t.GetCurrentNode().GetNodeMutable()->m_TypeFlags |= 8;
        t.EndNode();
        if (registry.objects.empty())
            RegisterManagedReference(registry, nullptr);
    }
    else if constexpr (kWrite<Tr>)
        WriteElements(t, slot, false, [&](int32_t i) {
            int32_t id = RegisterManagedReference(registry, ScriptingArrayGetObject(slot.array, i));
            t.Transfer(id, "id");
        });
    else if constexpr (kRead<Tr>)
        ReadElements(t, info, slot, 4, kSlotSize, false, [&](ScriptingArrayPtr array, int32_t i) {
            int32_t id = -1;
            t.Transfer(id, "id");
            AddManagedReferenceElementFixup(registry, id, array, i, info.elementClass);
        });
    else
    {
        for (uint32_t i = 0; i < CountForWrite(slot); ++i)
            RegisterManagedReference(registry, ScriptingArrayGetObject(slot.array, int32_t(i)));
    }
}

void WriteReferences(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    BinaryWriteTransfer& t = TransferOf<BinaryWriteTransfer>(top);
    // Objects written may register further objects: the length is re-read.
    for (size_t i = 0; i < registry.objects.size(); ++i)
    {
        ReferencedManagedType d = DescribeReferencedManagedType(ClassOfReferenced(registry.objects[i]));
        TransferDescription(t, d);
        RunCommandsOnObject(top.transfer, key, registry.objects[i]);
    }
    ReferencedManagedType end{kEndClass, kEndNamespace, kEndAssembly};
    TransferDescription(t, end);
}

void ReadReferences(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    BinaryReadTransfer& t = TransferOf<BinaryReadTransfer>(top);
    if (!registry.HasPending())
        return;
    bool ended = false;
    for (size_t i = 0; i < registry.objects.size(); ++i)
    {
        ReferencedManagedType d;
        TransferDescription(t, d);
        if (IsEndMarker(d))
        {
            ended = true;
            break;
        }
        ScriptingClassPtr klass = ResolveReferencedManagedType(d);
        if (klass == nullptr && !(d.className.empty() && d.nameSpace.empty() && d.assembly.empty()))
        {
            // The entry's data has no stored length: a class that cannot be
            // resolved ends the section, and the later ids stay null.
            ended = true;
            break;
        }
        if (klass == nullptr)
            continue; // a null reference
        ScriptingObjectPtr instance = Scripting::NewObject(klass);
        registry.objects[i] = instance;
        RunCommandsOnObject(top.transfer, key, instance);
    }
    if (!ended)
    {
        ReferencedManagedType end;
        TransferDescription(t, end);
    }
    registry.ApplyFixups();
}

void DeclareReferences(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    if (registry.objects.empty())
        return;
    TypeTreeTransfer& t = TransferOf<TypeTreeTransfer>(top);
    t.BeginNode("references", "ManagedReferencesRegistry", nullptr, 1);
    t.BeginNode("xxxxxxxx", "ReferencedObject", nullptr, 0);
    t.BeginNode("type", "ReferencedManagedType", nullptr, 0x200000);
    ReferencedManagedType d;
    t.TransferString(d.className, "class", 0);
    t.TransferString(d.nameSpace, "ns", 0);
    t.TransferString(d.assembly, "asm", 0);
    t.EndNode();
    t.BeginNode("data", "ReferencedObjectData", nullptr, 0);
    t.EndNode();
    t.EndNode();
    t.GetCurrentNode().GetNodeMutable()->m_TypeFlags |= 4;
    t.EndNode();

    // Every referenced class's own tree goes to the type-tree cache, for later
    // reads through stored trees; declaring may register further objects.
    for (size_t i = 0; i < registry.objects.size(); ++i)
    {
        ScriptingObjectPtr object = registry.objects[i];
        if (object == nullptr)
            continue;
        ScriptingClassPtr klass = ScriptingObjectGetClassFast(object);
        TypeTree tree;
        TypeTreeTransfer declare(tree, t.GetFlags(), object, size_t(ScriptingClassGetInstanceSize(klass)));
        declare.SetCallerContext(&registry);
        declare.BeginNode("Base", ScriptingClassGetName(klass), object, 0);
        RunCommandsOnObject(&declare, key, object);
        declare.EndNode();
        const ReferencedManagedType d = DescribeReferencedManagedType(ClassOfReferenced(object));
        TypeTreeCache::AddTypeTree(TypeTreeCache::GetScriptClassHash(d.assembly.c_str(), d.nameSpace.c_str(), d.className.c_str()),
                                   t.GetFlags(), tree);
    }
}

void RemapReferences(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    PPtrRemapTransfer& t = TransferOf<PPtrRemapTransfer>(top);
    t.PushMetaFlag(1);
    for (size_t i = 0; i < registry.objects.size(); ++i)
    {
        if (registry.objects[i] == nullptr)
            continue;
        if (ManagedObjectVisitor* visitor = t.GetManagedObjectVisitor())
            visitor->Visit(registry.objects[i], t.GetMetaFlags());
        RunCommandsOnObject(top.transfer, key, registry.objects[i]);
    }
    t.PopMetaFlag();
}

// ---------------------------------------------------------------------------
// Serialization callbacks.

template<class Tr>
void Callback(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (!context.isReferenceObject || context.object == nullptr)
        return;
    const uint32_t flags = TransferOf<Tr>(context).GetFlags();
    bool run = false;
    if constexpr (kRead<Tr> || std::is_same_v<Tr, SafeBinaryRead>)
        run = info.after && !(flags & kDontCallCallbacks);
    else if constexpr (kWrite<Tr>)
        run = info.before && !(flags & kDontCallCallbacks);
    else if constexpr (std::is_same_v<Tr, PPtrRemapTransfer>)
        run = info.before ? !(flags & kDontCallCallbacks) : TransferOf<Tr>(context).IsReadingPPtr();
    if (!run)
        return;
    ScriptingInvocation invocation(static_cast<ScriptingObjectPtr>(context.object), info.method, 0);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---------------------------------------------------------------------------
// Reference remapping: only engine-object references matter. Every reference
// is reported to the functor (id 0 for null and destroyed objects) and stored
// back as the object of the resulting id; the id changes only with write-back.


int32_t RemapID(PPtrRemapTransfer& t, int32_t instanceID)
{
    GenerateIDFunctor* functor = t.GetIDFunctor();
    if (functor == nullptr)
        return instanceID;
    const int32_t result = functor->RemapInstanceID(instanceID, t.GetMetaFlags());
    return t.IsReadingPPtr() ? result : instanceID;
}

struct MetaFlagScope
{
    MetaFlagScope(PPtrRemapTransfer& t, uint32_t flags) : transfer(t), pushed(flags != 0)
    {
        if (pushed)
            transfer.PushMetaFlag(flags);
    }
    ~MetaFlagScope()
    {
        if (pushed)
            transfer.PopMetaFlag();
    }
    PPtrRemapTransfer& transfer;
    bool pushed;
};

void RemapNothing(const TransferFieldInfo&, CommandExecutionContext&) {}
void RemapNothingArray(const TransferFieldInfo&, CommandExecutionContext&, ArraySlot&) {}

void RemapEngineObject(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object == nullptr)
        return;
    PPtrRemapTransfer& t = TransferOf<PPtrRemapTransfer>(context);
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset));
    int32_t id;
    {
        MetaFlagScope scope(t, info.metaFlags);
        id = RemapID(t, InstanceIDOf(*slot));
    }
    ScriptingWriteBarrier(slot, ResolveReference(t, id, info.klass));
}

void RemapEngineObjectArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    if (slot.array == nullptr || slot.count <= 0)
        return;
    PPtrRemapTransfer& t = TransferOf<PPtrRemapTransfer>(context);
    std::vector<int32_t> ids(size_t(slot.count));
    for (int32_t i = 0; i < slot.count; ++i)
        ids[size_t(i)] = InstanceIDOf(ScriptingArrayGetObject(slot.array, i));
    {
        MetaFlagScope scope(t, info.metaFlags);
        for (int32_t& id : ids)
            id = RemapID(t, id);
    }
    for (int32_t i = 0; i < slot.count; ++i)
        ScriptingArraySetObject(slot.array, i, ResolveReference(t, ids[size_t(i)], info.elementClass));
}

void RemapNested(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    CommandExecutionContext target = ResolveNestedRemapState(info, context);
    MetaFlagScope scope(TransferOf<PPtrRemapTransfer>(context), info.metaFlags);
    RunSubCommands(info, context, target);
}

void RemapNestedArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    MetaFlagScope scope(TransferOf<PPtrRemapTransfer>(context), info.metaFlags);
    NestedArray<PPtrRemapTransfer>(info, context, slot);
}

void RemapCollection(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Collection<PPtrRemapTransfer>(info, context);
}

void RemapCallback(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    Callback<PPtrRemapTransfer>(info, context);
}

// ---------------------------------------------------------------------------
// Conversion reading through the stored type tree: fields are looked up by
// name, converted when stored under another number type, and left alone when
// missing. Counts are bounded by the bytes left in the object's data.

// The number of elements of at least `minSize` bytes that can still follow.
int32_t BoundedCount(SafeBinaryRead& t, int32_t count, size_t minSize)
{
    const uint64_t at = t.GetCurrentBytePosition();
    const uint64_t end = t.GetCachedReader().GetMaxPosition();
    const uint64_t room = end > at ? (end - at) / minSize : 0;
    return count < 0 ? 0 : int32_t(std::min<uint64_t>(uint64_t(count), room));
}

template<class V>
void SafeValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    V scratch{};
    TransferOf<SafeBinaryRead>(context).TransferWithTypeString(*FieldOr(context, info, scratch), info.name, TypeName<V>());
}

template<class V>
void SafeValueArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    dynamic_array<V> values(kMemTempAlloc);
    t.TransferWithTypeString(values, info.name, "vector");
    if (!t.DidReadLastField())
        return;
    const uint32_t count = uint32_t(values.size());
    ScriptingArrayPtr array = ArrayForRead(info, slot, count, sizeof(V));
    if (count)
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(V)), values.data(), size_t(count) * sizeof(V));
    slot.array = array;
    slot.count = int32_t(count);
}

void SafeString(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    core::string text;
    t.TransferString(text, info.name, 0);
    if (t.DidReadLastField() && context.object)
        ScriptingWriteBarrier(context.FieldAddress(info.offset), reinterpret_cast<ScriptingObjectPtr>(StringOf(text)));
}

void SafeStringArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    std::vector<core::string> values;
    t.TransferWithTypeString(values, info.name, "vector");
    if (!t.DidReadLastField())
        return;
    const uint32_t count = uint32_t(values.size());
    ScriptingArrayPtr array = ArrayForRead(info, slot, count, int32_t(sizeof(void*)));
    for (uint32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, int32_t(i), reinterpret_cast<ScriptingObjectPtr>(StringOf(values[i])));
    slot.array = array;
    slot.count = int32_t(count);
}

void SafeEngineObject(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    int32_t instanceID = 0;
    if (t.EnterField(info.name, "PPtr<$>", nullptr, 1) == SafeBinaryRead::kNotFound)
        return;
    t.TransferPPtr(instanceID, nullptr);
    t.LeaveField();
    if (t.DidReadLastField() && context.object)
    {
        ScriptingWriteBarrier(context.FieldAddress(info.offset), ResolveReference(t, instanceID, info.klass));
    }
}

// Walks a stored container of `name`: `begin(count)` once the stored count is
// known (bounded), then `element(i)` for every stored "data" element found.
template<class Begin, class Element>
bool SafeContainer(SafeBinaryRead& t, const char* name, const char* typeName, const char* elementType, size_t minSize,
                   Begin begin, Element element)
{
    if (t.EnterField(name, typeName, nullptr, 1) == SafeBinaryRead::kNotFound)
        return false;
    int32_t count = 0;
    if (t.EnterArrayField("Array", "Array", count) != SafeBinaryRead::kNotFound)
    {
        count = BoundedCount(t, count, minSize);
        begin(count);
        for (int32_t i = 0; i < count; ++i)
        {
            if (t.EnterField("data", elementType, nullptr, 1) == SafeBinaryRead::kNotFound)
                continue;
            element(i);
            t.LeaveField();
        }
        t.LeaveArrayField();
    }
    else
        begin(0);
    t.LeaveField();
    return true;
}

void SafeEngineObjectArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    ScriptingArrayPtr array = nullptr;
    SafeContainer(
        t, info.name, "vector", "PPtr<$>", 12,
        [&](int32_t count) {
            array = ArrayForRead(info, slot, uint32_t(count), int32_t(sizeof(void*)));
            slot.array = array;
            slot.count = count;
        },
        [&](int32_t i) {
            int32_t instanceID = 0;
            t.TransferPPtr(instanceID, nullptr);
            ScriptingArraySetObject(array, i, ResolveReference(t, instanceID, info.elementClass));
        });
}

void SafeNested(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    CommandExecutionContext target = ResolveNestedSafeBinaryReadState(info, context);
    CommandCursor* running = context.cursor;
    const SerializationCommand* begin = running->next;
    const SerializationCommand* end = begin + std::min<ptrdiff_t>(info.subCommandCount, running->end - begin);
    running->next = end;
    if (t.EnterField(info.name, info.className, nullptr, 1) == SafeBinaryRead::kNotFound)
        return;
    CommandCursor sub{begin, end};
    target.transfer = context.transfer;
    ExecuteSerializationCommands(sub, target);
    t.LeaveField();
}

void SafeNestedArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    CommandCursor* running = context.cursor;
    const SerializationCommand* begin = running->next;
    const SerializationCommand* end = begin + std::min<ptrdiff_t>(info.subCommandCount, running->end - begin);
    running->next = end;
    const bool valueType = ScriptingClassIsValueType(info.elementClass);
    const int32_t elementSize = ScriptingClassArrayElementSize(info.elementClass);
    const char* typeName = info.elementClassName ? info.elementClassName : "Generic Mono";
    ScriptingArrayPtr array = nullptr;
    SafeContainer(
        t, info.name, typeName, typeName, 1,
        [&](int32_t count) {
            array = ArrayForRead(info, slot, uint32_t(count), elementSize);
            slot.array = array;
            slot.count = count;
        },
        [&](int32_t i) {
            CommandExecutionContext target;
            target.klass = info.elementClass;
            target.transfer = context.transfer;
            if (valueType)
            {
                target.isReferenceObject = 0;
                target.object = ScriptingArrayElementAddress(array, i, size_t(elementSize));
                target.valueOffset = 0;
            }
            else
            {
                ScriptingObjectPtr element = ScriptingArrayGetObject(array, i);
                if (element == nullptr)
                {
                    ScriptingExceptionPtr exception = nullptr;
                    element = Scripting::NewObjectAndConstruct(info.elementClass, &exception);
                    if (exception != nullptr)
                        element = nullptr;
                    ScriptingArraySetObject(array, i, element);
                }
                target.object = element;
            }
            CommandCursor sub{begin, end};
            ExecuteSerializationCommands(sub, target);
        });
}

// A stored reference's id: `name` ("managedReference") holding "id".
bool ReadManagedReferenceId(SafeBinaryRead& t, int32_t& id, const char* name)
{
    if (t.EnterField(name, "managedReference", nullptr, 1) == SafeBinaryRead::kNotFound)
        return false;
    id = -1;
    t.TransferWithTypeString(id, "id", "int");
    const bool found = t.DidReadLastField();
    t.LeaveField();
    return found;
}

void SafeReference(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    int32_t id = -1;
    if (ReadManagedReferenceId(t, id, info.name))
        RegistryOf(context).AddFieldFixup(id, context, info.offset, info.klass);
}

void SafeReferenceArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(context);
    ManagedReferenceRegistry& registry = RegistryOf(context);
    ScriptingArrayPtr array = nullptr;
    SafeContainer(
        t, info.name, info.elementClassName ? info.elementClassName : "Generic Mono", "ManagedRefArrayItem", 4,
        [&](int32_t count) {
            array = ArrayForRead(info, slot, uint32_t(count), int32_t(sizeof(void*)));
            slot.array = array;
            slot.count = count;
        },
        [&](int32_t i) {
            int32_t id = -1;
            if (ReadManagedReferenceId(t, id, "reference"))
                AddManagedReferenceElementFixup(registry, id, array, i, info.elementClass);
        });
}

// The stored objects of the references section, one member per id named by
// the id in eight upper-case hexadecimal digits.
// The engine's own type trees declare the registry by its template entry
// ("xxxxxxxx") alone, so a stored tree names no entry: the entries follow in
// the binary writer's layout and are read in place with the binary reader
// (not for byte-swapped data, whose layout that reader cannot follow).
bool ReadTemplateReferences(SafeBinaryRead& t, ManagedReferenceRegistry& registry)
{
    const TypeTreeIterator first = t.GetCurrentStoredNode().FirstChild();
    if (first.IsNull() || std::strcmp(first.Name(), "xxxxxxxx") != 0 || t.ConvertEndianess())
        return false;
    CachedReader& reader = t.GetCachedReader();
    const size_t at = size_t(t.GetCurrentBytePosition());
    const size_t end = reader.GetMaxPosition();
    if (reader.GetSource() == nullptr || at >= end)
        return false;
    BinaryReadTransfer binary(t.GetFlags() & ~uint32_t(kSwapEndianess));
    binary.GetCachedReader().InitRead(*reader.GetSource(), at, end - at);
    binary.SetCallerContext(&registry);
    CommandExecutionContext top;
    top.transfer = &binary;
    ReadReferences(registry, top, TransferKindKey{kScriptTransferBinaryRead, 0});
    binary.GetCachedReader().End();
    return true;
}

void SafeReadReferences(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    SafeBinaryRead& t = TransferOf<SafeBinaryRead>(top);
    if (!registry.HasPending())
        return;
    if (t.EnterField("references", "ManagedReferencesRegistry", nullptr, 1) != SafeBinaryRead::kNotFound)
    {
        if (ReadTemplateReferences(t, registry))
        {
            t.LeaveField();
            return;
        }
        for (size_t i = 0; i < registry.objects.size(); ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "%08X", unsigned(i));
            if (t.EnterField(name, "ReferencedObject", nullptr, 1) == SafeBinaryRead::kNotFound)
                continue;
            ReferencedManagedType d;
            if (t.EnterField("type", "ReferencedManagedType", nullptr, 1) != SafeBinaryRead::kNotFound)
            {
                t.TransferString(d.className, "class", 0);
                t.TransferString(d.nameSpace, "ns", 0);
                t.TransferString(d.assembly, "asm", 0);
                t.LeaveField();
            }
            ScriptingClassPtr klass = ResolveReferencedManagedType(d);
            if (klass != nullptr && t.EnterField("data", "ReferencedObjectData", nullptr, 1) != SafeBinaryRead::kNotFound)
            {
                ScriptingObjectPtr instance = Scripting::NewObject(klass);
                registry.objects[i] = instance;
                RunCommandsOnObject(top.transfer, key, instance);
                t.LeaveField();
            }
            t.LeaveField();
        }
        t.LeaveField();
    }
    registry.ApplyFixups();
}

template<class V>
BuiltinTypeTraits SafeNumber(const char* name, uint32_t metaFlags)
{
    return CorlibTypeTraits(name, &SafeValue<V>, &SafeValueArray<V>, &FixedBuffer<SafeBinaryRead, V>, metaFlags);
}

template<class Tr, int S = 0>
void AddValueShapes(std::vector<BuiltinTypeTraits>& entries);

TransferFunctionScriptingTraits* BuildSafeBinaryReadScriptingTraits()
{
    auto* traits = new TransferFunctionScriptingTraits();
    std::vector<BuiltinTypeTraits>& e = traits->entries;
    AddPrimitiveTypeTraits(
        e, [](auto type, const char* name, uint32_t metaFlags) { return SafeNumber<typename decltype(type)::type>(name, metaFlags); },
        &SafeString, &SafeStringArray);
    AddValueShapes<SafeBinaryRead>(e);
    traits->callback = &Callback<SafeBinaryRead>;
    traits->collection = &Collection<SafeBinaryRead>;
    traits->nested.single = &SafeNested;
    traits->nested.array = &SafeNestedArray;
    traits->reference.single = &SafeReference;
    traits->reference.array = &SafeReferenceArray;
    traits->referencesSection = &SafeReadReferences;
    traits->engineObject.klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    traits->engineObject.single = &SafeEngineObject;
    traits->engineObject.array = &SafeEngineObjectArray;
    traits->engineObject.referencePass = 1;
    return traits;
}

// ---------------------------------------------------------------------------
// The engine's plain value types (vectors, colours, rectangles, matrices):
// fixed lists of 4-byte members under the engine type's own stored shape.

struct ValueShape
{
    const char* className;
    const char* typeName;
    const char* typeOfMembers; // "float", "int" or "unsigned int"
    int count;
    const char* members[27];
    int16_t version;
    uint32_t nodeFlags;
    uint32_t memberFlags;
    bool columnMajor; // "eRC" names memory index C * 4 + R
    bool alignAfter = false; // the stream aligns after the members
    // Members stored in named sub-structures (bounds: two vectors of three);
    // `members` then names one group's members.
    const char* groupType = nullptr;
    const char* groups[2] = {};
    const char* nameSpace = "QueltEngine";
};

const ValueShape kValueShapes[] = {
    {"Vector3", "Vector3f", "float", 3, {"x", "y", "z"}, 1, 0x200000, 0, false},
    {"Vector3Int", "int3_storage", "int", 3, {"x", "y", "z"}, 1, 0x200000, 0, false},
    {"Vector2", "Vector2f", "float", 2, {"x", "y"}, 1, 0x200000, 0, false},
    {"Vector2Int", "int2_storage", "int", 2, {"x", "y"}, 1, 0x200000, 0, false},
    {"Quaternion", "Quaternionf", "float", 4, {"x", "y", "z", "w"}, 1, 0x200000, 0, false},
    {"Color", "ColorRGBA", "float", 4, {"r", "g", "b", "a"}, 1, 0x200000, 0, false},
    {"Vector4", "Vector4f", "float", 4, {"x", "y", "z", "w"}, 1, 0x200000, 0, false},
    {"Rect", "Rectf", "float", 4, {"x", "y", "width", "height"}, 2, 0, 0, false},
    {"RectInt", "RectInt", "int", 4, {"x", "y", "width", "height"}, 1, 0, 0, false},
    {"Matrix4x4", "Matrix4x4f", "float", 16,
     {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"}, 1, 0, 0,
     true},
    {"Color32", "ColorRGBA", "unsigned int", 1, {"rgba"}, 2, 0, 1, false},
    {"LayerMask", "BitField", "unsigned int", 1, {"m_Bits"}, 2, 0, 0x400001, false},
    {"Bounds", "AABB", "float", 6, {"x", "y", "z"}, 1, 0, 0, false, false, "Vector3f", {"m_Center", "m_Extent"}},
    {"BoundsInt", "BoundsInt", "int", 6, {"x", "y", "z"}, 1, 0, 0, false, false, "int3_storage", {"m_Position", "m_Size"}},
    {"PropertyName", "string", "int", 1, {"id"}, 1, 0, 0, false, true},
    {"SphericalHarmonicsL2", "SphericalHarmonicsL2", "float", 27,
     {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
      "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"},
     1, 0, 0, false, false, nullptr, {}, "QueltEngine.Rendering"},
};
constexpr int kValueShapeCount = int(sizeof(kValueShapes) / sizeof(kValueShapes[0]));

// Byte offset of member i inside the value.
int MemberOffset(const ValueShape& shape, int i)
{
    return 4 * (shape.columnMajor ? (i % 4) * 4 + i / 4 : i);
}

template<class Tr, class M>
void TransferMember(Tr& t, M& member, const char* name, const ValueShape& shape)
{
    if constexpr (kTree<Tr> || std::is_same_v<Tr, SafeBinaryRead>)
        t.TransferWithTypeString(member, name, shape.typeOfMembers, shape.memberFlags);
    else
        t.Transfer(member, name);
}

// Members [first, first + count) of one value at `base`, named from `names`.
template<class Tr>
void TransferMemberRange(Tr& t, const ValueShape& shape, char* base, int first, int count, const char* const* names)
{
    for (int i = first; i < first + count; ++i)
    {
        char* at = base + MemberOffset(shape, i);
        const char* name = names[i - first];
        if (shape.typeOfMembers[0] == 'f')
            TransferMember(t, *reinterpret_cast<float*>(at), name, shape);
        else if (shape.typeOfMembers[0] == 'i')
            TransferMember(t, *reinterpret_cast<int32_t*>(at), name, shape);
        else
            TransferMember(t, *reinterpret_cast<uint32_t*>(at), name, shape);
    }
}

// The members of one value at `base` (scratch when there is no instance).
template<class Tr>
void TransferValueMembers(Tr& t, const ValueShape& shape, char* base)
{
    if (shape.groupType == nullptr)
        TransferMemberRange(t, shape, base, 0, shape.count, shape.members);
    else
    {
        // The stream holds the groups' members back to back; trees and
        // conversion reads see each group as its own node.
        const int perGroup = shape.count / 2;
        for (int g = 0; g < 2; ++g)
        {
            char* at = base + MemberOffset(shape, g * perGroup);
            if constexpr (kTree<Tr>)
            {
                t.BeginNode(shape.groups[g], shape.groupType, at, 0x200000);
                TransferMemberRange(t, shape, base, g * perGroup, perGroup, shape.members);
                t.EndNode();
            }
            else if constexpr (std::is_same_v<Tr, SafeBinaryRead>)
            {
                if (t.EnterField(shape.groups[g], shape.groupType, nullptr, 1) == SafeBinaryRead::kNotFound)
                    continue;
                TransferMemberRange(t, shape, base, g * perGroup, perGroup, shape.members);
                t.LeaveField();
            }
            else
                TransferMemberRange(t, shape, base, g * perGroup, perGroup, shape.members);
        }
    }
    if (shape.alignAfter)
        t.Align();
}

template<class Tr>
void DeclareValue(Tr& t, const ValueShape& shape, const char* name, uint32_t metaFlags, char* base)
{
    t.BeginNode(name, shape.typeName, base, metaFlags | shape.nodeFlags);
    if (shape.version != 1)
        t.SetVersion(shape.version);
    TransferValueMembers(t, shape, base);
    t.EndNode();
}

template<class Tr, int S>
void ShapedValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    const ValueShape& shape = kValueShapes[S];
    Tr& t = TransferOf<Tr>(context);
    alignas(16) char scratch[sizeof(float) * 27] = {};
    char* base = context.object ? context.FieldAddress(info.offset) : scratch;
    if constexpr (kTree<Tr>)
        DeclareValue(t, shape, info.name, info.metaFlags, base);
    else if constexpr (std::is_same_v<Tr, SafeBinaryRead>)
    {
        if (t.EnterField(info.name, shape.typeName, nullptr, 1) == SafeBinaryRead::kNotFound)
            return;
        TransferValueMembers(t, shape, base);
        t.LeaveField();
    }
    else if constexpr (kRead<Tr> || kWrite<Tr>)
        TransferValueMembers(t, shape, base);
}

template<class Tr, int S>
void ShapedArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    const ValueShape& shape = kValueShapes[S];
    Tr& t = TransferOf<Tr>(context);
    const int32_t size = shape.count * 4;
    if constexpr (kTree<Tr>)
    {
        alignas(16) char scratch[sizeof(float) * 27] = {};
        DeclareVector(t, info, "vector", true, [&] { DeclareValue(t, shape, "data", 0, scratch); });
    }
    else if constexpr (kRead<Tr>)
        ReadElements(t, info, slot, size_t(size), size, true, [&](ScriptingArrayPtr array, int32_t i) {
            TransferValueMembers(t, shape, static_cast<char*>(ScriptingArrayElementAddress(array, i, size_t(size))));
        });
    else if constexpr (kWrite<Tr>)
        WriteElements(t, slot, true, [&](int32_t i) {
            TransferValueMembers(t, shape, static_cast<char*>(ScriptingArrayElementAddress(slot.array, i, size_t(size))));
        });
    else if constexpr (std::is_same_v<Tr, SafeBinaryRead>)
    {
        ScriptingArrayPtr array = nullptr;
        SafeContainer(
            t, info.name, "vector", shape.typeName, size_t(size),
            [&](int32_t count) {
                array = ArrayForRead(info, slot, uint32_t(count), size);
                slot.array = array;
                slot.count = count;
            },
            [&](int32_t i) { TransferValueMembers(t, shape, static_cast<char*>(ScriptingArrayElementAddress(array, i, size_t(size)))); });
    }
}

template<class Tr, int S>
void AddValueShapes(std::vector<BuiltinTypeTraits>& entries)
{
    if constexpr (S < kValueShapeCount)
    {
        BuiltinTypeTraits e;
        e.klass = FindScriptingClass("QueltEngine.CoreModule.dll", kValueShapes[S].nameSpace, kValueShapes[S].className);
        e.single = &ShapedValue<Tr, S>;
        e.array = &ShapedArray<Tr, S>;
        // A value type of the engine that the script side does not declare
        // serves nothing.
        if (e.klass != nullptr && ScriptingClassIsValueType(e.klass))
            entries.push_back(e);
        AddValueShapes<Tr, S + 1>(entries);
    }
}

// ---------------------------------------------------------------------------
// Traits records.

template<class Tr, class V>
BuiltinTypeTraits Number(const char* name, uint32_t metaFlags)
{
    return CorlibTypeTraits(name, &SingleValue<Tr, V>, &ValueArray<Tr, V>, &FixedBuffer<Tr, V>, metaFlags);
}

template<class Tr>
TransferFunctionScriptingTraits* BuildTraits()
{
    auto* traits = new TransferFunctionScriptingTraits();
    std::vector<BuiltinTypeTraits>& e = traits->entries;
    AddPrimitiveTypeTraits(
        e, [](auto type, const char* name, uint32_t metaFlags) { return Number<Tr, typename decltype(type)::type>(name, metaFlags); },
        &StringValue<Tr>, &StringArray<Tr>);
    AddValueShapes<Tr>(e);
    traits->callback = &Callback<Tr>;
    traits->collection = &Collection<Tr>;
    traits->nested.single = &NestedValue<Tr>;
    traits->nested.array = &NestedArray<Tr>;
    traits->engineObject.klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    traits->engineObject.single = &EngineObjectValue<Tr>;
    traits->engineObject.array = &EngineObjectArray<Tr>;
    traits->engineObject.referencePass = 1;
    traits->reference.single = &ReferenceValue<Tr>;
    traits->reference.array = &ReferenceArray<Tr>;
    if constexpr (kRead<Tr>)
        traits->referencesSection = &ReadReferences;
    else if constexpr (kWrite<Tr>)
        traits->referencesSection = &WriteReferences;
    else
        traits->referencesSection = &DeclareReferences;
    return traits;
}

TransferFunctionScriptingTraits* BuildPPtrRemapScriptingTraits()
{
    // Numbers and strings hold no references: their handlers do nothing, and
    // the reference pass (variant 1) leaves them out.
    TransferFunctionScriptingTraits* traits = BuildTraits<BinaryWriteTransfer>();
    for (BuiltinTypeTraits& e : traits->entries)
    {
        e.single = &RemapNothing;
        e.array = &RemapNothingArray;
        e.fixedBuffer = nullptr; // buffers of numbers hold no references
    }
    traits->callback = &RemapCallback;
    traits->collection = &RemapCollection;
    traits->nested.single = &RemapNested;
    traits->nested.array = &RemapNestedArray;
    traits->engineObject.single = &RemapEngineObject;
    traits->engineObject.array = &RemapEngineObjectArray;
    traits->reference.single = &ReferenceValue<PPtrRemapTransfer>;
    traits->reference.array = &ReferenceArray<PPtrRemapTransfer>;
    traits->referencesSection = &RemapReferences;
    return traits;
}

template<class Tr>
void Run(Tr& transfer, ScriptTransferKind kind, ScriptingObjectPtr object, ScriptingClassPtr klass,
         SerializationCache::CacheEntry** remembered)
{
    EnsureEngineScriptTransferTraits();
    TransferScriptObjectWithKey(&transfer, transfer, TransferKindKey{kind, 0}, object, klass, remembered);
}
} // namespace

void EnsureEngineScriptTransferTraits()
{
    if (GetTransferTraits(TransferKindKey{kScriptTransferBinaryRead, 0}) != nullptr)
        return;
    SetTransferTraits(kScriptTransferBinaryRead, BuildTraits<BinaryReadTransfer>());
    SetTransferTraits(kScriptTransferBinaryWrite, BuildTraits<BinaryWriteTransfer>());
    SetTransferTraits(kScriptTransferTypeTree, BuildTraits<TypeTreeTransfer>());
    SetTransferTraits(kScriptTransferRemap, BuildPPtrRemapScriptingTraits());
    SetTransferTraits(kScriptTransferSafeBinaryRead, BuildSafeBinaryReadScriptingTraits());
}

void ForgetScriptTransferTraits()
{
    SerializationCache::Clear();
    SetTransferTraits(kScriptTransferBinaryRead, nullptr);
    SetTransferTraits(kScriptTransferBinaryWrite, nullptr);
    SetTransferTraits(kScriptTransferTypeTree, nullptr);
    SetTransferTraits(kScriptTransferRemap, nullptr);
    SetTransferTraits(kScriptTransferSafeBinaryRead, nullptr);
}

void TransferScriptObject(BinaryReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** remembered)
{
    Run(transfer, kScriptTransferBinaryRead, object, klass, remembered);
}

void TransferScriptObject(BinaryWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** remembered)
{
    Run(transfer, kScriptTransferBinaryWrite, object, klass, remembered);
}

void TransferScriptObject(TypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** remembered)
{
    Run(transfer, kScriptTransferTypeTree, object, klass, remembered);
}

void TransferScriptObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** remembered)
{
    EnsureEngineScriptTransferTraits();
    // Flag bit 0 clear: the pass over engine-object references only (variant 1).
    const TransferKindKey key{kScriptTransferRemap, uint8_t((transfer.GetFlags() & 1) ? 0 : 1)};
    TransferScriptObjectWithKey(&transfer, transfer, key, object, klass, remembered);
}

void TransferScriptObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** remembered)
{
    Run(transfer, kScriptTransferSafeBinaryRead, object, klass, remembered);
}
