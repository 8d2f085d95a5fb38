// The JSON read kind of script fields: every handler looks its field up by
// name in the current JSON object; a field without a member keeps its value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
constexpr uint32_t kDontCallCallbacks = 0x80;
const char* const kUnexpectedNode = "Unexpected node type.";

JSONRead& ReaderOf(const CommandExecutionContext& context)
{
    return *static_cast<JSONRead*>(context.transfer);
}

// The slot's array when its length is `count` (refilled in place), else a new one.
ScriptingArrayPtr ArrayOfLength(const TransferFieldInfo& info, ArraySlot& slot, uint32_t count, int32_t elementSize)
{
    if (slot.array == nullptr || ScriptingArrayLength(slot.array) != int64_t(count))
        slot.array = Scripting::NewArray(info.elementClass, elementSize, count);
    slot.count = int32_t(count);
    return slot.array;
}

ScriptingObjectPtr StringOf(const core::string& text)
{
    return reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringWithLength(text.c_str(), std::strlen(text.c_str())));
}

// Takes the nested command's sub-commands off the running list.
CommandCursor TakeSubCommands(const TransferFieldInfo& info, const CommandExecutionContext& context)
{
    CommandCursor* running = context.cursor;
    const SerializationCommand* begin = running->next;
    const SerializationCommand* end = begin + std::min<ptrdiff_t>(info.subCommandCount, running->end - begin);
    running->next = end;
    return CommandCursor{begin, end};
}

void RunOn(const CommandCursor& commands, CommandExecutionContext target, const CommandExecutionContext& holder)
{
    CommandCursor sub = commands;
    target.transfer = holder.transfer;
    ExecuteSerializationCommands(sub, target);
}

template<class V>
void NumberValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object != nullptr)
        ReaderOf(context).ReadField(*reinterpret_cast<V*>(context.FieldAddress(info.offset)), info.name, info.metaFlags);
}

template<class V>
void ValueArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    JSONRead& reader = ReaderOf(context);
    dynamic_array<V> values(kMemTempAlloc);
    reader.ReadArray(values, info.name, info.metaFlags);
    if (!reader.DidReadLastField())
        return;
    ScriptingArrayPtr array = ArrayOfLength(info, slot, uint32_t(values.size()), int32_t(sizeof(V)));
    if (!values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(V)), values.data(), values.size() * sizeof(V));
}

// A fixed-size buffer inside a structure: the first elements up to its
// capacity; elements the text does not reach keep their values.
template<class V>
void FixedBuffer(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object == nullptr)
        return;
    dynamic_array<V> values(kMemTempAlloc);
    ReaderOf(context).ReadArray(values, info.name, info.metaFlags);
    const size_t capacity = size_t(ScriptingClassArrayElementSize(info.elementClass)) / sizeof(V);
    const size_t count = std::min(values.size(), capacity);
    if (count != 0)
        std::memcpy(context.FieldAddress(info.offset), values.data(), count * sizeof(V));
}

void StoreScriptStringInField(const CommandExecutionContext& context, int32_t fieldOffset, ScriptingObjectPtr string)
{
    ScriptingWriteBarrier(context.FieldAddress(fieldOffset), string);
}

// The slot's array (a new one when its length differs) holding a new script
// string per engine string.
void EngineStringsToScriptArray(const std::vector<core::string>& texts, ArraySlot& slot, const TransferFieldInfo& info)
{
    ScriptingArrayPtr array = ArrayOfLength(info, slot, uint32_t(texts.size()), int32_t(sizeof(void*)));
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetObject(array, int32_t(i), StringOf(texts[i]));
}

void StringValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    JSONRead& reader = ReaderOf(context);
    core::string text;
    reader.ReadField(text, info.name, info.metaFlags);
    if (reader.DidReadLastField() && context.object != nullptr)
        StoreScriptStringInField(context, info.offset, StringOf(text));
}

void StringArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    JSONRead& reader = ReaderOf(context);
    std::vector<core::string> values;
    reader.ReadArray(values, info.name, info.metaFlags);
    if (!reader.DidReadLastField())
        return;
    EngineStringsToScriptArray(values, slot, info);
}

// ---------------------------------------------------------------------------
// Engine-object references: {"m_FileID": instance id, "m_PathID": ...}.

int32_t InstanceIDOf(const JSONRead& reader, const JSONRead::Value& node)
{
    int32_t instanceID = 0;
    if (node.IsObject())
    {
        auto it = node.FindMember("m_FileID");
        if (it != node.MemberEnd())
            reader.Convert(it->value, instanceID);
    }
    return instanceID;
}

// The object of the id only when its class fits the field's: the text is
// outside input and may name any object.
ScriptingObjectPtr FittingObject(const JSONRead& reader, int32_t instanceID, ScriptingClassPtr fieldClass)
{
    if (instanceID == 0 || fieldClass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForTransfer(instanceID, fieldClass, reader.GetFlags());
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), fieldClass))
        return nullptr;
    return wrapper;
}

// The slot's array (refilled in place when its length fits) holding the
// object of each id.
void StoreEngineObjectReferences(const JSONRead& reader, const std::vector<int32_t>& ids, ArraySlot& slot, const TransferFieldInfo& info)
{
    ScriptingArrayPtr array = ArrayOfLength(info, slot, uint32_t(ids.size()), int32_t(sizeof(void*)));
    for (size_t i = 0; i < ids.size(); ++i)
        ScriptingArraySetObject(array, int32_t(i), FittingObject(reader, ids[i], info.elementClass));
}

void ReadEngineObjectReference(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    JSONRead& reader = ReaderOf(context);
    int32_t instanceID = 0;
    reader.ReadMember(info.name, "PPtr<$>", info.metaFlags, [&](const JSONRead::Value& node) { instanceID = InstanceIDOf(reader, node); });
    if (reader.DidReadLastField() && context.object != nullptr)
        ScriptingWriteBarrier(context.FieldAddress(info.offset), FittingObject(reader, instanceID, info.klass));
}

void ReadEngineObjectReferenceArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    JSONRead& reader = ReaderOf(context);
    std::vector<int32_t> ids;
    reader.ReadMember(info.name, "vector", info.metaFlags, [&](const JSONRead::Value& node) {
        if (node.IsArray())
            for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
                ids.push_back(InstanceIDOf(reader, node[i]));
        else if (!node.IsNull())
            ErrorString(kUnexpectedNode);
    });
    if (reader.DidReadLastField())
        StoreEngineObjectReferences(reader, ids, slot, info);
}

// ---------------------------------------------------------------------------
// ReadNestedObject serializable classes and structures.

const char* NestedTypeName(const char* className)
{
    return className ? className : "Generic Mono";
}

void ReadNestedObject(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    const CommandCursor commands = TakeSubCommands(info, context);
    if (context.object == nullptr)
        return;
    // A class field holding null gets a new object whether or not the text has its member.
    CommandExecutionContext target;
    if (info.isValueType)
    {
        target.isReferenceObject = 0;
        target.object = context.object;
        target.klass = info.klass;
        target.valueOffset = context.isReferenceObject ? info.offset : context.valueOffset + info.offset - 16;
    }
    else
        target = JSONFieldObject(info, context, true);
    if (target.object == nullptr)
        return;
    ReaderOf(context).ReadMember(info.name, NestedTypeName(info.className), info.metaFlags,
                                 [&](const JSONRead::Value&) { RunOn(commands, target, context); });
}

void ReadNestedObjectArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    const CommandCursor commands = TakeSubCommands(info, context);
    JSONRead& reader = ReaderOf(context);
    const bool valueType = ScriptingClassIsValueType(info.elementClass);
    const int32_t elementSize = ScriptingClassArrayElementSize(info.elementClass);
    const char* typeName = NestedTypeName(info.elementClassName);
    reader.ReadMember(info.name, "Array", info.metaFlags, [&](const JSONRead::Value& node) {
        if (!node.IsArray() && !node.IsNull())
        {
            ErrorString(kUnexpectedNode);
            return;
        }
        const uint32_t count = node.IsArray() ? node.Size() : 0;
        ScriptingArrayPtr array = ArrayOfLength(info, slot, count, elementSize);
        const JSONRead::Value* savedNode = reader.GetCurrentNode();
        const char* savedType = reader.GetCurrentTypeName();
        for (uint32_t i = 0; i < count; ++i)
        {
            CommandExecutionContext target;
            target.klass = info.elementClass;
            if (valueType)
            {
                target.isReferenceObject = 0;
                target.object = ScriptingArrayElementAddress(array, int32_t(i), size_t(elementSize));
                target.valueOffset = 0;
            }
            else
            {
                ScriptingObjectPtr element = ScriptingArrayGetObject(array, int32_t(i));
                if (element == nullptr)
                {
                    element = NewJSONScriptObject(info.elementClass);
                    ScriptingArraySetObject(array, int32_t(i), element);
                }
                target.object = element;
            }
            if (target.object == nullptr)
                continue;
            reader.SetCurrentNode(&node[i], typeName);
            RunOn(commands, target, context);
        }
        reader.SetCurrentNode(savedNode, savedType);
    });
}

// ---------------------------------------------------------------------------
// Managed references ([SerializeReference]): a field holds {"id": n}; the
// objects are read after the whole object from its "references" member.

ManagedReferenceRegistry& RegistryOf(const CommandExecutionContext& context)
{
    return *static_cast<ManagedReferenceRegistry*>(ReaderOf(context).GetCallerContext());
}

// The "id" of a {"id": n} node, or false when it has none.
bool ReferenceIdOf(const JSONRead& reader, const JSONRead::Value& node, int32_t& id)
{
    if (!node.IsObject())
        return false;
    auto it = node.FindMember("id");
    if (it == node.MemberEnd())
        return false;
    id = -1;
    reader.Convert(it->value, id);
    return true;
}

void ReadManagedReferenceId(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    JSONRead& reader = ReaderOf(context);
    int32_t id = -1;
    bool found = false;
    reader.ReadMember(info.name, "managedReference", info.metaFlags,
                      [&](const JSONRead::Value& node) { found = ReferenceIdOf(reader, node, id); });
    if (found && context.object != nullptr)
        RegistryOf(context).AddFieldFixup(id, context, info.offset, info.klass);
}

void ReadManagedReferenceArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    JSONRead& reader = ReaderOf(context);
    reader.ReadMember(info.name, "Array", info.metaFlags, [&](const JSONRead::Value& node) {
        if (!node.IsArray() && !node.IsNull())
        {
            ErrorString(kUnexpectedNode);
            return;
        }
        const uint32_t count = node.IsArray() ? node.Size() : 0;
        ScriptingArrayPtr array = ArrayOfLength(info, slot, count, int32_t(sizeof(void*)));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!node[i].IsObject())
                continue;
            auto reference = node[i].FindMember("reference");
            int32_t id = -1;
            if (reference != node[i].MemberEnd() && ReferenceIdOf(reader, reference->value, id))
                RegistryOf(context).AddElementFixup(id, array, int32_t(i), info.elementClass);
        }
    });
}

// A registry entry's class: a serializable class of the loaded script assemblies, else none.
ScriptingClassPtr ResolveReferencedManagedType(const JSONRead& reader, const JSONRead::Value& entry)
{
    auto type = entry.FindMember("type");
    if (type == entry.MemberEnd() || !type->value.IsObject())
        return nullptr;
    core::string names[3];
    const char* const keys[3] = {"class", "ns", "asm"};
    for (int k = 0; k < 3; ++k)
    {
        auto member = type->value.FindMember(keys[k]);
        if (member != type->value.MemberEnd())
            reader.Convert(member->value, names[k]);
    }
    if (names[0].empty() || names[2].empty())
        return nullptr;
    // Assemblies are named without their ".dll" in descriptions.
    ScriptingClassPtr klass = FindScriptingClass(names[2].c_str(), names[1].c_str(), names[0].c_str());
    if (klass == nullptr)
        klass = FindScriptingClass((names[2] + ".dll").c_str(), names[1].c_str(), names[0].c_str());
    return IsSerializableScriptClass(klass, false) ? klass : nullptr;
}

void ReadManagedReferenceRegistry(ManagedReferenceRegistry& registry, CommandExecutionContext& top, TransferKindKey key)
{
    JSONRead& reader = ReaderOf(top);
    const JSONRead::Value* root = reader.GetCurrentNode();
    if (root == nullptr || !root->IsObject())
        return;
    auto references = root->FindMember("references");
    if (references == root->MemberEnd() || !registry.HasPending())
        return;
    const char* savedType = reader.GetCurrentTypeName();
    if (references->value.IsObject())
    {
        // The length is read again on every pass: referenced objects may add ids.
        for (size_t i = 0; i < registry.objects.size(); ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "%08X", unsigned(i));
            auto entry = references->value.FindMember(name);
            if (entry == references->value.MemberEnd() || !entry->value.IsObject())
                continue;
            ScriptingClassPtr klass = ResolveReferencedManagedType(reader, entry->value);
            auto data = entry->value.FindMember("data");
            if (klass == nullptr || data == entry->value.MemberEnd())
                continue;
            // Made without its constructor, as stored objects are.
            ScriptingObjectPtr instance = Scripting::NewObject(klass);
            registry.objects[i] = instance;
            reader.SetCurrentNode(&data->value, "ReferencedObjectData");
            RunCommandsOnObject(top.transfer, key, instance);
        }
    }
    reader.SetCurrentNode(root, savedType);
    registry.ApplyFixups();
}

// ---------------------------------------------------------------------------
// Arrays and generic lists, through their backing array.

void Collection(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    ArraySlot slot;
    const bool isArray = info.typeCode == int32_t(scriptruntime::ElementType::SzArray);
    ScriptingObjectPtr list = nullptr;
    int32_t itemsOffset = -1, sizeOffset = -1;
    if (context.object != nullptr)
    {
        if (isArray)
        {
            slot.array = *reinterpret_cast<ScriptingArrayPtr*>(context.FieldAddress(info.offset));
            slot.count = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : 0;
        }
        else
        {
            list = static_cast<ScriptingObjectPtr>(GetOrCreateFieldObject(info, context, false).object);
            if (ScriptingFieldPtr f = ScriptingClassGetField(info.klass, "_items"))
                itemsOffset = ScriptingFieldGetOffset(f);
            if (ScriptingFieldPtr f = ScriptingClassGetField(info.klass, "_size"))
                sizeOffset = ScriptingFieldGetOffset(f);
            if (list == nullptr || itemsOffset < 0 || sizeOffset < 0)
                list = nullptr;
            else
            {
                char* base = reinterpret_cast<char*>(list);
                slot.array = *reinterpret_cast<ScriptingArrayPtr*>(base + itemsOffset);
                slot.count = *reinterpret_cast<int32_t*>(base + sizeOffset);
                if (slot.array == nullptr || slot.count < 0 || slot.count > ScriptingArrayLength(slot.array))
                    slot.count = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : 0;
            }
        }
    }
    const ScriptingArrayPtr before = slot.array;
    const int32_t countBefore = slot.count;
    info.elementHandler(info, context, slot);
    if (context.object == nullptr || (slot.array == before && slot.count == countBefore))
        return;
    if (isArray)
        ScriptingWriteBarrier(context.FieldAddress(info.offset), reinterpret_cast<ScriptingObjectPtr>(slot.array));
    else if (list != nullptr)
    {
        char* base = reinterpret_cast<char*>(list);
        ScriptingWriteBarrier(base + itemsOffset, reinterpret_cast<ScriptingObjectPtr>(slot.array));
        *reinterpret_cast<int32_t*>(base + sizeOffset) = slot.count;
        ScriptingWriteBarrier(context.FieldAddress(info.offset), list);
    }
}

// After-deserialize runs on the object, or on a structure's data in place.
void Callback(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (!info.after || context.object == nullptr || (ReaderOf(context).GetFlags() & kDontCallCallbacks))
        return;
    ScriptingObjectPtr target = static_cast<ScriptingObjectPtr>(context.object);
    if (!context.isReferenceObject)
        target = reinterpret_cast<ScriptingObjectPtr>(context.FieldAddress(16) - 16); // the structure seen as boxed
    ScriptingInvocation invocation(target, info.method, 0);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---------------------------------------------------------------------------
// The engine's plain value types, in their stored JSON forms.

template<int S>
const JSONCompositeShape& ShapeOf()
{
    static const JSONCompositeShape& shape = *FindJSONCompositeShape(kJSONScriptValueTypes[S].shapeName);
    return shape;
}

template<int S>
void CompositeValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object != nullptr)
        ReaderOf(context).ReadComposite(ShapeOf<S>(), context.FieldAddress(info.offset), info.name, info.metaFlags);
}

template<int S>
void CompositeArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    const JSONCompositeShape& shape = ShapeOf<S>();
    JSONRead& reader = ReaderOf(context);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    reader.ReadCompositeArray(shape, values, info.name, info.metaFlags);
    if (!reader.DidReadLastField())
        return;
    const size_t size = shape.Size();
    const uint32_t count = uint32_t(values.size() / size);
    ScriptingArrayPtr array = ArrayOfLength(info, slot, count, int32_t(size));
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, size), values.data(), size_t(count) * size);
}

struct CompositeHandlers
{
    template<int S>
    static constexpr CommandHandler Single = &CompositeValue<S>;
    template<int S>
    static constexpr ArrayHandler Array = &CompositeArray<S>;
};

template<class V>
BuiltinTypeTraits Number(const char* name, uint32_t metaFlags)
{
    return CorlibTypeTraits(name, &NumberValue<V>, &ValueArray<V>, &FixedBuffer<V>, metaFlags);
}

} // namespace

TransferFunctionScriptingTraits* BuildJSONReadTraits()
{
    auto* traits = new TransferFunctionScriptingTraits();
    std::vector<BuiltinTypeTraits>& e = traits->entries;
    AddPrimitiveTypeTraits(
        e, [](auto type, const char* name, uint32_t metaFlags) { return Number<typename decltype(type)::type>(name, metaFlags); },
        &StringValue, &StringArray);
    AddJSONScriptValueTypes<CompositeHandlers>(e);
    traits->callback = &Callback;
    traits->collection = &Collection;
    traits->nested.single = &ReadNestedObject;
    traits->nested.array = &ReadNestedObjectArray;
    traits->engineObject.klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    traits->engineObject.single = &ReadEngineObjectReference;
    traits->engineObject.array = &ReadEngineObjectReferenceArray;
    traits->engineObject.referencePass = 1;
    traits->reference.single = &ReadManagedReferenceId;
    traits->reference.array = &ReadManagedReferenceArray;
    traits->referencesSection = &ReadManagedReferenceRegistry;
    return traits;
}

void ReadScriptObjectFromJSON(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                              SerializationCache::CacheEntry** cacheSlot)
{
    JSONSerializeModule::EnsureTraits();
    TransferScriptObjectWithKey(&transfer, transfer, TransferKindKey{kScriptTransferJSONRead, 0}, object, klass, cacheSlot);
}
