#include "ScriptAPI/Core/QueltEngineEvents.h"

#include "ScriptAPI/Core/ScriptText.h"

#include <cstring>

namespace sr = scriptruntime;

namespace QueltEngine::Events {

namespace {
constexpr const char* kSeparator = " ";
constexpr uint16_t kAccessMask = 0x7;
constexpr uint16_t kPublic = 0x6;

[[noreturn]] void RaiseNull()
{
    sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

sr::Class* ObjectClass() { return sr::FindClassAnywhere("System", "Object"); }
sr::Class* StringClass() { return sr::FindClassAnywhere("System", "String"); }
sr::Class* EngineObjectClass() { return sr::ClassOf<QueltEngine::Object>::Get(); }

bool IsPrimitive(sr::Class* k)
{
    for (sr::ElementType t : {sr::ElementType::Boolean, sr::ElementType::Char, sr::ElementType::I1, sr::ElementType::U1, sr::ElementType::I2,
                              sr::ElementType::U2, sr::ElementType::I4, sr::ElementType::U4, sr::ElementType::I8, sr::ElementType::U8,
                              sr::ElementType::R4, sr::ElementType::R8, sr::ElementType::I, sr::ElementType::U})
        if (k == sr::PrimitiveClass(t))
            return true;
    return false;
}

// The argument slot for a value: value types by the address of their data.
void* ArgumentSlot(sr::Object* value)
{
    return value != nullptr && value->klass->valueType ? sr::Unbox(value) : value;
}
} // namespace

// ---------------------------------------------------------------------------

System::List* ObjectList::New()
{
    auto* list = static_cast<System::List*>(sr::NewObject(sr::ClassOf<System::List>::Get()));
    sr::WriteBarrier(&list->_items, sr::NewArray(ObjectClass(), 4));
    return list;
}

sr::Object* ObjectList::At(System::List* list, int32_t i)
{
    return static_cast<sr::Object**>(sr::ArrayElements(list->_items))[i];
}

void ObjectList::Add(System::List* list, sr::Object* item)
{
    if (static_cast<uintptr_t>(list->_size) == list->_items->maxLength) {
        sr::Array* bigger = sr::NewArray(ObjectClass(), list->_items->maxLength * 2 + 4);
        std::memcpy(sr::ArrayElements(bigger), sr::ArrayElements(list->_items), sizeof(sr::Object*) * static_cast<size_t>(list->_size));
        sr::WriteBarrier(&list->_items, bigger);
    }
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(list->_items)) + list->_size, item);
    ++list->_size;
    ++list->_version;
}

void ObjectList::Clear(System::List* list)
{
    auto** items = static_cast<sr::Object**>(sr::ArrayElements(list->_items));
    for (int32_t i = 0; i < list->_size; ++i)
        items[i] = nullptr;
    list->_size = 0;
    ++list->_version;
}

void ObjectList::RemoveAt(System::List* list, int32_t i)
{
    auto** items = static_cast<sr::Object**>(sr::ArrayElements(list->_items));
    for (int32_t j = i; j + 1 < list->_size; ++j)
        items[j] = items[j + 1];
    items[--list->_size] = nullptr;
    ++list->_version;
}

// ---------------------------------------------------------------------------

bool ListenerCall::TargetAlive(sr::Object* target)
{
    if (target == nullptr || !sr::ClassIsSubclassOf(target->klass, EngineObjectClass(), false))
        return true;
    return !QueltEngine::Object::IsNull(static_cast<QueltEngine::Object*>(target));
}

void ListenerCall::CheckTargetAndMethod(sr::Object* target, sr::Method* method)
{
    if (target == nullptr)
        sr::Raise(sr::NewArgumentNullException("target"));
    if (method == nullptr)
        sr::Raise(sr::NewArgumentNullException("theFunction"));
}

void ListenerCall::Invoke(sr::Array* args)
{
    sr::Class* k = klass;
    if (k == sr::ClassOf<ActionCall>::Get())
        static_cast<ActionCall*>(this)->Invoke();
    else if (k == sr::ClassOf<ActionCall1>::Get())
        static_cast<ActionCall1*>(this)->Invoke(args && args->maxLength > 0 ? static_cast<sr::Object**>(sr::ArrayElements(args))[0] : nullptr);
    else if (k == sr::ClassOf<FixedArgumentCall>::Get())
        static_cast<FixedArgumentCall*>(this)->Invoke();
}

bool ListenerCall::Find(sr::Object* target, sr::Method* method)
{
    if (klass == sr::ClassOf<ActionCall>::Get() || klass == sr::ClassOf<ActionCall1>::Get())
        return static_cast<ActionCall*>(this)->Find(target, method);
    if (klass == sr::ClassOf<FixedArgumentCall>::Get()) {
        auto* call = static_cast<FixedArgumentCall*>(this);
        return call->m_Target == target && call->m_Method == method;
    }
    return false;
}

ActionCall* ActionCall::FromAction(sr::Object* action)
{
    auto* call = static_cast<ActionCall*>(sr::NewObject(sr::ClassOf<ActionCall>::Get()));
    sr::DelegateAtomicAdd(&call->Delegate, action, sr::ClassOf<Events::QueltAction>::Get());
    return call;
}

ActionCall* ActionCall::FromMethod(sr::Object* target, sr::Method* method)
{
    CheckTargetAndMethod(target, method);
    auto* call = static_cast<ActionCall*>(sr::NewObject(sr::ClassOf<ActionCall>::Get()));
    sr::DelegateAtomicAdd(&call->Delegate, sr::DelegateCreate(sr::ClassOf<Events::QueltAction>::Get(), target, method),
                          sr::ClassOf<Events::QueltAction>::Get());
    return call;
}

void ActionCall::Invoke()
{
    sr::DelegateObject* d = Delegate;
    if (d != nullptr && DelegateTargetAlive(d))
        sr::DelegateInvoke(d, nullptr);
}

bool ActionCall::Find(sr::Object* target, sr::Method* method)
{
    sr::DelegateObject* d = Delegate;
    return d != nullptr && d->m_target == target && d->method_ptr == method;
}

ActionCall1* ActionCall1::FromAction(sr::Object* action)
{
    auto* call = static_cast<ActionCall1*>(sr::NewObject(sr::ClassOf<ActionCall1>::Get()));
    sr::DelegateAtomicAdd(&call->Delegate, action, sr::ClassOf<System::Action1>::Get());
    return call;
}

ActionCall1* ActionCall1::FromMethod(sr::Object* target, sr::Method* method)
{
    CheckTargetAndMethod(target, method);
    auto* call = static_cast<ActionCall1*>(sr::NewObject(sr::ClassOf<ActionCall1>::Get()));
    sr::DelegateAtomicAdd(&call->Delegate, sr::DelegateCreate(sr::ClassOf<System::Action1>::Get(), target, method),
                          sr::ClassOf<System::Action1>::Get());
    return call;
}

void ActionCall1::Invoke(sr::Object* argument)
{
    sr::DelegateObject* d = Delegate;
    if (d != nullptr && DelegateTargetAlive(d)) {
        void* args[] = {ArgumentSlot(argument)};
        sr::DelegateInvoke(d, args);
    }
}

FixedArgumentCall* FixedArgumentCall::New(sr::Object* target, sr::Method* method, sr::Object* argument)
{
    CheckTargetAndMethod(target, method);
    auto* call = static_cast<FixedArgumentCall*>(sr::NewObject(sr::ClassOf<FixedArgumentCall>::Get()));
    sr::WriteBarrier(&call->m_Target, target);
    call->m_Method = method;
    sr::WriteBarrier(&call->m_Argument, argument);
    return call;
}

void FixedArgumentCall::Invoke()
{
    if (!TargetAlive(m_Target))
        return;
    void* args[] = {ArgumentSlot(m_Argument)};
    sr::Invoke(m_Method, m_Target, args, nullptr);
}

// ---------------------------------------------------------------------------

ListenerArguments* ListenerArguments::New()
{
    return static_cast<ListenerArguments*>(sr::NewObject(sr::ClassOf<ListenerArguments>::Get()));
}

std::string ListenerArguments::TidyText(const std::string& name)
{
    // Saved names carry assembly versions, cultures and key tokens, and older
    // data names the main engine assembly for classes of the core module:
    // both are normalised so the name resolves here.
    static const char* const kCutMarkers[] = {", Version=", ", Culture=", ", PublicKeyToken="};
    static const char kOldAssembly[] = ", QueltEngine";
    static const char kNewAssembly[] = ", QueltEngine.CoreModule";
    std::string text = name;
    size_t cut = std::string::npos;
    for (const char* marker : kCutMarkers)
        cut = std::min(cut, text.find(marker));
    if (cut != std::string::npos)
        text.erase(cut);
    const size_t old = text.find(kOldAssembly);
    const size_t n = sizeof(kOldAssembly) - 1;
    if (old != std::string::npos && text.size() >= n && text.compare(text.size() - n, n, kOldAssembly) == 0)
        text = text.substr(0, old) + kNewAssembly;
    return text;
}

void ListenerArguments::TidyTypeName()
{
    if (m_ObjectArgumentAssemblyTypeName == nullptr || m_ObjectArgumentAssemblyTypeName->length == 0)
        return;
    sr::WriteBarrier(&m_ObjectArgumentAssemblyTypeName,
                     ScriptText::NewString(TidyText(sr::StringToUtf8(m_ObjectArgumentAssemblyTypeName))));
}

sr::Class* ResolveTypeName(const std::string& name)
{
    std::string fullName = name.substr(0, name.find(','));
    while (!fullName.empty() && fullName.back() == ' ')
        fullName.pop_back();
    std::string assembly;
    const size_t comma = name.find(',');
    if (comma != std::string::npos) {
        assembly = name.substr(comma + 1);
        assembly.erase(0, assembly.find_first_not_of(' '));
        assembly = assembly.substr(0, assembly.find(','));
    }
    // Nested classes are written "Outer+Inner".
    const size_t plus = fullName.rfind('+');
    std::string outer = plus == std::string::npos ? std::string() : fullName.substr(0, plus);
    const std::string simple = plus == std::string::npos ? fullName : fullName.substr(plus + 1);
    const std::string& owner = outer.empty() ? fullName : outer;
    const size_t dot = owner.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : owner.substr(0, dot);
    const std::string ownerName = dot == std::string::npos ? owner : owner.substr(dot + 1);
    sr::Class* k = nullptr;
    if (!assembly.empty())
        if (sr::Image* image = sr::FindImage(assembly + ".dll"))
            k = sr::ClassFromName(image, nameSpace, ownerName);
    if (k == nullptr)
        k = sr::FindClassAnywhere(nameSpace, ownerName);
    if (k != nullptr && !outer.empty()) {
        sr::Class* nested = nullptr;
        for (sr::Class* n : k->nestedClasses)
            if (n->name == simple)
                nested = n;
        k = nested;
    }
    return k;
}

SavedListener* SavedListener::New()
{
    auto* listener = static_cast<SavedListener*>(sr::NewObject(sr::ClassOf<SavedListener>::Get()));
    listener->m_Mode = ListenerMode::EventDefined;
    sr::WriteBarrier(&listener->m_Arguments, ListenerArguments::New());
    listener->m_CallState = 2;
    return listener;
}

bool SavedListener::IsValid()
{
    return !QueltEngine::Object::IsNull(m_Target) && m_MethodName != nullptr && m_MethodName->length > 0;
}

ListenerCall* SavedListener::MakeCall(QueltEventBase* theEvent)
{
    if (m_CallState == 0 || theEvent == nullptr)
        return nullptr;
    sr::Method* method = theEvent->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    sr::Class* boxed = nullptr;
    switch (m_Mode) {
    case ListenerMode::EventDefined:
        return theEvent->MakeEventCall(m_Target, method);
    case ListenerMode::Void:
        return ActionCall::FromMethod(m_Target, method);
    case ListenerMode::Object:
        return MakeObjectArgumentCall(m_Target, method, m_Arguments);
    case ListenerMode::Int:
        boxed = sr::PrimitiveClass(sr::ElementType::I4);
        return FixedArgumentCall::New(m_Target, method, sr::Box(boxed, &m_Arguments->m_IntArgument));
    case ListenerMode::Float:
        boxed = sr::PrimitiveClass(sr::ElementType::R4);
        return FixedArgumentCall::New(m_Target, method, sr::Box(boxed, &m_Arguments->m_FloatArgument));
    case ListenerMode::String:
        return FixedArgumentCall::New(m_Target, method, m_Arguments->m_StringArgument);
    case ListenerMode::Bool:
        boxed = sr::PrimitiveClass(sr::ElementType::Boolean);
        return FixedArgumentCall::New(m_Target, method, sr::Box(boxed, &m_Arguments->m_BoolArgument));
    }
    return nullptr;
}

ListenerCall* SavedListener::MakeObjectArgumentCall(sr::Object* target, sr::Method* method, ListenerArguments* arguments)
{
    sr::Class* type = EngineObjectClass();
    if (arguments->m_ObjectArgumentAssemblyTypeName && arguments->m_ObjectArgumentAssemblyTypeName->length > 0)
        if (sr::Class* named = ResolveTypeName(sr::StringToUtf8(arguments->m_ObjectArgumentAssemblyTypeName)))
            type = named;
    sr::Object* argument = arguments->m_ObjectArgument;
    if (QueltEngine::Object::IsNull(static_cast<QueltEngine::Object*>(argument)) || !sr::ClassIsSubclassOf(argument->klass, type, true))
        argument = nullptr;
    return FixedArgumentCall::New(target, method, argument);
}

SavedListenerGroup* SavedListenerGroup::New()
{
    auto* group = static_cast<SavedListenerGroup*>(sr::NewObject(sr::ClassOf<SavedListenerGroup>::Get()));
    sr::WriteBarrier(&group->m_Calls, ObjectList::New());
    return group;
}

void SavedListenerGroup::Initialize(ListenerCallList* calls, QueltEventBase* theEvent)
{
    for (int32_t i = 0; i < ObjectList::Count(m_Calls); ++i) {
        auto* listener = static_cast<SavedListener*>(ObjectList::At(m_Calls, i));
        if (listener == nullptr || !listener->IsValid())
            continue;
        if (ListenerCall* call = listener->MakeCall(theEvent))
            calls->AddSavedCall(call);
    }
}

// ---------------------------------------------------------------------------

ListenerCallList* ListenerCallList::New()
{
    auto* list = static_cast<ListenerCallList*>(sr::NewObject(sr::ClassOf<ListenerCallList>::Get()));
    sr::WriteBarrier(&list->m_SavedCalls, ObjectList::New());
    sr::WriteBarrier(&list->m_RuntimeCalls, ObjectList::New());
    sr::WriteBarrier(&list->m_ExecutingCalls, ObjectList::New());
    list->m_NeedsUpdate = true;
    return list;
}

void ListenerCallList::AddSavedCall(ListenerCall* call)
{
    ObjectList::Add(m_SavedCalls, call);
    m_NeedsUpdate = true;
}

void ListenerCallList::AddListener(ListenerCall* call)
{
    ObjectList::Add(m_RuntimeCalls, call);
    m_NeedsUpdate = true;
}

void ListenerCallList::RemoveListener(sr::Object* target, sr::Method* method)
{
    for (int32_t i = ObjectList::Count(m_RuntimeCalls); i-- > 0;)
        if (static_cast<ListenerCall*>(ObjectList::At(m_RuntimeCalls, i))->Find(target, method))
            ObjectList::RemoveAt(m_RuntimeCalls, i);
    m_NeedsUpdate = true;
}

void ListenerCallList::Clear()
{
    ObjectList::Clear(m_RuntimeCalls);
    m_NeedsUpdate = true;
}

void ListenerCallList::ClearSaved()
{
    ObjectList::Clear(m_SavedCalls);
    m_NeedsUpdate = true;
}

System::List* ListenerCallList::PrepareCalls()
{
    if (m_NeedsUpdate) {
        ObjectList::Clear(m_ExecutingCalls);
        for (int32_t i = 0; i < ObjectList::Count(m_SavedCalls); ++i)
            ObjectList::Add(m_ExecutingCalls, ObjectList::At(m_SavedCalls, i));
        for (int32_t i = 0; i < ObjectList::Count(m_RuntimeCalls); ++i)
            ObjectList::Add(m_ExecutingCalls, ObjectList::At(m_RuntimeCalls, i));
        m_NeedsUpdate = false;
    }
    return m_ExecutingCalls;
}

// ---------------------------------------------------------------------------

void QueltEventBase::Construct()
{
    m_CallsDirty = true;
    sr::WriteBarrier(&m_Calls, ListenerCallList::New());
    sr::WriteBarrier(&m_PersistentCalls, SavedListenerGroup::New());
}

System::List* QueltEventBase::PrepareCalls()
{
    RebuildSavedCallsIfNeeded();
    return m_Calls->PrepareCalls();
}

void QueltEventBase::RebuildSavedCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    m_PersistentCalls->Initialize(m_Calls, this);
    m_CallsDirty = false;
}

void QueltEventBase::DirtySavedCalls()
{
    m_Calls->ClearSaved();
    m_CallsDirty = true;
}

void QueltEventBase::AddSavedListener(SavedListener* listener)
{
    ObjectList::Add(m_PersistentCalls->m_Calls, listener);
    DirtySavedCalls();
}

sr::Method* QueltEventBase::FindMethod(SavedListener* listener)
{
    if (listener->m_Arguments == nullptr)
        RaiseNull();
    sr::Class* argumentType = EngineObjectClass();
    String* typeName = listener->m_Arguments->m_ObjectArgumentAssemblyTypeName;
    if (typeName != nullptr && typeName->length > 0)
        if (sr::Class* named = ResolveTypeName(sr::StringToUtf8(typeName)))
            argumentType = named;
    return FindMethodByMode(listener->m_MethodName, listener->m_Target, listener->m_Mode, argumentType);
}

sr::Method* QueltEventBase::FindMethodByMode(String* name, sr::Object* target, ListenerMode mode, sr::Class* argumentType)
{
    // Saved data chooses methods: only public instance methods are reachable from it.
    switch (mode) {
    case ListenerMode::EventDefined:
        return FindEventMethod(name, target);
    case ListenerMode::Void:
        return FindListenerMethod(target, name, {}, true);
    case ListenerMode::Object:
        return FindListenerMethod(target, name, {argumentType ? argumentType : EngineObjectClass()}, true);
    case ListenerMode::Int:
        return FindListenerMethod(target, name, {sr::PrimitiveClass(sr::ElementType::I4)}, true);
    case ListenerMode::Float:
        return FindListenerMethod(target, name, {sr::PrimitiveClass(sr::ElementType::R4)}, true);
    case ListenerMode::String:
        return FindListenerMethod(target, name, {StringClass()}, true);
    case ListenerMode::Bool:
        return FindListenerMethod(target, name, {sr::PrimitiveClass(sr::ElementType::Boolean)}, true);
    }
    return nullptr;
}

sr::Method* QueltEventBase::FindListenerMethod(sr::Object* target, String* name, const std::vector<sr::Class*>& parameterTypes, bool publicOnly)
{
    if (target == nullptr)
        RaiseNull();
    const std::string methodName = sr::StringToUtf8(name);
    sr::Class* root = ObjectClass();
    for (sr::Class* k = target->klass; k != nullptr && k != root; k = k->parent) {
        sr::Method* m = sr::ClassGetMethodExact(k, methodName, parameterTypes, false);
        if (m == nullptr)
            continue;
        if (publicOnly && (m->flags & kAccessMask) != kPublic)
            continue;
        bool agree = true;
        for (size_t i = 0; i < parameterTypes.size() && agree; ++i)
            agree = IsPrimitive(sr::TypeClassOrPrimitive(m->params[i])) == IsPrimitive(parameterTypes[i]);
        if (agree)
            return m;
    }
    return nullptr;
}

String* QueltEventBase::ToString()
{
    return ScriptText::NewString(sr::TypeGetName(&klass->byvalType) + kSeparator + sr::TypeGetName(&klass->byvalType));
}

sr::Method* QueltEventBase::FindEventMethod(String* name, sr::Object* target)
{
    if (klass == sr::ClassOf<QueltEvent1>::Get()) {
        sr::Class* argument = static_cast<QueltEvent1*>(this)->m_ArgumentClass;
        return FindListenerMethod(target, name, {argument ? argument : ObjectClass()}, true);
    }
    return FindListenerMethod(target, name, {}, true);
}

ListenerCall* QueltEventBase::MakeEventCall(sr::Object* target, sr::Method* method)
{
    if (klass == sr::ClassOf<QueltEvent1>::Get())
        return ActionCall1::FromMethod(target, method);
    return ActionCall::FromMethod(target, method);
}

QueltEvent* QueltEvent::New()
{
    auto* e = static_cast<QueltEvent*>(sr::NewObject(sr::ClassOf<QueltEvent>::Get()));
    e->m_InvokeArray = nullptr;
    e->Construct();
    return e;
}

void QueltEvent::AddListener(sr::Object* action) { AddRuntimeCall(ActionCall::FromAction(action)); }

void QueltEvent::RemoveListenerAction(sr::Object* action)
{
    if (action == nullptr)
        RaiseNull();
    auto* d = static_cast<sr::DelegateObject*>(action);
    RemoveListener(d->m_target, d->method_ptr);
}

void QueltEvent::Invoke()
{
    System::List* calls = PrepareCalls();
    // The count is read again each step: listeners may change the list.
    for (int32_t i = 0; i < ObjectList::Count(calls); ++i) {
        auto* call = static_cast<ListenerCall*>(ObjectList::At(calls, i));
        if (call->klass == sr::ClassOf<ActionCall>::Get()) {
            static_cast<ActionCall*>(call)->Invoke();
            continue;
        }
        if (m_InvokeArray == nullptr)
            sr::WriteBarrier(&m_InvokeArray, sr::NewArray(ObjectClass(), 0));
        call->Invoke(m_InvokeArray);
    }
}

QueltEvent1* QueltEvent1::New(sr::Class* argumentClass)
{
    auto* e = static_cast<QueltEvent1*>(sr::NewObject(sr::ClassOf<QueltEvent1>::Get()));
    e->m_ArgumentClass = argumentClass;
    e->Construct();
    return e;
}

void QueltEvent1::AddListener(sr::Object* action) { AddRuntimeCall(ActionCall1::FromAction(action)); }

void QueltEvent1::RemoveListenerAction(sr::Object* action)
{
    if (action == nullptr)
        RaiseNull();
    auto* d = static_cast<sr::DelegateObject*>(action);
    RemoveListener(d->m_target, d->method_ptr);
}

void QueltEvent1::Invoke(sr::Object* argument)
{
    System::List* calls = PrepareCalls();
    for (int32_t i = 0; i < ObjectList::Count(calls); ++i) {
        auto* call = static_cast<ListenerCall*>(ObjectList::At(calls, i));
        if (call->klass == sr::ClassOf<ActionCall1>::Get())
            static_cast<ActionCall1*>(call)->Invoke(argument);
        else if (call->klass == sr::ClassOf<ActionCall>::Get())
            static_cast<ActionCall*>(call)->Invoke();
        else
            call->Invoke(nullptr);
    }
}

} // namespace QueltEngine::Events

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
constexpr const char* kNs = "QueltEngine.Events";
} // namespace

using namespace QueltEngine::Events;
QUELT_SCRIPT_CLASS(QueltEngine::Events::ListenerMode, kCore, kNs, "ListenerMode") {}
QUELT_SCRIPT_CLASS(QueltEngine::Events::ListenerCall, kCore, kNs, "ListenerCall") { decl.Abstract(); }
QUELT_SCRIPT_CLASS(QueltEngine::Events::ActionCall, kCore, kNs, "ActionCall")
{
    decl.Parent<ListenerCall>().Field<&ActionCall::Delegate>("Delegate", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::ActionCall1, kCore, kNs, "ActionCall`1")
{
    decl.Parent<ListenerCall>().Field<&ActionCall1::Delegate>("Delegate", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::FixedArgumentCall, kCore, kNs, "FixedArgumentCall`1")
{
    decl.Parent<ListenerCall>()
        .Field<&FixedArgumentCall::m_Target>("m_Target", scriptruntime::kFieldAttrPrivate)
        .Field<&FixedArgumentCall::m_Method>("m_Method", scriptruntime::kFieldAttrPrivate)
        .Field<&FixedArgumentCall::m_Argument>("m_Argument", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::ListenerArguments, kCore, kNs, "ListenerArguments")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&ListenerArguments::m_ObjectArgument>("m_ObjectArgument", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerArguments::m_ObjectArgumentAssemblyTypeName>("m_ObjectArgumentAssemblyTypeName", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerArguments::m_IntArgument>("m_IntArgument", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerArguments::m_FloatArgument>("m_FloatArgument", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerArguments::m_StringArgument>("m_StringArgument", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerArguments::m_BoolArgument>("m_BoolArgument", scriptruntime::kFieldAttrPrivate)
        .Method<&ListenerArguments::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&ListenerArguments::OnAfterDeserialize>("OnAfterDeserialize");
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::SavedListener, kCore, kNs, "SavedListener")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&SavedListener::m_Target>("m_Target", scriptruntime::kFieldAttrPrivate)
        .Field<&SavedListener::m_MethodName>("m_MethodName", scriptruntime::kFieldAttrPrivate)
        .Field<&SavedListener::m_Mode>("m_Mode", scriptruntime::kFieldAttrPrivate)
        .Field<&SavedListener::m_Arguments>("m_Arguments", scriptruntime::kFieldAttrPrivate)
        .Field<&SavedListener::m_CallState>("m_CallState", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::SavedListenerGroup, kCore, kNs, "SavedListenerGroup")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SavedListenerGroup::m_Calls>("m_Calls", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::ListenerCallList, kCore, kNs, "ListenerCallList")
{
    decl.Field<&ListenerCallList::m_SavedCalls>("m_SavedCalls", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerCallList::m_RuntimeCalls>("m_RuntimeCalls", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerCallList::m_ExecutingCalls>("m_ExecutingCalls", scriptruntime::kFieldAttrPrivate)
        .Field<&ListenerCallList::m_NeedsUpdate>("m_NeedsUpdate", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::QueltEventBase, kCore, kNs, "QueltEventBase")
{
    decl.Abstract()
        .Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&QueltEventBase::m_Calls>("m_Calls", scriptruntime::kFieldAttrPrivate | scriptruntime::kFieldAttrNotSerialized)
        .Field<&QueltEventBase::m_PersistentCalls>("m_PersistentCalls", scriptruntime::kFieldAttrPrivate)
        .Field<&QueltEventBase::m_CallsDirty>("m_CallsDirty", scriptruntime::kFieldAttrPrivate | scriptruntime::kFieldAttrNotSerialized)
        .Method<&QueltEventBase::RemoveAllListeners>("RemoveAllListeners")
        .Method<&QueltEventBase::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&QueltEventBase::OnAfterDeserialize>("OnAfterDeserialize")
        .Method<&QueltEventBase::ToString>("ToString", {}, scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::QueltEvent, kCore, kNs, "QueltEvent")
{
    decl.Parent<QueltEventBase>()
        .Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&QueltEvent::m_InvokeArray>("m_InvokeArray", scriptruntime::kFieldAttrPrivate | scriptruntime::kFieldAttrNotSerialized)
        .Method<&QueltEvent::AddListener>("AddListener", {"call"})
        .Method<&QueltEvent::RemoveListenerAction>("RemoveListener", {"call"})
        .Method<&QueltEvent::Invoke>("Invoke");
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::QueltEvent1, kCore, kNs, "QueltEvent`1")
{
    decl.Parent<QueltEventBase>()
        .Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&QueltEvent1::m_ArgumentClass>("m_ArgumentClass", scriptruntime::kFieldAttrPrivate | scriptruntime::kFieldAttrNotSerialized)
        .Method<&QueltEvent1::AddListener>("AddListener", {"call"})
        .Method<&QueltEvent1::RemoveListenerAction>("RemoveListener", {"call"})
        .Method<&QueltEvent1::Invoke>("Invoke", {"arg0"});
}
