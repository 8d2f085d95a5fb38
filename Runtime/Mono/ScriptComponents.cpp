#include "Runtime/Mono/ScriptComponents.h"

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
void RunDelayed(int mode)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(mode);
}

void DelayedStartupFrame() { RunDelayed(kDelayedCallPassUpdate); }
void DelayedFixedFrameRate()
{
    if (IsWorldPlayingThisFrame())
        RunDelayed(kDelayedCallFixedTime);
}
void DelayedDynamicFrameRate() { RunDelayed(kDelayedCallDynamicTime); }
void DelayedEndOfFrame() { RunDelayed(kDelayedCallPassLate); }
void BehaviourUpdate() { GetBehaviourManager().Update(); }
void BehaviourFixedUpdate()
{
    if (IsWorldPlayingThisFrame())
        GetFixedBehaviourManager().Update();
}
void BehaviourLateUpdate() { GetLateBehaviourManager().Update(); }

struct Slot
{
    PlayerLoopSlot slot;
    PlayerLoopCallback callback;
};
const Slot kSlots[] = {
    {kPlayerLoop_EarlyUpdate_ScriptRunDelayedStartupFrame, &DelayedStartupFrame},
    {kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate, &BehaviourFixedUpdate},
    {kPlayerLoop_FixedUpdate_ScriptRunDelayedFixedFrameRate, &DelayedFixedFrameRate},
    {kPlayerLoop_Update_ScriptRunBehaviourUpdate, &BehaviourUpdate},
    {kPlayerLoop_Update_ScriptRunDelayedDynamicFrameRate, &DelayedDynamicFrameRate},
    {kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate, &BehaviourLateUpdate},
    {kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate, &DelayedDynamicFrameRate},
    {kPlayerLoop_PostLateUpdate_PlayerSendFrameComplete, &DelayedEndOfFrame},
};

AsyncOperationScriptHandle AcquireStrong(void* scriptObject)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(static_cast<ScriptingObjectPtr>(scriptObject));
    AsyncOperationScriptHandle h;
    h.handle = static_cast<int32_t>(handle.m_Handle);
    h.kind = ScriptingGCHandle::kStrong;
    h.cachedObject = scriptObject;
    return h;
}

void* ResolveTarget(const AsyncOperationScriptHandle& h)
{
    if (h.kind == ScriptingGCHandle::kStrong && h.cachedObject)
        return h.cachedObject;
    return h.handle != -1 ? ScriptingGCHandle::ResolveTarget(h.handle) : nullptr;
}

void ReleaseHandle(AsyncOperationScriptHandle& h)
{
    if (h.handle != -1)
        scriptruntime::GCHandleFree(static_cast<uint32_t>(h.handle));
    h = AsyncOperationScriptHandle();
}

void InvokeCompletionEvent(void* scriptObject)
{
    ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(scriptObject);
    ScriptingMethodPtr method = Scripting::FindMethodInHierarchy(ScriptingObjectGetClassFast(object), "InvokeCompletionEvent",
                                                                 kScriptingMethodInstanceOnly);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(object, method);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

const AsyncOperationScriptingHooks kAsyncHooks = {&AcquireStrong, &ResolveTarget, &ReleaseHandle, &InvokeCompletionEvent};

void DestroyChecked(Object* object, bool)
{
    Scripting::DestroyObjectChecked(object);
}

// Engine start and stop (the runtime statics): the behaviour update managers
// and the script systems of the player loop exist for the whole run.
void StartScriptComponentsStep(void*)
{
    CreateBehaviourManagers();
    InitializeScriptComponents();
}

void StopScriptComponentsStep(void*)
{
    CleanupScriptComponents();
    DestroyBehaviourManagers();
}

RuntimeInitializeAndCleanupHandle s_ScriptComponentsRegistration(StartScriptComponentsStep, StopScriptComponentsStep, 0);
} // namespace

void InitializeScriptComponents()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    for (const Slot& s : kSlots)
        table.callbacks[s.slot] = s.callback;
    SetAsyncOperationScriptingHooks(&kAsyncHooks);
    SetDestroyObjectCheckedFunction(&DestroyChecked);
    ExecutionOrderManager::Create();
}

void CleanupScriptComponents()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    for (const Slot& s : kSlots)
        if (table.callbacks[s.slot] == s.callback)
            table.callbacks[s.slot] = nullptr;
    SetAsyncOperationScriptingHooks(nullptr);
    SetDestroyObjectCheckedFunction(nullptr);
    ExecutionOrderManager::Destroy();
}
