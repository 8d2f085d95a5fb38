#pragma once
// MonoBehaviour: the script component. A Behaviour whose behaviour is written
// in a managed class: it holds a reference to its script asset and through it
// the class's method table, one managed instance bound to the native object,
// the list nodes by which it joins the update managers, and its running
// coroutines. Engine events become calls of the managed methods in a fixed
// order, and no call is made on an instance whose native object the script
// has meanwhile destroyed.
#include <vector>

#include "Runtime/Camera/ImageFilter.h"
#include "Runtime/Camera/RenderObjectNode.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializableManagedRef.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// How script components reach the camera module: a game object's Camera
// takes their image effects and the render manager calls "OnRenderObject".
// The camera module installs these when it is loaded; until then script
// components have neither.
struct ScriptRenderHooks
{
    // False when the game object has no Camera.
    bool (*addImageFilter)(GameObject& go, const ImageFilter& filter) = nullptr;
    void (*removeImageFilter)(GameObject& go, Object* component, ImageFilterCallback callback) = nullptr;
    void (*addOnRenderObject)(RenderObjectNode& node, void (*call)(Behaviour& owner)) = nullptr;
};
void SetScriptRenderHooks(const ScriptRenderHooks& hooks);
const ScriptRenderHooks& GetScriptRenderHooks();

class MonoBehaviour;
struct Coroutine;

class ManagedMonoBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    using ObjectStoredSerializableManagedRef::GetInstance;
    using ObjectStoredSerializableManagedRef::HasInstance;
    using ObjectStoredSerializableManagedRef::RebuildInstance;
    ScriptingMethodPtr const* GetMethodTable() const { return m_Methods; }
    ScriptingMethodPtr GetMethod(int index) const
    {
        return m_ScriptCache ? m_ScriptCache->GetMethod(index) : nullptr;
    }

    bool IsInstanceNull(MonoBehaviour& host) const;
    bool HasInstance(MonoBehaviour& host) const { return !IsInstanceNull(host); }
    ScriptingObjectPtr GetInstance(MonoBehaviour& host) const;
    core::string GetHostName(MonoBehaviour* host) const;
    bool DisableBeforeRelease(MonoBehaviour& host);
    void ReleaseInstance(MonoBehaviour& host);
    ScriptingClassPtr ReportMissingScript(MonoBehaviour& host);
    core::string GetScriptFailureMessage() const;
    bool CanAssignScript(MonoBehaviour& host, MonoScript* script) const;
    bool CanCreateInstance(MonoBehaviour& host, MonoScript* script, ScriptingClassPtr klass) const;
    static bool IsAcceptedScriptType(int32_t status) { return status >= 0 && status <= 2; }
    void SetScriptCache(MonoScriptCache* cache) override;
    // The host's operations for the script component: the missing-script
    // report, its refusal texts, and leaving and rejoining the managers
    // around a rebuild.
    void ReportIfScriptMissing(Object& host) override;
    core::string GetScriptErrorText() const override { return GetScriptFailureMessage(); }
    bool IsCompatibilityCodeUsable(int32_t code) const override { return IsAcceptedScriptType(code); }
    void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script) override;
    // Leaves the managers, makes and binds a new instance of the script's class, rejoins.
    void RebuildInstance(MonoBehaviour& host, MonoScript* script);
    // Sets the script and rebuilds the instance.
    void SetScript(MonoBehaviour& host, MonoScript* script) { RebuildInstance(host, script); }
    bool CallMethod(MonoBehaviour& host, ScriptingMethodPtr method);

private:
    ScriptingMethodPtr const* m_Methods = nullptr;
};

// What the type manager's interface entry reaches on objects that host a managed instance.
class IManagedObjectHost
{
public:
    virtual ManagedMonoBehaviourRef& GetManagedReference() = 0;
    virtual void ReleaseManagedInstance() = 0;

protected:
    ~IManagedObjectHost() = default;
};

// Node of a behaviour list whose owner is a MonoBehaviour.
class MonoBehaviour : public Behaviour, public IManagedObjectHost
{
    REGISTER_CLASS(MonoBehaviour);
    DECLARE_OBJECT_SERIALIZE();

public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // Object / Component / Behaviour.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool IsScriptedObject() const override { return true; }
    bool IsScriptComponent() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void ResetFromScript();

    // "m_GameObject", "m_Enabled", "m_Script", "m_Name"; the managed fields of the
    // instance follow in the stored form and belong to the managed-field serialization.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        const int32_t current = m_ManagedRef.GetScriptInstanceID();
        PPtr<MonoScript> script = PPtr<MonoScript>::FromInstanceID(current);
        transfer.Transfer(script, "m_Script");
        // A component whose script was named before its read (the file's script
        // table) but could not be bound then gets its instance now.
        const bool unbound = transfer.IsReading() && script.GetInstanceID() != 0 && GetInstance() == nullptr;
        if ((transfer.IsReading() || transfer.IsRemapPPtrTransfer()) && (script.GetInstanceID() != current || unbound))
        {
            m_ManagedRef.RebuildInstance(*this, script);
            m_ManagedRef.SetScriptInstanceID(script.GetInstanceID());
        }
        transfer.Transfer(m_Name, "m_Name", 0x80001);
        TransferScriptFields(transfer);
    }

    // The serialized fields of the script instance, after the native fields,
    // base class first, in declaration order. The engine's transfer kinds run
    // the class's cached command lists (Runtime/Mono/Serialization); other
    // kinds still see the primitive and string fields only.
    // Without an instance nothing follows.
    template<class TransferFunction>
    void TransferScriptFields(TransferFunction& transfer);

    // The managed reference and instance.
    ManagedMonoBehaviourRef& GetManagedReference() override { return m_ManagedRef; }
    void ReleaseManagedInstance() override { m_ManagedRef.ReleaseInstance(*this); }
    bool HasManagedData() const { return true; }
    ScriptingObjectPtr GetInstance() const { return static_cast<ScriptingObjectPtr>(GetCachedScriptingObject()); }
    // The instance exists and still points at this object (a script that
    // destroyed its own object cleared the pointer).
    bool IsInstanceValid() const
    {
        ScriptingObjectPtr instance = GetInstance();
        return instance != nullptr && ScriptingObjectGetCachedPtr(instance) != nullptr;
    }
    MonoScript* GetScript() const;
    void SetScript(MonoScript* script) { m_ManagedRef.SetScript(*this, script); }
    ScriptingClassPtr GetClass() const { return m_ManagedRef.GetClass(); }
    int32_t GetScriptType() const { return m_ManagedRef.GetScriptType(); }
    bool IsScriptableObject() const { return GetScriptType() == kScriptTypeScriptableObjectDerived; }
    ScriptingMethodPtr GetMethod(int index) const { return m_ManagedRef.GetMethod(index); }
    core::string GetScriptClassName() const;

    // Life cycle.
    void CallAwake();
    void CallUpdateMethod(int index);
    static int DelayedStartCall(Object* object, void* userData);
    void CallOnRenderObject();
    void AddBehaviourToManagers();
    void RemoveNodesFromLists();
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }

    // Method calls.
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    static void HandleMessage(void* receiver, int messageIndex, MessageData& data);
    static bool CanHandleMessage(void* receiver, int messageIndex, MessageData& data);

    // Rendering, GUI and audio callbacks; the camera, GUI and audio modules reach
    // the component through them when present.
    void RegisterImageEffect();
    static void RenderImageFilter(Object* component, Object* source, Object* destination);
    bool DoGUI(int a, int b, int c);
    void* GetOrCreateAudioCustomFilter();
    void* GetAudioCustomFilterDSP() const { return m_AudioCustomFilter; }
    void SetAudioFilterBypass(bool bypass);

    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }
    bool IsDestroying() const { return m_Destroying; }

    // Coroutines (Coroutine.cpp).
    bool CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** outCoroutine);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    size_t GetCoroutineCount() const;

    // Delayed method calls by name.
    void InvokeDelayed(const char* methodName, float delay, float repeatRate);
    void CancelInvoke(const char* methodName);
    bool IsInvoking(const char* methodName);

    // The list of running coroutines; new ones go to the front, so the back holds the oldest.
    struct CoroutineListHead
    {
        Coroutine* first = nullptr;
        Coroutine* last = nullptr;
    };
    CoroutineListHead& GetCoroutineList() { return m_Coroutines; }

    // The classes a script class requires on its game object (its RequireComponent attributes).
    static void GetRequiredComponents(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);

    static void InitializeClass();
    static void CleanupClass();

private:
    void CallUpdateMethodInline(int index);
    void RunStartIfNeeded();
    bool IsActiveInHierarchy() const { return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy(); }

    // What every update call reads comes first, next to the object header.
    ManagedMonoBehaviourRef m_ManagedRef;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    core::string m_Name;
    CoroutineListHead m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    RenderObjectNode m_RenderObjectNode; // the render manager's "OnRenderObject" list
    int32_t m_GUITargetValue = 1;
    bool m_UseGUILayout = true;
    bool m_Destroying = false;
    void* m_AudioCustomFilter = nullptr;
};

// One serialized field of a script class: its name, its stored kind and its
// byte offset inside an instance (header included).
struct ScriptSerializedField
{
    enum Kind
    {
        kBool,
        kInt8,
        kUInt8,
        kInt16,
        kUInt16,
        kChar,
        kInt32,
        kUInt32,
        kInt64,
        kUInt64,
        kFloat,
        kDouble,
        kString,
    };
    const char* name;
    Kind kind;
    int32_t offset;
};
// The serialized fields of a script class (cached per class; empty for null).
const std::vector<ScriptSerializedField>& GetScriptSerializedFields(ScriptingClassPtr klass);
// Forgets the cached field lists (the script classes were reloaded).
void ClearScriptSerializedFieldCache();
// Stores a string read from the stored form into an instance's string field.
void SetScriptStringField(ScriptingObjectPtr instance, int32_t offset, const core::string& text);

template<class TransferFunction>
void MonoBehaviour::TransferScriptFields(TransferFunction& transfer)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if constexpr (kTransfersScriptFieldsByCommands<TransferFunction>)
    {
        m_ManagedRef.TransferInstanceFields(transfer, *this);
        return;
    }
    for (const ScriptSerializedField& f : GetScriptSerializedFields(GetClass()))
    {
        char* at = reinterpret_cast<char*>(instance) + f.offset;
        switch (f.kind)
        {
        case ScriptSerializedField::kBool: transfer.Transfer(*reinterpret_cast<bool*>(at), f.name); transfer.Align(); break;
        case ScriptSerializedField::kInt8: transfer.Transfer(*reinterpret_cast<int8_t*>(at), f.name); transfer.Align(); break;
        case ScriptSerializedField::kUInt8: transfer.Transfer(*reinterpret_cast<uint8_t*>(at), f.name); transfer.Align(); break;
        case ScriptSerializedField::kInt16: transfer.Transfer(*reinterpret_cast<int16_t*>(at), f.name); transfer.Align(); break;
        case ScriptSerializedField::kUInt16:
        case ScriptSerializedField::kChar: transfer.Transfer(*reinterpret_cast<uint16_t*>(at), f.name); transfer.Align(); break;
        case ScriptSerializedField::kInt32: transfer.Transfer(*reinterpret_cast<int32_t*>(at), f.name); break;
        case ScriptSerializedField::kUInt32: transfer.Transfer(*reinterpret_cast<uint32_t*>(at), f.name); break;
        case ScriptSerializedField::kInt64: transfer.Transfer(*reinterpret_cast<int64_t*>(at), f.name); break;
        case ScriptSerializedField::kUInt64: transfer.Transfer(*reinterpret_cast<uint64_t*>(at), f.name); break;
        case ScriptSerializedField::kFloat: transfer.Transfer(*reinterpret_cast<float*>(at), f.name); break;
        case ScriptSerializedField::kDouble: transfer.Transfer(*reinterpret_cast<double*>(at), f.name); break;
        case ScriptSerializedField::kString:
        {
            core::string text = Scripting::StringFieldToCore(at);
            transfer.Transfer(text, f.name);
            if (transfer.IsReading() && transfer.DidReadLastField())
                SetScriptStringField(instance, f.offset, text);
            break;
        }
        }
    }
}

// Open while native code runs a script method of a script object. An object
// that script code destroys meanwhile is torn down at once (its instance
// released, so the caller's validity checks fail) but its memory is freed only
// when the outermost call has returned, as callers up the stack still read it.
class ScriptCallScope
{
public:
    ScriptCallScope();
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;
    static bool IsActive();
};
// Deletes the object now, or when the outermost script call returns.
void DeleteObjectWhenSafe(Object* object);
bool IsObjectPendingDelete(const Object* object);
// The object of the id is loaded, is `expected` and is not waiting to be freed.
bool IsObjectAlive(int32_t instanceID, const Object* expected);

// The wrapper of a referenced object for the managed-field serialization; with
// flag 0x800000 (threaded loading) only loaded or loadable objects, no wrapper lookup by script.
ScriptingObjectPtr ScriptingWrapperForTransfer(int32_t instanceID, ScriptingClassPtr klass, uint32_t transferFlags);

// Reset, reset from script, then (with the flag) awake as created from code.
void ResetAndAwake(Object& object, bool awake);
