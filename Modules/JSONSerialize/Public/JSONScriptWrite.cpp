// The JSON write kind of script fields: every handler writes its field as a
// member of the writer's current object, in the forms the read kind reads
// back. Script arrays are written straight from their storage. Writing fills
// what a read would fill: null class elements of nested arrays get new objects.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
constexpr uint32_t kDontCallCallbacks = 0x80;

JSONWrite& WriterOf(const CommandExecutionContext& context)
{
    return *static_cast<JSONWrite*>(context.transfer);
}

// The slot's elements [0, count) as a borrowed view (null when there are none).
template<class V>
const V* ElementsOf(const ArraySlot& slot, size_t elementSize = sizeof(V))
{
    if (slot.array == nullptr || slot.count <= 0)
        return nullptr;
    return static_cast<const V*>(ScriptingArrayElementAddress(slot.array, 0, elementSize));
}

size_t CountOf(const ArraySlot& slot)
{
    return slot.array != nullptr && slot.count > 0 ? size_t(slot.count) : 0;
}

template<class V>
void NumberValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object != nullptr)
        WriterOf(context).Transfer(*reinterpret_cast<const V*>(context.FieldAddress(info.offset)), info.name, info.metaFlags);
}

template<class V>
void ValueArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    WriterOf(context).WriteArray(ElementsOf<V>(slot), CountOf(slot), info.name, info.metaFlags);
}

// A fixed-size buffer is written whole: its capacity is the buffer type's size.
template<class V>
void FixedBuffer(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object == nullptr)
        return;
    const size_t capacity = size_t(ScriptingClassArrayElementSize(info.elementClass)) / sizeof(V);
    WriterOf(context).WriteArray(reinterpret_cast<const V*>(context.FieldAddress(info.offset)), capacity, info.name, info.metaFlags);
}

core::string TextOf(ScriptingObjectPtr string)
{
    return string != nullptr ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(string)) : core::string();
}

void StringValue(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object != nullptr)
        WriterOf(context).Transfer(TextOf(*reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset))), info.name,
                                   info.metaFlags);
}

// The slot's strings as engine strings (null elements give empty ones).
void ScriptArrayToEngineStrings(const ArraySlot& slot, std::vector<core::string>& texts)
{
    texts.resize(CountOf(slot));
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = TextOf(ScriptingArrayGetObject(slot.array, int32_t(i)));
}

void StringArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    std::vector<core::string> texts;
    ScriptArrayToEngineStrings(slot, texts);
    WriterOf(context).WriteArray(texts.data(), texts.size(), info.name, info.metaFlags);
}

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
        WriterOf(context).WriteComposite(ShapeOf<S>(), context.FieldAddress(info.offset), info.name, info.metaFlags);
}

template<int S>
void CompositeArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    const JSONCompositeShape& shape = ShapeOf<S>();
    WriterOf(context).WriteCompositeArray(shape, ElementsOf<uint8_t>(slot, shape.Size()), CountOf(slot), info.name, info.metaFlags);
}

// ---------------------------------------------------------------------------
// Engine-object references: the instance id of the object behind the script
// object (0 for null and destroyed objects).

void EngineObject(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object == nullptr)
        return;
    ScriptingObjectPtr wrapper = *reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset));
    WriterOf(context).WritePPtr(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), info.name, info.metaFlags);
}

void EngineObjectArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    std::vector<int32_t> ids(CountOf(slot));
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = Scripting::GetInstanceIDFromScriptingWrapper(ScriptingArrayGetObject(slot.array, int32_t(i)));
    JSONWrite& writer = WriterOf(context);
    writer.WriteValue(info.name, info.metaFlags, [&] {
        writer.GetCurrentNode()->SetArray();
        for (int32_t id : ids)
            writer.WritePPtr(id, "data");
    });
}

// ---------------------------------------------------------------------------
// Nested serializable classes and structures: objects whose members the
// nested commands write.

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

void Nested(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    const CommandCursor commands = TakeSubCommands(info, context);
    if (context.object == nullptr)
        return;
    // A structure is written in place; a null class field is written as a new
    // object's defaults and stays null.
    CommandExecutionContext target;
    if (info.isValueType)
    {
        target.isReferenceObject = 0;
        target.object = context.object;
        target.klass = info.klass;
        target.valueOffset = context.isReferenceObject ? info.offset : context.valueOffset + info.offset - 16;
    }
    else
        target = JSONFieldObject(info, context, false);
    WriterOf(context).WriteValue(info.name, info.metaFlags, [&] {
        if (target.object != nullptr)
            RunOn(commands, target, context);
    });
}

void NestedArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    const CommandCursor commands = TakeSubCommands(info, context);
    JSONWrite& writer = WriterOf(context);
    const bool valueType = ScriptingClassIsValueType(info.elementClass);
    const int32_t elementSize = ScriptingClassArrayElementSize(info.elementClass);
    const size_t count = CountOf(slot);
    writer.WriteValue(info.name, info.metaFlags, [&] {
        writer.GetCurrentNode()->SetArray();
        for (size_t i = 0; i < count; ++i)
        {
            CommandExecutionContext target;
            target.klass = info.elementClass;
            if (valueType)
            {
                target.isReferenceObject = 0;
                target.object = ScriptingArrayElementAddress(slot.array, int32_t(i), size_t(elementSize));
                target.valueOffset = 0;
            }
            else
            {
                ScriptingObjectPtr element = ScriptingArrayGetObject(slot.array, int32_t(i));
                if (element == nullptr)
                {
                    // The array keeps the new object, as a read would.
                    element = NewJSONScriptObject(info.elementClass);
                    ScriptingArraySetObject(slot.array, int32_t(i), element);
                }
                target.object = element;
            }
            writer.WriteValue("data", 0, [&] {
                if (target.object != nullptr)
                    RunOn(commands, target, context);
            });
        }
    });
}

// ---------------------------------------------------------------------------
// Managed references ([SerializeReference]): {"id": n}, ids numbered in the
// order the objects are first met (every null shares one id).

int32_t IdOf(const CommandExecutionContext& context, ScriptingObjectPtr object)
{
    auto* registry = static_cast<ManagedReferenceRegistry*>(WriterOf(context).GetCallerContext());
    return registry != nullptr ? registry->Register(object) : -1;
}

void Reference(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (context.object == nullptr)
        return;
    const int32_t id = IdOf(context, *reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset)));
    JSONWrite& writer = WriterOf(context);
    writer.WriteValue(info.name, info.metaFlags, [&] { writer.Transfer(id, "id"); });
}

void ReferenceArray(const TransferFieldInfo& info, CommandExecutionContext& context, ArraySlot& slot)
{
    JSONWrite& writer = WriterOf(context);
    const size_t count = CountOf(slot);
    writer.WriteValue(info.name, info.metaFlags, [&] {
        writer.GetCurrentNode()->SetArray();
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t id = IdOf(context, ScriptingArrayGetObject(slot.array, int32_t(i)));
            writer.WriteValue("data", 0, [&] { writer.WriteValue("reference", 0, [&] { writer.Transfer(id, "id"); }); });
        }
    });
}

// ---------------------------------------------------------------------------
// Arrays and generic lists: the elements in use, read where they are. A
// field without an array is written as an empty one and stays null.

void Collection(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    ArraySlot slot;
    if (context.object != nullptr)
    {
        ScriptingObjectPtr held = *reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(info.offset));
        if (info.typeCode == int32_t(scriptruntime::ElementType::SzArray))
        {
            slot.array = reinterpret_cast<ScriptingArrayPtr>(held);
            slot.count = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : -1;
        }
        else if (held != nullptr)
        {
            ScriptingFieldPtr items = ScriptingClassGetField(info.klass, "_items");
            ScriptingFieldPtr size = ScriptingClassGetField(info.klass, "_size");
            if (items != nullptr && size != nullptr)
            {
                char* base = reinterpret_cast<char*>(held);
                slot.array = *reinterpret_cast<ScriptingArrayPtr*>(base + ScriptingFieldGetOffset(items));
                const int32_t used = *reinterpret_cast<int32_t*>(base + ScriptingFieldGetOffset(size));
                const int32_t length = slot.array ? int32_t(ScriptingArrayLength(slot.array)) : 0;
                slot.count = std::clamp(used, 0, length);
            }
        }
    }
    if (slot.array == nullptr)
        slot.count = 0;
    info.elementHandler(info, context, slot);
}

// Before-serialize runs on the object, or on a structure's data in place.
void Callback(const TransferFieldInfo& info, CommandExecutionContext& context)
{
    if (!info.before || context.object == nullptr || (WriterOf(context).GetFlags() & kDontCallCallbacks))
        return;
    ScriptingObjectPtr target = static_cast<ScriptingObjectPtr>(context.object);
    if (!context.isReferenceObject)
        target = reinterpret_cast<ScriptingObjectPtr>(context.FieldAddress(16) - 16); // the structure seen as boxed
    ScriptingInvocation invocation(target, info.method, 0);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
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

ScriptingObjectPtr NewJSONScriptObject(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = Scripting::NewObjectAndConstruct(klass, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr);
    return object;
}

CommandExecutionContext JSONFieldObject(const TransferFieldInfo& info, const CommandExecutionContext& holder, bool store)
{
    CommandExecutionContext out;
    out.transfer = holder.transfer;
    if (holder.object == nullptr)
        return out;
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(holder.FieldAddress(info.offset));
    ScriptingObjectPtr value = *slot;
    if (value == nullptr && info.klass != nullptr && !ScriptingClassIsAbstract(info.klass))
    {
        value = NewJSONScriptObject(info.klass);
        if (value != nullptr && store)
            ScriptingWriteBarrier(slot, value);
    }
    out.object = value;
    out.klass = value ? ScriptingObjectGetClassFast(value) : nullptr;
    return out;
}

TransferFunctionScriptingTraits* BuildJSONWriteTraits()
{
    auto* traits = new TransferFunctionScriptingTraits();
    std::vector<BuiltinTypeTraits>& e = traits->entries;
    AddPrimitiveTypeTraits(
        e, [](auto type, const char* name, uint32_t metaFlags) { return Number<typename decltype(type)::type>(name, metaFlags); },
        &StringValue, &StringArray);
    AddJSONScriptValueTypes<CompositeHandlers>(e);
    traits->callback = &Callback;
    traits->collection = &Collection;
    traits->nested.single = &Nested;
    traits->nested.array = &NestedArray;
    traits->engineObject.klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    traits->engineObject.single = &EngineObject;
    traits->engineObject.array = &EngineObjectArray;
    traits->engineObject.referencePass = 1;
    traits->reference.single = &Reference;
    traits->reference.array = &ReferenceArray;
    // The referenced objects themselves are not written: a text that carries
    // them holds them under "references", as the read kind reads them.
    traits->referencesSection = nullptr;
    return traits;
}

void TransferScriptObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    JSONSerializeModule::EnsureTraits();
    TransferScriptObjectWithKey(&transfer, transfer, TransferKindKey{kScriptTransferJSONWrite, 0}, object, klass, nullptr);
}
