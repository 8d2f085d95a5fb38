#pragma once
// Script-side events (QueltEngine.Events): runtime listeners added by code
// and saved listeners read from scene and prefab data, turned into calls
// lazily and invoked saved-first. A parameterless event (QueltEvent) and a
// one-argument event (QueltEvent1, the argument any object or boxed value).
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineApplication.h"

#include <string>
#include <vector>

namespace QueltEngine::Events {

enum class ListenerMode : int32_t { EventDefined = 0, Void = 1, Object = 2, Int = 3, Float = 4, String = 5, Bool = 6 };

// A managed growable list of objects (the runtime's List`1 layout).
struct ObjectList {
    static System::List* New();
    static int32_t Count(System::List* list) { return list ? list->_size : 0; }
    static scriptruntime::Object* At(System::List* list, int32_t i);
    static void Add(System::List* list, scriptruntime::Object* item);
    static void Clear(System::List* list);
    static void RemoveAt(System::List* list, int32_t i);
};

// Base of every call object; what a call does depends on its class.
struct ListenerCall : scriptruntime::Object {
    // A target of null or a class that is not an engine object counts as alive;
    // an engine object only while it is not destroyed.
    static bool TargetAlive(scriptruntime::Object* target);
    static bool DelegateTargetAlive(scriptruntime::DelegateObject* d) { return d == nullptr || TargetAlive(d->m_target); }
    static void CheckTargetAndMethod(scriptruntime::Object* target, scriptruntime::Method* method);
    void Invoke(scriptruntime::Array* args);
    bool Find(scriptruntime::Object* target, scriptruntime::Method* method);
};

// A call of a parameterless delegate (QueltAction).
struct ActionCall : ListenerCall {
    scriptruntime::DelegateObject* Delegate;
    static ActionCall* FromAction(scriptruntime::Object* action);
    static ActionCall* FromMethod(scriptruntime::Object* target, scriptruntime::Method* method);
    void Invoke();
    bool Find(scriptruntime::Object* target, scriptruntime::Method* method);
};

// A call of a one-argument delegate (System.Action`1) with the event's argument.
struct ActionCall1 : ListenerCall {
    scriptruntime::DelegateObject* Delegate;
    static ActionCall1* FromAction(scriptruntime::Object* action);
    static ActionCall1* FromMethod(scriptruntime::Object* target, scriptruntime::Method* method);
    void Invoke(scriptruntime::Object* argument);
};

// A call of a one-parameter method with a value saved in the data.
struct FixedArgumentCall : ListenerCall {
    scriptruntime::Object* m_Target;
    scriptruntime::Method* m_Method;
    scriptruntime::Object* m_Argument; // boxed for value types
    static FixedArgumentCall* New(scriptruntime::Object* target, scriptruntime::Method* method, scriptruntime::Object* argument);
    void Invoke();
};

struct ListenerArguments : scriptruntime::Object {
    QueltEngine::Object* m_ObjectArgument;
    String* m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    String* m_StringArgument;
    bool m_BoolArgument;

    static ListenerArguments* New();
    void OnBeforeSerialize() { TidyTypeName(); }
    void OnAfterDeserialize() { TidyTypeName(); }
    void TidyTypeName();
    // The text TidyTypeName leaves of an assembly-qualified type name.
    static std::string TidyText(const std::string& name);
};

struct QueltEventBase;

struct SavedListener : scriptruntime::Object {
    QueltEngine::Object* m_Target;
    String* m_MethodName;
    ListenerMode m_Mode;
    ListenerArguments* m_Arguments;
    int32_t m_CallState; // 0 off, 1 and 2 on

    static SavedListener* New();
    bool IsValid();
    ListenerCall* MakeCall(QueltEventBase* theEvent);
    static ListenerCall* MakeObjectArgumentCall(scriptruntime::Object* target, scriptruntime::Method* method, ListenerArguments* arguments);
};

struct SavedListenerGroup : scriptruntime::Object {
    System::List* m_Calls; // SavedListener
    static SavedListenerGroup* New();
    void Initialize(struct ListenerCallList* calls, QueltEventBase* theEvent);
};

struct ListenerCallList : scriptruntime::Object {
    System::List* m_SavedCalls;
    System::List* m_RuntimeCalls;
    System::List* m_ExecutingCalls;
    bool m_NeedsUpdate;

    static ListenerCallList* New();
    void AddSavedCall(ListenerCall* call);
    void AddListener(ListenerCall* call);
    void RemoveListener(scriptruntime::Object* target, scriptruntime::Method* method);
    void Clear();
    void ClearSaved();
    System::List* PrepareCalls();
};

struct QueltEventBase : scriptruntime::Object {
    ListenerCallList* m_Calls;
    SavedListenerGroup* m_PersistentCalls;
    bool m_CallsDirty;

    void Construct();
    void AddRuntimeCall(ListenerCall* call) { m_Calls->AddListener(call); }
    void RemoveListener(scriptruntime::Object* target, scriptruntime::Method* method) { m_Calls->RemoveListener(target, method); }
    void RemoveAllListeners() { m_Calls->Clear(); }
    System::List* PrepareCalls();
    void RebuildSavedCallsIfNeeded();
    void DirtySavedCalls();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { DirtySavedCalls(); }
    scriptruntime::Method* FindMethod(SavedListener* listener);
    scriptruntime::Method* FindMethodByMode(String* name, scriptruntime::Object* target, ListenerMode mode, scriptruntime::Class* argumentType);
    // Methods found for saved data are public instance methods only.
    static scriptruntime::Method* FindListenerMethod(scriptruntime::Object* target, String* name,
                                                     const std::vector<scriptruntime::Class*>& parameterTypes, bool publicOnly = false);
    String* ToString();
    // The event class's own argument shapes.
    scriptruntime::Method* FindEventMethod(String* name, scriptruntime::Object* target);
    ListenerCall* MakeEventCall(scriptruntime::Object* target, scriptruntime::Method* method);
    // Appends a saved listener (the data path; tests and tools).
    void AddSavedListener(SavedListener* listener);
};

struct QueltEvent : QueltEventBase {
    scriptruntime::Array* m_InvokeArray;
    static QueltEvent* New();
    void AddListener(scriptruntime::Object* action);
    void RemoveListenerAction(scriptruntime::Object* action);
    void Invoke();
};

// One argument (the argument class is fixed per event for saved listeners).
struct QueltEvent1 : QueltEventBase {
    scriptruntime::Class* m_ArgumentClass;
    static QueltEvent1* New(scriptruntime::Class* argumentClass);
    void AddListener(scriptruntime::Object* action);
    void RemoveListenerAction(scriptruntime::Object* action);
    void Invoke(scriptruntime::Object* argument);
};

// The class a saved assembly-qualified type name names, or null.
scriptruntime::Class* ResolveTypeName(const std::string& name);

} // namespace QueltEngine::Events
