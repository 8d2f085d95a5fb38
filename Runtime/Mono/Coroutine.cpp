#include "Runtime/Mono/Coroutine.h"

#include <cmath>
#include <cstring>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";
constexpr int kContinueMode = kDelayedCallDynamicTime | kDelayedCallNotBeforeNextFrame; // 10

int s_LiveCoroutines = 0;

// Script classes the coroutine code tests yielded values against; looked up
// on first use after each load of the scripts.
struct CoroutineClasses
{
    bool built = false;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingFieldPtr waitForSecondsSeconds = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    ScriptingMethodPtr invokeMoveNext = nullptr;
};
CoroutineClasses s_Classes;

const CoroutineClasses& Classes()
{
    if (!s_Classes.built)
    {
        s_Classes.built = true;
        s_Classes.waitForSeconds = FindScriptingClass(kCoreModule, "QueltEngine", "WaitForSeconds");
        s_Classes.waitForSecondsSeconds = s_Classes.waitForSeconds ? ScriptingClassGetField(s_Classes.waitForSeconds, "m_Seconds") : nullptr;
        s_Classes.waitForFixedUpdate = FindScriptingClass(kCoreModule, "QueltEngine", "WaitForFixedUpdate");
        s_Classes.waitForEndOfFrame = FindScriptingClass(kCoreModule, "QueltEngine", "WaitForEndOfFrame");
        s_Classes.coroutine = FindScriptingClass(kCoreModule, "QueltEngine", "Coroutine");
        s_Classes.asyncOperation = FindScriptingClass(kCoreModule, "QueltEngine", "AsyncOperation");
        s_Classes.iEnumerator = GetCorlibScriptingClass("System.Collections", "IEnumerator");
        s_Classes.moveNext = Scripting::GetMethodByName(s_Classes.iEnumerator, "MoveNext", 0);
        s_Classes.current = Scripting::GetMethodByName(s_Classes.iEnumerator, "get_Current", 0);
        s_Classes.invokeMoveNext = FindScriptingMethod(kCoreModule, "QueltEngine", "SetupCoroutine", "InvokeMoveNext");
    }
    return s_Classes;
}

struct ResetCoroutineClasses
{
    ResetCoroutineClasses()
    {
        RegisterScriptingClassesCallbacks([](void*) {}, [] { s_Classes = CoroutineClasses(); });
    }
} s_ResetCoroutineClasses;

bool IsInstanceOf(ScriptingObjectPtr value, ScriptingClassPtr klass)
{
    return klass != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(value), klass);
}

void ReleaseCleanup(void* userData)
{
    Coroutine::Release(static_cast<Coroutine*>(userData));
}

void ScheduleContinuation(Coroutine* c, int mode, float delay)
{
    if (GetDelayedCallManagerPtr() == nullptr)
        return;
    ++c->refCount;
    CallDelayed(&Coroutine::ContinueCoroutine, c->behaviour->GetInstanceID(), c, &ReleaseCleanup, mode, delay, 0.0f);
}

void ContinueFromOperation(Object* owner, void* userData)
{
    Coroutine::ContinueCoroutine(owner, userData);
}

// Match functions of the continuation cancels (user data is the coroutine).
bool MatchCoroutineOrNestedIn(void* userData, void* matchData)
{
    Coroutine* c = static_cast<Coroutine*>(userData);
    Coroutine* target = static_cast<Coroutine*>(matchData);
    return c == target || (c->nested && c->continueWhenFinished == target);
}

bool MatchMethodName(void* userData, void* matchData)
{
    Coroutine* c = static_cast<Coroutine*>(userData);
    return c->method != nullptr && std::strcmp(ScriptingMethodGetName(c->method), static_cast<const char*>(matchData)) == 0;
}

bool RunsEnumerator(Coroutine* c, ScriptingObjectPtr enumerator)
{
    return c->enumerator.Resolve() == enumerator;
}

bool MatchEnumerator(void* userData, void* matchData)
{
    Coroutine* c = static_cast<Coroutine*>(userData);
    ScriptingObjectPtr enumerator = static_cast<ScriptingObjectPtr>(matchData);
    return RunsEnumerator(c, enumerator) || (c->nested && c->continueWhenFinished && RunsEnumerator(c->continueWhenFinished, enumerator));
}

void CancelContinuations(MonoBehaviour* behaviour, ShouldCancelCall match, void* matchData)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour->GetInstanceID(), &Coroutine::ContinueCoroutine, match, matchData);
}

void ProcessCurrent(Coroutine* c)
{
    const CoroutineClasses& classes = Classes();
    MonoBehaviour* behaviour = c->behaviour;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(c->enumerator.Resolve(), c->current);
    invocation.logContext = behaviour->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        ScheduleContinuation(c, kContinueMode, 0.0f);
        return;
    }
    if (IsInstanceOf(value, classes.waitForSeconds))
    {
        float seconds = 0.0f;
        if (classes.waitForSecondsSeconds)
            std::memcpy(&seconds, reinterpret_cast<char*>(value) + ScriptingFieldGetOffset(classes.waitForSecondsSeconds), sizeof seconds);
        if (std::isnan(seconds))
            ErrorString("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
        ScheduleContinuation(c, kContinueMode, seconds);
        return;
    }
    if (IsInstanceOf(value, classes.waitForFixedUpdate))
    {
        ScheduleContinuation(c, kDelayedCallFixedTime, 0.0f);
        return;
    }
    if (IsInstanceOf(value, classes.waitForEndOfFrame))
    {
        ScheduleContinuation(c, kDelayedCallPassLate, -1.0f);
        return;
    }
    if (IsInstanceOf(value, classes.iEnumerator))
    {
        Coroutine* inner = nullptr;
        if (!behaviour->CreateCoroutine(value, nullptr, &inner))
            return;
        if (inner == nullptr)
        {
            ScheduleContinuation(c, kContinueMode, 0.0f);
            return;
        }
        ++c->refCount;
        inner->continueWhenFinished = c;
        c->waitingFor = inner;
        inner->nested = true;
        c->nested = true;
        return;
    }
    if (IsInstanceOf(value, classes.coroutine))
    {
        Coroutine* other = *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(value) + scriptruntime::kObjectHeaderSize);
        if (other == nullptr || other->done)
        {
            Coroutine::Run(c);
            return;
        }
        if (other->continueWhenFinished != nullptr)
        {
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
                              __FILE__, __LINE__, kLog, behaviour->GetInstanceID());
            return;
        }
        ++c->refCount;
        other->continueWhenFinished = c;
        c->waitingFor = other;
        return;
    }
    if (IsInstanceOf(value, classes.asyncOperation))
    {
        AsyncOperation* op = *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(value) + scriptruntime::kObjectHeaderSize);
        if (op == nullptr || op->IsDone())
        {
            ScheduleContinuation(c, kContinueMode, 0.0f);
            return;
        }
        if (op->HasCoroutineCallback())
        {
            ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.");
            ScheduleContinuation(c, kContinueMode, 0.0f);
            return;
        }
        ++c->refCount;
        op->SetCoroutineCallback(&ContinueFromOperation, behaviour, c, &ReleaseCleanup);
        if (c->asyncOperation != nullptr)
            c->asyncOperation->Release();
        c->asyncOperation = op;
        op->Retain();
        return;
    }
    ScheduleContinuation(c, kContinueMode, 0.0f);
}
} // namespace

// ---------------------------------------------------------------------------

void Coroutine::InsertAtFront(MonoBehaviour::CoroutineListHead& head)
{
    RemoveFromList();
    list = &head;
    prev = nullptr;
    next = head.first;
    if (head.first)
        head.first->prev = this;
    else
        head.last = this;
    head.first = this;
}

void Coroutine::RemoveFromList()
{
    if (list == nullptr)
        return;
    if (prev)
        prev->next = next;
    else
        list->first = next;
    if (next)
        next->prev = prev;
    else
        list->last = prev;
    next = prev = nullptr;
    list = nullptr;
}

int Coroutine::GetLiveCount()
{
    return s_LiveCoroutines;
}

bool Coroutine::Run(Coroutine* c, bool* threw)
{
    ScriptCallScope scope;
    ++c->refCount;
    bool more = false;
    ScriptingExceptionPtr exception = nullptr;
    {
        ScriptingInvocation invocation(Classes().invokeMoveNext);
        invocation.logContext = c->behaviour ? c->behaviour->GetInstanceID() : 0;
        invocation.arguments.AddObject(c->enumerator.Resolve());
        invocation.arguments.AddPointerValue(&more);
        invocation.Invoke(&exception);
    }
    const int count = c->refCount;
    Release(c);
    if (count == 1)
        return false;
    if (threw)
        *threw = exception != nullptr;
    if (exception != nullptr)
        return true;
    if (more)
    {
        if (c->behaviour != nullptr)
            ProcessCurrent(c);
        return true;
    }

    ++c->refCount;
    if (Coroutine* waiter = c->continueWhenFinished)
    {
        waiter->waitingFor = nullptr;
        c->continueWhenFinished = nullptr;
        if (waiter->behaviour != nullptr)
        {
            c->done = true;
            Run(waiter);
        }
        Release(waiter);
    }
    const int after = c->refCount;
    Release(c);
    return after != 1;
}

int Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* c = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == c->behaviour)
        return Run(c) ? 1 : 0;
    ErrorString("Coroutine continue failure");
    return 1;
}

bool Coroutine::Release(Coroutine* c)
{
    if (--c->refCount > 0)
        return true;
    c->done = true;
    if (Coroutine* waiter = c->continueWhenFinished)
    {
        c->continueWhenFinished = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = c->waitingFor)
    {
        awaited->continueWhenFinished = nullptr;
        c->waitingFor = nullptr;
    }
    c->RemoveFromList();
    if (c->asyncOperation != nullptr)
    {
        c->asyncOperation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        c->asyncOperation->Release();
        c->asyncOperation = nullptr;
    }
    c->enumerator.Release();
    // The runtime runs no finalisers, so the record cannot wait for its
    // script-side object to be collected: the object forgets it instead.
    if (c->wrapper.HasTarget())
    {
        if (ScriptingObjectPtr wrapper = c->wrapper.Resolve())
            ScriptingObjectSetCachedPtr(wrapper, nullptr);
        c->wrapper.Release();
    }
    --s_LiveCoroutines;
    delete c;
    return false;
}

void Coroutine::CleanupCoroutine(Coroutine* c)
{
    c->RemoveFromList();
    MonoBehaviour* behaviour = c->behaviour;
    c->behaviour = nullptr;
    if (behaviour == nullptr)
        return;
    if (c->waitingFor != nullptr)
    {
        Coroutine* innermost = c;
        while (innermost->waitingFor != nullptr && innermost->waitingFor->nested)
            innermost = innermost->waitingFor;
        CancelContinuations(behaviour, &MatchCoroutineOrNestedIn, innermost);
    }
    else if (c->asyncOperation != nullptr)
    {
        c->asyncOperation->SetCallbackOwner(nullptr);
        CancelContinuations(behaviour, &MatchCoroutineOrNestedIn, c);
    }
}

void Coroutine::ReleaseCoroutine(Coroutine* c)
{
    // Reached only by a runtime that finalises script-side objects.
    if (c == nullptr)
        return;
    if (c->refCount > 0)
    {
        c->wrapper.Release();
        return;
    }
    if (c->IsInList())
        ErrorString("coroutine->IsInList()");
    --s_LiveCoroutines;
    delete c;
}

ScriptingObjectPtr Coroutine::CreateManagedWrapper(Coroutine* c)
{
    if (c == nullptr)
        return nullptr;
    if (ScriptingObjectPtr existing = c->wrapper.Resolve())
        return existing;
    ScriptingClassPtr klass = Classes().coroutine;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::NewObject(klass);
    ScriptingObjectSetCachedPtr(wrapper, c);
    c->wrapper.AcquireStrong(wrapper);
    return wrapper;
}

// ---------------------------------------------------------------------------
// Starting and stopping on the script component.

bool MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** outCoroutine)
{
    *outCoroutine = nullptr;
    const CoroutineClasses& classes = Classes();
    ScriptingMethodPtr moveNext = enumerator ? ScriptingObjectGetVirtualMethod(enumerator, classes.moveNext) : nullptr;
    ScriptingMethodPtr current = enumerator ? ScriptingObjectGetVirtualMethod(enumerator, classes.current) : nullptr;
    const char* methodName = method ? ScriptingMethodGetName(method) : nullptr;
    if (moveNext == nullptr || current == nullptr || moveNext == classes.moveNext || current == classes.current)
    {
        DebugStringToFile(methodName ? Format("Coroutine '%s' couldn't be started!", methodName) : core::string("Coroutine couldn't be started!"),
                          __FILE__, __LINE__, kLog, GetInstanceID());
        return false;
    }
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && (go->GetActivationState() & (GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents)))
    {
        ErrorStringObject(methodName ? Format("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!", methodName,
                                              GetName())
                                     : Format("Coroutine couldn't be started because the game object '%s' is being deactivated!", GetName()),
                          GetInstanceID());
        return false;
    }
    Coroutine* c = new Coroutine();
    ++s_LiveCoroutines;
    c->enumerator.AcquireStrong(enumerator);
    c->method = method;
    c->moveNext = moveNext;
    c->current = current;
    c->behaviour = this;
    c->refCount = 1;
    c->InsertAtFront(m_Coroutines);
    *outCoroutine = c;

    bool threw = false;
    Coroutine::Run(c, &threw);
    const int count = c->refCount;
    Coroutine::Release(c);
    if (count > 1)
        return true;
    *outCoroutine = nullptr;
    return !threw;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    ScriptingTypePtr ret = ScriptingMethodGetReturnType(method);
    if (ret == nullptr || ScriptingTypeGetClassOrElementClass(ret) != Classes().iEnumerator)
        return nullptr;
    Coroutine* c = nullptr;
    CreateCoroutine(result, method, &c);
    return c;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (IsActiveInHierarchy())
    {
        ScriptingMethodPtr method = GetInstance() ? Scripting::FindMethodInHierarchy(GetClass(), name, kScriptingMethodInstanceOnly) : nullptr;
        if (method != nullptr)
            return InvokeMethodOrCoroutineChecked(method, argument);
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), GetInstanceID());
        return nullptr;
    }
    ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()), GetInstanceID());
    return nullptr;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return Coroutine::CreateManagedWrapper(StartCoroutineByName(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsActiveInHierarchy())
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), GetInstanceID());
        return nullptr;
    }
    Coroutine* c = nullptr;
    CreateCoroutine(enumerator, nullptr, &c);
    return Coroutine::CreateManagedWrapper(c);
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    CancelContinuations(this, &MatchMethodName, const_cast<char*>(name));
    for (Coroutine* c = m_Coroutines.last; c != nullptr; c = c->prev)
        if (c->method != nullptr && std::strcmp(ScriptingMethodGetName(c->method), name) == 0)
        {
            Coroutine::CleanupCoroutine(c);
            return;
        }
}

void MonoBehaviour::StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelContinuations(this, &MatchEnumerator, enumerator);
    for (Coroutine* c = m_Coroutines.last; c != nullptr; c = c->prev)
        if (RunsEnumerator(c, enumerator))
        {
            Coroutine::CleanupCoroutine(c);
            return;
        }
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Held across the cancel, which may drop the continuation's reference.
    ++coroutine->refCount;
    CancelContinuations(this, &MatchCoroutineOrNestedIn, coroutine);
    Coroutine::CleanupCoroutine(coroutine);
    Coroutine::Release(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.first == nullptr)
        return;
    CancelContinuations(this, nullptr, nullptr);
    while (m_Coroutines.last != nullptr)
        Coroutine::CleanupCoroutine(m_Coroutines.last);
}

size_t MonoBehaviour::GetCoroutineCount() const
{
    size_t n = 0;
    for (Coroutine* c = m_Coroutines.first; c != nullptr; c = c->next)
        ++n;
    return n;
}
