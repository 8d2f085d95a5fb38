#include "Runtime/Mono/MonoBehaviour.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_REGISTER_CLASS(MonoBehaviour, 114, Behaviour,
                         ClassRegistrationOptions().Module("Core").Callbacks(&MonoBehaviour::InitializeClass, nullptr,
                                                                             &MonoBehaviour::CleanupClass));
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

namespace
{
ScriptingClassPtr EnumeratorClass()
{
    return GetCorlibScriptingClass("System.Collections", "IEnumerator");
}

bool MethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr ret = method ? ScriptingMethodGetReturnType(method) : nullptr;
    return ret != nullptr && ScriptingTypeGetClassOrElementClass(ret) == EnumeratorClass();
}

// float/double to int without undefined behaviour: NaN gives 0, out-of-range values saturate.
int32_t SaturatingToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void AddDouble(ScriptingArguments& arguments, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    arguments.AddULong(bits);
}
} // namespace

// ---------------------------------------------------------------------------
// Script call scopes and deferred deletion.

namespace
{
int s_ScriptCallDepth = 0;
std::vector<Object*>& PendingDeletes()
{
    static std::vector<Object*> pending;
    return pending;
}

[[gnu::noinline]] void DeletePendingObjects()
{
    ++s_ScriptCallDepth;
    while (!PendingDeletes().empty())
    {
        Object* object = PendingDeletes().back();
        PendingDeletes().pop_back();
        Object::Delete(object);
    }
    --s_ScriptCallDepth;
}

// ScriptCallScope for this file's hot paths, kept inline. The outermost scope
// writes the depth instead of counting it, so back-to-back calls do not wait
// on each other's update of the counter.
struct LocalScriptCallScope
{
    LocalScriptCallScope() : outermost(s_ScriptCallDepth == 0)
    {
        if (outermost)
            s_ScriptCallDepth = 1;
        else
            ++s_ScriptCallDepth;
    }
    ~LocalScriptCallScope()
    {
        if (!outermost)
            --s_ScriptCallDepth;
        else
        {
            s_ScriptCallDepth = 0;
            if (!PendingDeletes().empty())
                DeletePendingObjects();
        }
    }
    const bool outermost;
    LocalScriptCallScope(const LocalScriptCallScope&) = delete;
    LocalScriptCallScope& operator=(const LocalScriptCallScope&) = delete;
};
} // namespace

ScriptCallScope::ScriptCallScope()
{
    ++s_ScriptCallDepth;
}

ScriptCallScope::~ScriptCallScope()
{
    if (--s_ScriptCallDepth == 0 && !PendingDeletes().empty())
        DeletePendingObjects();
}

bool ScriptCallScope::IsActive()
{
    return s_ScriptCallDepth > 0;
}

void DeleteObjectWhenSafe(Object* object)
{
    if (object == nullptr || IsObjectPendingDelete(object))
        return;
    if (s_ScriptCallDepth > 0)
        PendingDeletes().push_back(object);
    else
        Object::Delete(object);
}

bool IsObjectPendingDelete(const Object* object)
{
    for (const Object* o : PendingDeletes())
        if (o == object)
            return true;
    return false;
}

bool IsObjectAlive(int32_t instanceID, const Object* expected)
{
    return instanceID != 0 && Object::FindLoadedObject(instanceID) == expected && !IsObjectPendingDelete(expected);
}

// ---------------------------------------------------------------------------
// ManagedMonoBehaviourRef

bool ManagedMonoBehaviourRef::IsInstanceNull(MonoBehaviour& host) const
{
    return host.GetInstance() == nullptr;
}

ScriptingObjectPtr ManagedMonoBehaviourRef::GetInstance(MonoBehaviour& host) const
{
    return host.GetInstance();
}

core::string ManagedMonoBehaviourRef::GetHostName(MonoBehaviour* host) const
{
    const char* name = host ? host->GetName() : nullptr;
    return core::string(name ? name : "(null)");
}

bool ManagedMonoBehaviourRef::DisableBeforeRelease(MonoBehaviour& host)
{
    if (!host.IsInstanceValid())
        return true;
    if (GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        if (ScriptingMethodPtr m = GetMethod(kMethodOnDisable))
            CallMethod(host, m);
        if (host.IsInstanceValid())
            if (ScriptingMethodPtr m = GetMethod(kMethodOnDisableInternal))
                CallMethod(host, m);
    }
    return host.IsInstanceValid();
}

void ManagedMonoBehaviourRef::ReleaseInstance(MonoBehaviour& host)
{
    host.SetCachedScriptingObject(nullptr);
    SetScriptCache(nullptr);
}

ScriptingClassPtr ManagedMonoBehaviourRef::ReportMissingScript(MonoBehaviour& host)
{
    if (!IsWorldPlaying())
        return nullptr;
    if (ScriptingClassPtr klass = GetClass())
        return klass;
    GameObject* go = host.GetGameObjectPtr();
    DebugStringToFile(Format("The referenced script on this Behaviour (Game Object '%s') is missing!", go ? go->GetName() : "<null>"),
                      __FILE__, __LINE__, kScriptingWarning, host.GetInstanceID());
    return nullptr;
}

core::string ManagedMonoBehaviourRef::GetScriptFailureMessage() const
{
    const char* name = GetClass() ? ScriptingClassGetName(GetClass()) : "Unknown";
    switch (m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNothing)
    {
    case -7: return Format("The referenced script (%s) on this Behaviour is missing!", name);
    case -6: return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case -5: return Format("The class named '%s' is an interface. The script can't be an interface!", name);
    case -4: return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
    case -3: return Format("The class named '%s' does not exist!", name);
    case -2: return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case -1: return Format("The class named '%s' is not yet initialized!", name);
    default: return core::string();
    }
}

bool ManagedMonoBehaviourRef::CanAssignScript(MonoBehaviour& host, MonoScript* script) const
{
    if (script == nullptr)
        return true;
    const int32_t status = script->GetScriptCache() ? script->GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    if (host.GetGameObjectPtr() != nullptr)
        return status != kScriptTypeScriptableObjectDerived;
    if (m_Script == 0)
        return true;
    if (GetScriptType() == kScriptTypeScriptableObjectDerived)
        return status != kScriptTypeMonoBehaviourDerived;
    return status != kScriptTypeScriptableObjectDerived;
}

bool ManagedMonoBehaviourRef::CanCreateInstance(MonoBehaviour&, MonoScript* script, ScriptingClassPtr klass) const
{
    const int32_t status = script && script->GetScriptCache() ? script->GetScriptCache()->scriptType : kScriptTypeNothing;
    const char* name = klass ? ScriptingClassGetName(klass) : "Unknown";
    if (status == kScriptTypeClassIsAbstract)
    {
        ErrorStringMsg("Can not create instance of abstract class '%s'.", name);
        return false;
    }
    if (IsAcceptedScriptType(status))
        return true;
    ErrorStringMsg("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name);
    return false;
}

bool ManagedMonoBehaviourRef::CallMethod(MonoBehaviour& host, ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(host.GetCachedScriptingObject());
    if (instance == nullptr || method == nullptr)
        return false;
    LocalScriptCallScope scope;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::InvokeWithoutArguments(instance, method, host.GetInstanceID(), &exception);
    return exception == nullptr;
}

void ManagedMonoBehaviourRef::SetScriptCache(MonoScriptCache* cache)
{
    SetScriptCacheBase(cache);
    m_Methods = cache && !cache->methods.empty() ? cache->methods.data() : nullptr;
}

void ManagedMonoBehaviourRef::ReportIfScriptMissing(Object& host)
{
    ReportMissingScript(static_cast<MonoBehaviour&>(host));
}

void ManagedMonoBehaviourRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(host);
    const bool wasAdded = behaviour.IsAddedToManager();
    if (wasAdded)
        behaviour.RemoveFromManager();
    ObjectStoredSerializableManagedRef::RebuildInstance(host, klass, existing, script);
    if (wasAdded)
        behaviour.AddToManager();
}

void ManagedMonoBehaviourRef::RebuildInstance(MonoBehaviour& host, MonoScript* script)
{
    const bool wasAdded = host.IsAddedToManager();
    if (wasAdded)
        host.RemoveFromManager();
    host.SetCachedScriptingObject(nullptr);
    m_Script = script ? script->GetInstanceID() : 0;
    // A script asset read from a file is awoken as a threaded load, which does
    // not build its cache: build it when a component first binds to it.
    if (script != nullptr && script->GetScriptCache() == nullptr)
        script->RebuildCache();
    SetScriptCache(script ? script->GetScriptCache() : nullptr);
    ScriptingClassPtr klass = GetClass();
    if (klass != nullptr && CanCreateInstance(host, script, klass))
    {
        ScriptingObjectPtr instance = Scripting::NewObject(klass);
        Scripting::BindScriptingWrapper(instance, &host);
        Scripting::ConstructObject(instance);
    }
    else if (klass == nullptr && script != nullptr)
        ReportMissingScript(host);
    if (wasAdded)
        host.AddToManager();
}

// ---------------------------------------------------------------------------
// MonoBehaviour

MonoBehaviour::MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Name(kMemString), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_RenderObjectNode(this)
{
}

MonoBehaviour::~MonoBehaviour()
{
    RemoveNodesFromLists();
    m_ManagedRef.SetScriptCache(nullptr);
}

// ---------------------------------------------------------------------------
// Rendering, GUI and audio. Image effects go to the game object's Camera and
// "OnRenderObject" to the render manager, through the camera module's hooks;
// there is no immediate-mode GUI or audio module, so those take the
// module-absent paths.

namespace
{
ScriptRenderHooks s_ScriptRenderHooks;

// An attribute class the script runtime does not have counts as absent.
bool ImageEffectMethodHas(ScriptingMethodPtr method, const char* attribute)
{
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", attribute);
    return klass != nullptr && ScriptingMethodHasAttribute(method, klass);
}

void CallOnRenderObjectOf(Behaviour& owner)
{
    static_cast<MonoBehaviour&>(owner).CallOnRenderObject();
}
} // namespace

void SetScriptRenderHooks(const ScriptRenderHooks& hooks) { s_ScriptRenderHooks = hooks; }
const ScriptRenderHooks& GetScriptRenderHooks() { return s_ScriptRenderHooks; }

void MonoBehaviour::RegisterImageEffect()
{
    ScriptingMethodPtr method = GetMethod(kMethodOnRenderImage);
    GameObject* go = GetGameObjectPtr();
    if (method == nullptr || go == nullptr || s_ScriptRenderHooks.addImageFilter == nullptr)
        return;
    ImageFilter filter;
    filter.component = this;
    filter.callback = &MonoBehaviour::RenderImageFilter;
    filter.transformsToLDR = ImageEffectMethodHas(method, "ImageEffectTransformsToLDR");
    filter.usesCommandBuffer = ImageEffectMethodHas(method, "ImageEffectUsesCommandBuffer");
    filter.stage = ImageEffectMethodHas(method, "ImageEffectOpaque")       ? ImageFilter::kAfterOpaque
                   : ImageEffectMethodHas(method, "ImageEffectAfterScale") ? ImageFilter::kAfterScale
                                                                           : ImageFilter::kDefault;
    s_ScriptRenderHooks.addImageFilter(*go, filter);
}

void MonoBehaviour::RenderImageFilter(Object* component, Object* source, Object* destination)
{
    MonoBehaviour* self = static_cast<MonoBehaviour*>(component);
    ScriptCallScope scope;
    if (self->GetInstance() == nullptr)
        return;
    self->RunStartIfNeeded();
    ScriptingMethodPtr method = self->GetMethod(kMethodOnRenderImage);
    if (method == nullptr || !self->IsInstanceValid())
        return;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(self->GetInstance(), method);
    invocation.logContext = self->GetInstanceID();
    invocation.arguments.AddObject(Scripting::GetOrCreateScriptingWrapper(source));
    invocation.arguments.AddObject(Scripting::GetOrCreateScriptingWrapper(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

bool MonoBehaviour::DoGUI(int, int, int)
{
    ScriptCallScope scope;
    if (GetInstance() == nullptr || GetMethod(kMethodOnGUI) == nullptr)
        return false;
    RunStartIfNeeded();
    // The GUI pass itself belongs to the immediate-mode GUI module.
    return false;
}

void* MonoBehaviour::GetOrCreateAudioCustomFilter()
{
    // Needs the audio module, which creates and owns the filter.
    return nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool)
{
    if (GetOrCreateAudioCustomFilter() == nullptr)
        return;
}

ScriptingObjectPtr ScriptingWrapperForTransfer(int32_t instanceID, ScriptingClassPtr, uint32_t transferFlags)
{
    if (!(transferFlags & 0x800000))
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::FindLoadedObject(instanceID);
    if (object == nullptr)
        object = LoadObjectFromPersistentManager(instanceID);
    return object ? Scripting::GetOrCreateScriptingWrapper(object) : nullptr;
}

void MonoBehaviour::MainThreadCleanup()
{
    StopAllCoroutines();
    RemoveNodesFromLists();
    m_ManagedRef.ReleaseInstance(*this);
    Behaviour::MainThreadCleanup();
}

const char* MonoBehaviour::GetName() const
{
    return GetGameObjectPtr() ? GetGameObjectPtr()->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr())
        GetGameObjectPtr()->SetName(name);
    else
        m_Name.assign(name ? name : "");
}

MonoScript* MonoBehaviour::GetScript() const
{
    return PPtr<MonoScript>::FromInstanceID(m_ManagedRef.GetScriptInstanceID());
}

core::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    return core::string();
}

void MonoBehaviour::ResetFromScript()
{
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    if (ScriptingMethodPtr reset = Scripting::GetMethodByName(GetClass(), "Reset", 0, kScriptingMethodInstanceOnly))
        m_ManagedRef.CallMethod(*this, reset);
}

void MonoBehaviour::CallAwake()
{
    m_DidAwake = true;
    if (ScriptingMethodPtr internalAwake = GetMethod(kMethodInternalAwake))
    {
        m_ManagedRef.CallMethod(*this, internalAwake);
        if (!IsInstanceValid())
            return;
    }
    if (ScriptingMethodPtr awake = GetMethod(kMethodAwake))
    {
        const bool ok = m_ManagedRef.CallMethod(*this, awake);
        if (!ok && IsInstanceValid())
            SetEnabled(false);
    }
}

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ScriptCallScope scope;
    if (GameObject* go = GetGameObjectPtr())
        go->RefreshSupportedMessagesOf(*this);
    if (GetInstance() == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool active = IsActiveInHierarchy();
    if ((mode & 0x10) && active)
        if (ScriptingMethodPtr m = GetMethod(kMethodOnDidApplyAnimationProperties))
            m_ManagedRef.CallMethod(*this, m);
    if (GetEnabled() && active)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool scriptAsset = IsScriptableObject();
    if (!m_DidAwake && (active || scriptAsset))
    {
        CallAwake();
        if (!IsInstanceValid())
            return;
        if (scriptAsset)
        {
            if (ScriptingMethodPtr m = GetMethod(kMethodOnEnableInternal))
                m_ManagedRef.CallMethod(*this, m);
            if (!IsInstanceValid())
                return;
            if (ScriptingMethodPtr m = GetMethod(kMethodOnEnable))
                m_ManagedRef.CallMethod(*this, m);
            if (!IsInstanceValid())
                return;
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

void MonoBehaviour::AddToManager()
{
    ScriptCallScope scope;
    if (GetInstance() == nullptr)
        return;
    if (GetMethod(kMethodCoroutineStart) || GetMethod(kMethodCoroutineMain))
        CallDelayed(&MonoBehaviour::DelayedStartCall, GetInstanceID(), nullptr, nullptr,
                    kDelayedCallFixedTime | kDelayedCallDynamicTime | kDelayedCallPassUpdate, -10.0f, 0.0f);
    AddBehaviourToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
    const bool active = IsActiveInHierarchy();
    if (ScriptingMethodPtr m = GetMethod(kMethodOnEnableInternal))
        if (active)
            m_ManagedRef.CallMethod(*this, m);
    if (ScriptingMethodPtr m = GetMethod(kMethodOnEnable))
    {
        if (active && IsInstanceValid())
            m_ManagedRef.CallMethod(*this, m);
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
    RegisterImageEffect();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::AddBehaviourToManagers()
{
    const int order = m_ManagedRef.GetScriptCache() ? m_ManagedRef.GetScriptCache()->executionOrder : 0;
    if (GetMethod(kMethodUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kMethodFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kMethodLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kMethodOnRenderObject) && s_ScriptRenderHooks.addOnRenderObject != nullptr)
        s_ScriptRenderHooks.addOnRenderObject(m_RenderObjectNode, &CallOnRenderObjectOf);
    if (GetMethod(kMethodOnGUI) && GetIMGUIModule() == nullptr)
        printf_console("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
}

void MonoBehaviour::RemoveNodesFromLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::RemoveFromManager()
{
    ScriptCallScope scope;
    RemoveNodesFromLists();
    if (GetInstance() != nullptr && GetMethod(kMethodOnRenderImage) != nullptr && s_ScriptRenderHooks.removeImageFilter != nullptr)
        if (GameObject* go = GetGameObjectPtr())
            s_ScriptRenderHooks.removeImageFilter(*go, this, &MonoBehaviour::RenderImageFilter);
    if (GetInstance() == nullptr)
        return;
    if (IsInstanceValid() && m_DidAwake)
    {
        if (ScriptingMethodPtr m = GetMethod(kMethodOnDisable))
            m_ManagedRef.CallMethod(*this, m);
        if (IsInstanceValid())
            if (ScriptingMethodPtr m = GetMethod(kMethodOnDisableInternal))
                m_ManagedRef.CallMethod(*this, m);
    }
    if (IsInstanceValid() && (GetMethod(kMethodCoroutineStart) || GetMethod(kMethodCoroutineMain)))
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelCallDelayed(GetInstanceID(), &MonoBehaviour::DelayedStartCall, nullptr, nullptr);
    if (IsInstanceValid())
        SetAudioFilterBypass(true);
}

void MonoBehaviour::RunStartIfNeeded()
{
    if (m_DidStart)
        return;
    m_DidStart = true;
    if (ScriptingMethodPtr main = GetMethod(kMethodCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        if (!IsInstanceValid())
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kMethodCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

int MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    ScriptCallScope scope;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->RunStartIfNeeded();
    return 1;
}

// The per-frame call of every updating script component: Start first when it
// has not run, then the method of the slot, on an instance that is still bound
// to this object and on an active game object.
[[gnu::always_inline]] inline void MonoBehaviour::CallUpdateMethodInline(int index)
{
    LocalScriptCallScope scope;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (!m_DidStart)
    {
        RunStartIfNeeded();
        instance = GetInstance();
    }
    if (instance == nullptr || ScriptingObjectGetCachedPtr(instance) == nullptr)
        return;
    ScriptingMethodPtr method = GetMethod(index);
    if (method == nullptr || !IsActiveInHierarchy())
        return;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::InvokeWithoutArguments(instance, method, GetInstanceID(), &exception);
}

void MonoBehaviour::CallUpdateMethod(int index)
{
    CallUpdateMethodInline(index);
}

void MonoBehaviour::Update()
{
    CallUpdateMethodInline(kMethodUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethodInline(kMethodFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethodInline(kMethodLateUpdate);
}

void MonoBehaviour::CallOnRenderObject()
{
    ScriptCallScope scope;
    if (GetInstance() == nullptr)
        return;
    RunStartIfNeeded();
    if (!IsInstanceValid())
        return;
    if (ScriptingMethodPtr m = GetMethod(kMethodOnRenderObject))
        if (IsActiveInHierarchy())
            m_ManagedRef.CallMethod(*this, m);
}

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MessageIdentifier* message : GetMessageIdentifiers())
        if (message->HasOption(MessageIdentifier::kSendToScripts) && message->HasOption(MessageIdentifier::kUseNotificationManager) &&
            GetMethod(kMethodCommonCount + message->messageID))
            mask |= 1u << (static_cast<uint32_t>(message->messageID) % 32u);
    return mask;
}

void MonoBehaviour::WillDestroyComponent()
{
    ScriptCallScope scope;
    if (m_Destroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    m_Destroying = true;
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    if (IsScriptableObject())
    {
        if (ScriptingMethodPtr m = GetMethod(kMethodOnDisable))
            m_ManagedRef.CallMethod(*this, m);
        if (IsInstanceValid())
            if (ScriptingMethodPtr m = GetMethod(kMethodOnDisableInternal))
                m_ManagedRef.CallMethod(*this, m);
    }
    if (IsInstanceValid())
        if (ScriptingMethodPtr m = GetMethod(kMethodOnDestroy))
            m_ManagedRef.CallMethod(*this, m);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    ScriptCallScope scope;
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

// ---------------------------------------------------------------------------
// Method calls with an argument, messages.

ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                         ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || method == nullptr)
        return nullptr;
    ScriptCallScope scope;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(instance, method);
    invocation.logContext = GetInstanceID();
    invocation.logException = false;

    const int count = ScriptingMethodGetParameterCount(method);
    const char* methodName = ScriptingMethodGetName(method);
    const char* className = ScriptingClassGetName(ScriptingObjectGetClassFast(instance));
    if (count > 0 && argument == nullptr)
    {
        ErrorStringObject(Format("Failed to call function %s of class %s\nCalling function %s with no parameters but the function requires %d.",
                                 methodName, className, methodName, count),
                          GetInstanceID());
        return nullptr;
    }
    if (count > 1)
    {
        ErrorStringObject(Format("Failed to call function %s of class %s\nCalling function %s with 1 parameter but the function requires %d.",
                                 methodName, className, methodName, count),
                          GetInstanceID());
        return nullptr;
    }
    if (count == 1)
    {
        ScriptingTypePtr param = ScriptingMethodGetParameterType(method, 0);
        ScriptingClassPtr paramClass = ScriptingTypeGetClassOrElementClass(param);
        ScriptingClassPtr argClass = ScriptingObjectGetClassFast(argument);
        const int kind = ScriptingTypeGetKind(param);
        bool added = false;
        using ET = scriptruntime::ElementType;
        if (kind >= 2 && kind <= 13)
        {
            const int argKind = ScriptingClassIsValueType(argClass) ? ScriptingTypeGetKind(ScriptingClassGetType(argClass)) : -1;
            void* data = argKind >= 0 ? ScriptingObjectUnbox(argument) : nullptr;
            if (argKind == kind)
            {
                invocation.arguments.AddIntPtr(data);
                added = true;
            }
            else if (data != nullptr)
            {
                double value = 0.0;
                bool numeric = true;
                if (argKind == static_cast<int>(ET::R4))
                    value = *static_cast<float*>(data);
                else if (argKind == static_cast<int>(ET::R8))
                    value = *static_cast<double*>(data);
                else if (argKind == static_cast<int>(ET::I4))
                    value = *static_cast<int32_t*>(data);
                else
                    numeric = false;
                if (numeric)
                {
                    if (kind == static_cast<int>(ET::R8))
                        AddDouble(invocation.arguments, value), added = true;
                    else if (kind == static_cast<int>(ET::R4))
                        invocation.arguments.AddFloat(static_cast<float>(value)), added = true;
                    else if (kind == static_cast<int>(ET::I4) && argKind != static_cast<int>(ET::I4))
                        invocation.arguments.AddInt(SaturatingToInt(value)), added = true;
                }
            }
        }
        else if (kind == static_cast<int>(ET::String))
        {
            if (argClass == GetCorlibScriptingClass("System", "String"))
                invocation.arguments.AddObject(argument), added = true;
        }
        else if (kind == static_cast<int>(ET::Object))
            invocation.arguments.AddObject(argument), added = true;
        else if (kind == static_cast<int>(ET::ValueType))
        {
            if (argClass == paramClass)
                invocation.arguments.AddIntPtr(ScriptingObjectUnbox(argument)), added = true;
        }
        else if (kind == static_cast<int>(ET::Class))
        {
            if (paramClass && ScriptingClassIsSubclassOf(argClass, paramClass))
                invocation.arguments.AddObject(argument), added = true;
        }
        if (!added)
        {
            ScriptingInvocation member;
            member.InitWithAssemblyClassMethodName("QueltEngine.CoreModule.dll", "QueltEngine", "SetupCoroutine", "InvokeMember");
            member.logException = false;
            member.logContext = GetInstanceID();
            member.arguments.AddObject(instance);
            member.arguments.AddString(methodName);
            member.arguments.AddObject(argument);
            return member.Invoke(exception);
        }
    }
    return invocation.Invoke(exception);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptCallScope scope;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr);
        return nullptr;
    }
    if (result != nullptr && MethodReturnsEnumerator(method) && IsInstanceValid())
        return StartCoroutineIfEnumerator(method, result);
    return nullptr;
}

void MonoBehaviour::HandleMessage(void* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    ScriptingObjectPtr instance = self.GetInstance();
    ScriptingMethodPtr method = self.GetMethod(kMethodCommonCount + messageIndex);
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier& message = GetMessageIdentifierByID(messageIndex);
    if (!self.GetEnabled() && message.HasOption(MessageIdentifier::kDontSendToDisabled))
        return;
    ScriptCallScope scope;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(instance, method);
    invocation.logContext = self.GetInstanceID();
    if (data.type != nullptr && ScriptingMethodGetParameterCount(method) == 1)
    {
        const char* typeName = data.type->className;
        if (std::strcmp(typeName, "int") == 0)
            invocation.arguments.AddInt(data.GetInt());
        else if (std::strcmp(typeName, "float") == 0)
            invocation.arguments.AddFloat(data.GetFloat());
        else if (std::strcmp(typeName, "bool") == 0)
            invocation.arguments.AddBoolean(data.GetBool());
        else
            invocation.arguments.AddObject(Scripting::GetOrCreateScriptingWrapper(data.GetObjectData<Object>()));
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception == nullptr && result != nullptr && MethodReturnsEnumerator(method) && self.IsInstanceValid())
        self.StartCoroutineIfEnumerator(method, result);
}

bool MonoBehaviour::CanHandleMessage(void* receiver, int messageIndex, MessageData&)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    return self.GetInstance() != nullptr && self.GetMethod(kMethodCommonCount + messageIndex) != nullptr;
}

// ---------------------------------------------------------------------------
// Script fields in the stored form, and what the serialized-file layer needs
// of script components.

namespace
{
std::mutex s_ScriptFieldsMutex;
std::unordered_map<ScriptingClassPtr, std::vector<ScriptSerializedField>> s_ScriptFields;

bool FieldKind(ScriptingTypePtr type, ScriptSerializedField::Kind& kind)
{
    if (type == nullptr || ScriptingTypeIsByRef(type))
        return false;
    switch (static_cast<scriptruntime::ElementType>(ScriptingTypeGetKind(type)))
    {
    case scriptruntime::ElementType::Boolean: kind = ScriptSerializedField::kBool; return true;
    case scriptruntime::ElementType::I1: kind = ScriptSerializedField::kInt8; return true;
    case scriptruntime::ElementType::U1: kind = ScriptSerializedField::kUInt8; return true;
    case scriptruntime::ElementType::I2: kind = ScriptSerializedField::kInt16; return true;
    case scriptruntime::ElementType::U2: kind = ScriptSerializedField::kUInt16; return true;
    case scriptruntime::ElementType::Char: kind = ScriptSerializedField::kChar; return true;
    case scriptruntime::ElementType::I4: kind = ScriptSerializedField::kInt32; return true;
    case scriptruntime::ElementType::U4: kind = ScriptSerializedField::kUInt32; return true;
    case scriptruntime::ElementType::I8: kind = ScriptSerializedField::kInt64; return true;
    case scriptruntime::ElementType::U8: kind = ScriptSerializedField::kUInt64; return true;
    case scriptruntime::ElementType::R4: kind = ScriptSerializedField::kFloat; return true;
    case scriptruntime::ElementType::R8: kind = ScriptSerializedField::kDouble; return true;
    case scriptruntime::ElementType::String: kind = ScriptSerializedField::kString; return true;
    default: return false;
    }
}

bool IsSerializedField(ScriptingFieldPtr field, ScriptingClassPtr serializeFieldAttribute)
{
    const uint16_t flags = ScriptingFieldGetFlags(field);
    if (flags & (scriptruntime::kFieldAttrStatic | scriptruntime::kFieldAttrInitOnly | scriptruntime::kFieldAttrNotSerialized))
        return false;
    if ((flags & 0x7) == scriptruntime::kFieldAttrPublic)
        return true;
    return serializeFieldAttribute != nullptr && ScriptingFieldHasAttribute(field, serializeFieldAttribute);
}

std::vector<ScriptSerializedField> CollectScriptFields(ScriptingClassPtr klass)
{
    // The engine's own script classes (core module, core library) hold no
    // serialized script fields: the walk stops at the first of them.
    ScriptingClassPtr monoBehaviour = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "MonoBehaviour");
    ScriptingImagePtr engineImage = monoBehaviour ? ScriptingClassGetImage(monoBehaviour) : nullptr;
    ScriptingClassPtr serializeField = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "SerializeField");
    std::vector<ScriptingClassPtr> chain;
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        ScriptingImagePtr image = ScriptingClassGetImage(k);
        if (image == engineImage || image == ScriptingGetCorlibImage())
            break;
        chain.push_back(k);
    }
    std::vector<ScriptSerializedField> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        std::vector<ScriptingFieldPtr> fields;
        ScriptingClassGetFields(*it, fields);
        for (ScriptingFieldPtr f : fields)
        {
            ScriptSerializedField::Kind kind;
            if (ScriptingFieldGetClass(f) != *it || !IsSerializedField(f, serializeField) ||
                !FieldKind(ScriptingFieldGetType(f), kind) || ScriptingFieldGetOffset(f) < 16)
                continue;
            out.push_back(ScriptSerializedField{ScriptingFieldGetName(f), kind, ScriptingFieldGetOffset(f)});
        }
    }
    return out;
}

bool HookIsScriptObjectClass(const Type* type)
{
    return type != nullptr && type->IsDerivedFrom(MonoBehaviour::GetTypeStatic());
}

void HookSetScriptInstanceID(Object& object, int32_t scriptInstanceID)
{
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
        behaviour->GetManagedReference().SetScriptInstanceID(scriptInstanceID);
}

void HookSetupScriptComponent(Object& object, Object* script, void*)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
    if (behaviour == nullptr)
        return;
    // The component builds and binds its own instance of the script's class.
    // A script asset not read yet names no class: the component's own read
    // binds it then.
    MonoScript* monoScript = dynamic_cast<MonoScript*>(script);
    if (monoScript == nullptr || monoScript->GetScriptClassName().empty())
        return;
    behaviour->SetScript(monoScript);
}

const char* HookScriptClassName(Object& script)
{
    MonoScript* monoScript = dynamic_cast<MonoScript*>(&script);
    return monoScript ? monoScript->GetScriptClassName().c_str() : nullptr;
}

int32_t HookScriptInstanceID(Object& object)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
    return behaviour ? behaviour->GetManagedReference().GetScriptInstanceID() : 0;
}

bool HookGetScriptInstance(Object& object, void*& instance, size_t& instanceSize, uint64_t& scriptClassHash)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
    ScriptingObjectPtr managed = behaviour ? behaviour->GetInstance() : nullptr;
    if (managed == nullptr)
        return false;
    ScriptingClassPtr klass = behaviour->GetClass();
    instance = managed;
    instanceSize = static_cast<size_t>(ScriptingClassGetInstanceSize(klass));
    scriptClassHash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass)) | 1u;
    return true;
}
} // namespace

const std::vector<ScriptSerializedField>& GetScriptSerializedFields(ScriptingClassPtr klass)
{
    std::lock_guard<std::mutex> lock(s_ScriptFieldsMutex);
    auto it = s_ScriptFields.find(klass);
    if (it == s_ScriptFields.end())
        it = s_ScriptFields.emplace(klass, klass ? CollectScriptFields(klass) : std::vector<ScriptSerializedField>()).first;
    return it->second;
}

void ClearScriptSerializedFieldCache()
{
    {
        std::lock_guard<std::mutex> lock(s_ScriptFieldsMutex);
        s_ScriptFields.clear();
    }
    ForgetScriptTransferTraits();
}

void SetScriptStringField(ScriptingObjectPtr instance, int32_t offset, const core::string& text)
{
    ScriptingStringPtr value = Scripting::NewStringWithLength(text.c_str(), text.size());
    scriptruntime::WriteBarrier(reinterpret_cast<char*>(instance) + offset, value);
}

void MonoBehaviour::InitializeClass()
{
    GetMessageHandler().RegisterAllMessagesHandler(GetTypeStatic(), &MonoBehaviour::HandleMessage, &MonoBehaviour::CanHandleMessage);
    // The field renames of this class ("m_EditorClassIdentifier") are among the serializer's built-in ones.
    MonoBehaviourPropertyBinding::Register();

    ScriptObjectSerializationHooks hooks;
    hooks.isScriptObjectClass = &HookIsScriptObjectClass;
    hooks.setScriptInstanceID = &HookSetScriptInstanceID;
    hooks.setupScriptComponent = &HookSetupScriptComponent;
    hooks.scriptClassName = &HookScriptClassName;
    hooks.scriptInstanceID = &HookScriptInstanceID;
    SetScriptObjectSerializationHooks(hooks);
    TypeTreeScriptingHooks treeHooks;
    treeHooks.getScriptInstance = &HookGetScriptInstance;
    SetTypeTreeScriptingHooks(treeHooks);
}

void MonoBehaviour::CleanupClass()
{
    SetScriptObjectSerializationHooks(ScriptObjectSerializationHooks());
    SetTypeTreeScriptingHooks(TypeTreeScriptingHooks());
    ClearScriptSerializedFieldCache();
    MonoBehaviourPropertyBinding::Unregister();
}

void MonoBehaviour::GetRequiredComponents(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    GetManagedAttributeManager().GetRequiredComponentClasses(klass, out);
}

void ResetAndAwake(Object& object, bool awake)
{
    object.Reset();
    if (object.Is<MonoBehaviour>())
        static_cast<MonoBehaviour&>(object).ResetFromScript();
    if (awake)
        object.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
