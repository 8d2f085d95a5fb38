#pragma once
// Delegates, exact method lookup and inherited custom attributes: what the
// script side's events, callbacks and attribute queries are built on.
//
// A delegate is an object of a class derived from System.MulticastDelegate;
// it calls one method on one target (null for a static method), or, after
// combining, every delegate of its invocation list in order. Delegates are
// immutable: combining and removing make new ones, so a field holding a
// delegate is updated by storing the new value (atomically with
// DelegateCompareExchange where several threads add and remove).
#include "Platform/ScriptRuntime/Corlib.h"

#include <string_view>
#include <vector>

namespace System {

struct Delegate : scriptruntime::Object {
    scriptruntime::Object* m_target;       // null for a static method
    scriptruntime::Method* method_ptr;     // the method this delegate calls
    scriptruntime::Array* delegates;       // null for a single delegate; else the invocation list (two or more)
};

struct MulticastDelegate : Delegate {};

// What the unhandled-exception event hands its handlers: the thrown object
// (any object, usually an exception) and whether the runtime then ends.
struct UnhandledExceptionEventArgs : scriptruntime::Object {
    scriptruntime::Object* _Exception;
    bool _IsTerminating;
};
// (object sender, UnhandledExceptionEventArgs e)
struct UnhandledExceptionEventHandler : MulticastDelegate {};

} // namespace System

namespace scriptruntime {

using DelegateObject = System::Delegate;

// A delegate of `delegateClass` for the method on the target. A null method
// raises ArgumentNullException; an instance method without a target raises
// ArgumentException; a class not derived from System.Delegate raises ArgumentException.
DelegateObject* DelegateCreate(Class* delegateClass, Object* target, Method* method);
// a followed by b (either may be null; both null gives null). Delegates of
// different classes raise ArgumentException.
DelegateObject* DelegateCombine(DelegateObject* a, DelegateObject* b);
// source without the last occurrence of value's invocation list (as one
// contiguous run); source itself when it holds no such run; null when nothing is left.
DelegateObject* DelegateRemove(DelegateObject* source, DelegateObject* value);
// Same class and the same (target, method) pairs in the same order.
bool DelegateEquals(const DelegateObject* a, const DelegateObject* b);
// The single delegates a call runs, in order (one for a single delegate).
std::vector<DelegateObject*> DelegateInvocationList(DelegateObject* d);
// As a script array of System.Delegate.
Array* DelegateGetInvocationList(DelegateObject* d);
// Calls every delegate of the invocation list with the arguments (ScriptRuntime
// argument convention); the result of the last one. An exception stops the
// call and travels on as ManagedException. A null delegate raises NullReferenceException.
Object* DelegateInvoke(DelegateObject* d, void** args);
// Stores value when *location still holds comparand; returns what it held.
DelegateObject* DelegateCompareExchange(DelegateObject** location, DelegateObject* value, DelegateObject* comparand);
// Checks that a handler is of the field's delegate class (null passes);
// another class raises InvalidCastException.
DelegateObject* DelegateCastTo(Object* handler, Class* delegateClass);
// Event add and remove on a field of delegate class `delegateClass`: combine
// (remove) and store with a compare-and-exchange loop, so concurrent changes
// are not lost.
void DelegateAtomicAdd(DelegateObject** field, Object* handler, Class* delegateClass);
void DelegateAtomicRemove(DelegateObject** field, Object* handler, Class* delegateClass);

// The method of that name declared by the class itself (not its bases) whose
// parameters have exactly the given classes, public or not; static methods
// only when `includeStatic`. Null when there is none.
Method* ClassGetMethodExact(Class* klass, std::string_view name, const std::vector<Class*>& parameterClasses,
                            bool includeStatic = false);
// The class of a parameter or field type (primitive types too).
Class* TypeClassOrPrimitive(const Type& type);

// Custom attributes of `attributeClass` (or derived) on a class, in
// declaration order; with `inherit`, then those of its base classes whose
// attribute class allows inheritance (AttributeUsage's Inherited, true
// without a usage declaration). New attribute objects each call.
std::vector<Object*> ClassGetCustomAttributes(Class* klass, Class* attributeClass, bool inherit);
// The same for a method; inherited ones come from the methods it overrides
// (a virtual method of the same name and parameter classes in a base class).
std::vector<Object*> MethodGetCustomAttributes(Method* method, Class* attributeClass, bool inherit);

// The current domain's unhandled-exception event. Adding the same handler
// twice makes the event call it twice; a handler of another delegate class
// raises InvalidCastException.
void AppDomainAddUnhandledException(Object* handler);
void AppDomainRemoveUnhandledException(Object* handler);
// Hands an exception that no script code caught to the event's handlers (on
// the calling thread); an exception a handler raises travels on.
void RaiseUnhandledException(Object* exception, bool isTerminating);

} // namespace scriptruntime
