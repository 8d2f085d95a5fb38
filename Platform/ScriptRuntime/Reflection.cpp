// Delegates, exact method lookup and inherited custom attributes.
#include "Platform/ScriptRuntime/Reflection.h"

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Internal/State.h"

#include <atomic>

namespace scriptruntime {
using namespace internal;

namespace {

Class* DelegateBaseClass()
{
    return ClassOf<System::Delegate>::Get();
}

[[noreturn]] void RaiseArgument(const char* message)
{
    Throw("System", "ArgumentException", message);
}

// The single delegates of d, in call order, appended to out.
void AppendEntries(DelegateObject* d, std::vector<DelegateObject*>& out)
{
    if (d == nullptr)
        return;
    if (d->delegates == nullptr) {
        out.push_back(d);
        return;
    }
    auto** items = static_cast<DelegateObject**>(ArrayElements(d->delegates));
    for (uintptr_t i = 0; i < d->delegates->maxLength; ++i)
        out.push_back(items[i]);
}

bool SameEntry(const DelegateObject* a, const DelegateObject* b)
{
    return a->klass == b->klass && a->m_target == b->m_target && a->method_ptr == b->method_ptr;
}

// A delegate of klass for the entries: the entry itself when there is one,
// null for none, else a new delegate whose list holds them.
DelegateObject* FromEntries(Class* klass, const std::vector<DelegateObject*>& entries)
{
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return entries[0];
    Array* list = NewArray(DelegateBaseClass(), entries.size());
    auto** items = static_cast<DelegateObject**>(ArrayElements(list));
    for (size_t i = 0; i < entries.size(); ++i)
        WriteBarrier(&items[i], entries[i]);
    auto* d = static_cast<DelegateObject*>(NewObject(klass));
    // The last entry's target and method stand for the whole, as the runtime's delegates do.
    WriteBarrier(&d->m_target, entries.back()->m_target);
    d->method_ptr = entries.back()->method_ptr;
    WriteBarrier(reinterpret_cast<Object**>(&d->delegates), list);
    return d;
}

} // namespace

DelegateObject* DelegateCreate(Class* delegateClass, Object* target, Method* method)
{
    if (method == nullptr)
        Raise(NewArgumentNullException("method"));
    if (delegateClass == nullptr || !ClassIsSubclassOf(delegateClass, DelegateBaseClass(), false))
        RaiseArgument("Type must derive from Delegate.");
    if (target == nullptr && !(method->flags & kMethodAttrStatic))
        RaiseArgument("Delegate to an instance method cannot have null 'this'.");
    auto* d = static_cast<DelegateObject*>(NewObject(delegateClass));
    WriteBarrier(&d->m_target, (method->flags & kMethodAttrStatic) ? nullptr : target);
    d->method_ptr = method;
    d->delegates = nullptr;
    return d;
}

DelegateObject* DelegateCombine(DelegateObject* a, DelegateObject* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (a->klass != b->klass)
        RaiseArgument("Delegates must be of the same type.");
    std::vector<DelegateObject*> entries;
    AppendEntries(a, entries);
    AppendEntries(b, entries);
    return FromEntries(a->klass, entries);
}

DelegateObject* DelegateRemove(DelegateObject* source, DelegateObject* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    if (source->klass != value->klass)
        RaiseArgument("Delegates must be of the same type.");
    std::vector<DelegateObject*> entries, removed;
    AppendEntries(source, entries);
    AppendEntries(value, removed);
    if (removed.size() > entries.size())
        return source;
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;) {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = SameEntry(entries[start + i], removed[i]);
        if (match) {
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(start),
                          entries.begin() + static_cast<ptrdiff_t>(start + removed.size()));
            return FromEntries(source->klass, entries);
        }
    }
    return source;
}

bool DelegateEquals(const DelegateObject* a, const DelegateObject* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->klass != b->klass)
        return false;
    std::vector<DelegateObject*> x, y;
    AppendEntries(const_cast<DelegateObject*>(a), x);
    AppendEntries(const_cast<DelegateObject*>(b), y);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!SameEntry(x[i], y[i]))
            return false;
    return true;
}

std::vector<DelegateObject*> DelegateInvocationList(DelegateObject* d)
{
    std::vector<DelegateObject*> entries;
    AppendEntries(d, entries);
    return entries;
}

Array* DelegateGetInvocationList(DelegateObject* d)
{
    if (d == nullptr)
        Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    const std::vector<DelegateObject*> entries = DelegateInvocationList(d);
    Array* list = NewArray(DelegateBaseClass(), entries.size());
    auto** items = static_cast<DelegateObject**>(ArrayElements(list));
    for (size_t i = 0; i < entries.size(); ++i)
        WriteBarrier(&items[i], entries[i]);
    return list;
}

Object* DelegateInvoke(DelegateObject* d, void** args)
{
    if (d == nullptr)
        Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    if (d->delegates == nullptr)
        return Invoke(d->method_ptr, d->m_target, args, nullptr);
    // The list is immutable: walking it needs no copy.
    Array* list = d->delegates;
    auto** items = static_cast<DelegateObject**>(ArrayElements(list));
    Object* result = nullptr;
    for (uintptr_t i = 0; i < list->maxLength; ++i)
        result = Invoke(items[i]->method_ptr, items[i]->m_target, args, nullptr);
    return result;
}

DelegateObject* DelegateCompareExchange(DelegateObject** location, DelegateObject* value, DelegateObject* comparand)
{
    DelegateObject* expected = comparand;
    __atomic_compare_exchange_n(location, &expected, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}

DelegateObject* DelegateCastTo(Object* handler, Class* delegateClass)
{
    if (handler != nullptr && !ClassIsSubclassOf(handler->klass, delegateClass, false))
        Throw("System", "InvalidCastException", "Specified cast is not valid.");
    return static_cast<DelegateObject*>(handler);
}

void DelegateAtomicAdd(DelegateObject** field, Object* handler, Class* delegateClass)
{
    DelegateObject* value = DelegateCastTo(handler, delegateClass);
    DelegateObject* current = __atomic_load_n(field, __ATOMIC_SEQ_CST);
    for (;;) {
        DelegateObject* combined = DelegateCombine(current, value);
        DelegateObject* seen = DelegateCompareExchange(field, combined, current);
        if (seen == current)
            return;
        current = seen;
    }
}

void DelegateAtomicRemove(DelegateObject** field, Object* handler, Class* delegateClass)
{
    DelegateObject* value = DelegateCastTo(handler, delegateClass);
    DelegateObject* current = __atomic_load_n(field, __ATOMIC_SEQ_CST);
    for (;;) {
        DelegateObject* remaining = DelegateRemove(current, value);
        DelegateObject* seen = DelegateCompareExchange(field, remaining, current);
        if (seen == current)
            return;
        current = seen;
    }
}

// ---------------------------------------------------------------------------

Class* TypeClassOrPrimitive(const Type& type)
{
    if (type.klass)
        return type.klass;
    if (type.kind == ElementType::Object)
        return Corlib().object;
    if (type.kind == ElementType::String)
        return Corlib().string;
    return PrimitiveClass(type.kind);
}

Method* ClassGetMethodExact(Class* klass, std::string_view name, const std::vector<Class*>& parameterClasses, bool includeStatic)
{
    if (klass == nullptr)
        return nullptr;
    for (Method* m : klass->methods) {
        if (m->name != name || m->params.size() != parameterClasses.size() || m->genericDefinition)
            continue;
        if ((m->flags & kMethodAttrStatic) && !includeStatic)
            continue;
        bool same = true;
        for (size_t i = 0; i < parameterClasses.size() && same; ++i)
            same = !m->params[i].byRef && TypeClassOrPrimitive(m->params[i]) == parameterClasses[i];
        if (same)
            return m;
    }
    return nullptr;
}

namespace {

void AppendAttributes(AttributeInfo info, Class* attributeClass, bool onlyInheritable, std::vector<Object*>& out)
{
    State& s = GetState();
    if (info < 0 || static_cast<size_t>(info) >= s.attributeLists.size())
        return;
    const std::vector<ResolvedAttribute>& list = s.attributeLists[static_cast<size_t>(info)];
    for (const ResolvedAttribute& a : list) {
        if (attributeClass && !ClassIsSubclassOf(a.klass, attributeClass, true))
            continue;
        if (onlyInheritable) {
            // AttributeUsage on the attribute class (or a base) says whether it
            // passes to derived classes and overriding methods; true without one.
            Class* usage = ClassOf<System::AttributeUsageAttribute>::Get();
            bool inherited = true;
            for (Class* k = a.klass; k != nullptr; k = k->parent) {
                if (usage != nullptr && AttributesHas(k->attributes, usage)) {
                    auto* u = static_cast<System::AttributeUsageAttribute*>(AttributesGet(k->attributes, usage));
                    inherited = u->m_inherited;
                    break;
                }
            }
            if (!inherited)
                continue;
        }
        Object* obj = NewObject(a.klass);
        if (a.init)
            a.init(obj);
        out.push_back(obj);
    }
}

Method* OverriddenMethod(Method* method)
{
    if (!(method->flags & kMethodAttrVirtual) || method->klass == nullptr)
        return nullptr;
    std::vector<Class*> params;
    for (const Type& t : method->params)
        params.push_back(TypeClassOrPrimitive(t));
    for (Class* k = method->klass->parent; k != nullptr; k = k->parent)
        if (Method* m = ClassGetMethodExact(k, method->name, params, false))
            return (m->flags & kMethodAttrVirtual) ? m : nullptr;
    return nullptr;
}

} // namespace

std::vector<Object*> ClassGetCustomAttributes(Class* klass, Class* attributeClass, bool inherit)
{
    std::vector<Object*> out;
    if (klass == nullptr)
        return out;
    AppendAttributes(klass->attributes, attributeClass, false, out);
    if (inherit)
        for (Class* k = klass->parent; k != nullptr; k = k->parent)
            AppendAttributes(k->attributes, attributeClass, true, out);
    return out;
}

std::vector<Object*> MethodGetCustomAttributes(Method* method, Class* attributeClass, bool inherit)
{
    std::vector<Object*> out;
    if (method == nullptr)
        return out;
    AppendAttributes(method->attributes, attributeClass, false, out);
    if (inherit)
        for (Method* m = OverriddenMethod(method); m != nullptr; m = OverriddenMethod(m))
            AppendAttributes(m->attributes, attributeClass, true, out);
    return out;
}

// ---------------------------------------------------------------------------
// The unhandled-exception event.

namespace {
void ReplaceUnhandledHandlers(State& s, DelegateObject* value)
{
    const uint32_t old = s.unhandledExceptionHandlers;
    s.unhandledExceptionHandlers = value ? GCHandleNew(value, false) : 0;
    if (old)
        GCHandleFree(old);
}
DelegateObject* CurrentUnhandledHandlers(State& s)
{
    return s.unhandledExceptionHandlers ? static_cast<DelegateObject*>(GCHandleGetTarget(s.unhandledExceptionHandlers)) : nullptr;
}
} // namespace

void AppDomainAddUnhandledException(Object* handler)
{
    DelegateObject* added = DelegateCastTo(handler, ClassOf<System::UnhandledExceptionEventHandler>::Get());
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ReplaceUnhandledHandlers(s, DelegateCombine(CurrentUnhandledHandlers(s), added));
}

void AppDomainRemoveUnhandledException(Object* handler)
{
    DelegateObject* removed = DelegateCastTo(handler, ClassOf<System::UnhandledExceptionEventHandler>::Get());
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ReplaceUnhandledHandlers(s, DelegateRemove(CurrentUnhandledHandlers(s), removed));
}

void RaiseUnhandledException(Object* exception, bool isTerminating)
{
    DelegateObject* handlers = nullptr;
    {
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        handlers = CurrentUnhandledHandlers(s);
    }
    if (handlers == nullptr)
        return;
    auto* args = static_cast<System::UnhandledExceptionEventArgs*>(NewObject(ClassOf<System::UnhandledExceptionEventArgs>::Get()));
    WriteBarrier(&args->_Exception, exception);
    args->_IsTerminating = isTerminating;
    void* invokeArgs[] = {nullptr, args};
    DelegateInvoke(handlers, invokeArgs);
}

} // namespace scriptruntime

QUELT_SCRIPT_CLASS(System::Delegate, "mscorlib.dll", "System", "Delegate")
{
    decl.Abstract()
        .Field<&System::Delegate::m_target>("m_target", scriptruntime::kFieldAttrPrivate)
        .Field<&System::Delegate::method_ptr>("method_ptr", scriptruntime::kFieldAttrPrivate)
        .Field<&System::Delegate::delegates>("delegates", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(System::MulticastDelegate, "mscorlib.dll", "System", "MulticastDelegate")
{
    decl.Abstract().Parent<System::Delegate>();
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "InvalidCastException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_CLASS(System::UnhandledExceptionEventArgs, "mscorlib.dll", "System", "UnhandledExceptionEventArgs")
{
    using A = System::UnhandledExceptionEventArgs;
    decl.Field<&A::_Exception>("_Exception", scriptruntime::kFieldAttrPrivate)
        .Field<&A::_IsTerminating>("_IsTerminating", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(System::UnhandledExceptionEventHandler, "mscorlib.dll", "System", "UnhandledExceptionEventHandler")
{
    decl.Parent<System::MulticastDelegate>().Sealed();
}
