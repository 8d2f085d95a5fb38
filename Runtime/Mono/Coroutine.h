#pragma once
// A coroutine: a script enumerator that a script component steps. Each step
// calls MoveNext, reads Current and decides from the yielded value when the
// next step runs (a delayed call at a player-loop point, or synchronously when
// an awaited coroutine or asynchronous operation finishes). Records are
// reference counted; the holders are the running step, each pending
// continuation, a waiting coroutine and an asynchronous operation.
#include "Runtime/Mono/MonoBehaviour.h"

class AsyncOperation;

struct Coroutine
{
    Coroutine* next = nullptr;
    Coroutine* prev = nullptr;
    MonoBehaviour::CoroutineListHead* list = nullptr;
    ScriptingGCHandle enumerator;
    ScriptingGCHandle wrapper; // the script-side Coroutine object, when one was handed out
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    MonoBehaviour* behaviour = nullptr;
    int32_t refCount = 0;
    bool done = false;
    Coroutine* continueWhenFinished = nullptr;
    Coroutine* waitingFor = nullptr;
    AsyncOperation* asyncOperation = nullptr;
    bool nested = false;

    bool IsInList() const { return list != nullptr; }
    void InsertAtFront(MonoBehaviour::CoroutineListHead& head);
    void RemoveFromList();

    // One step; true while someone other than this call still holds the record.
    static bool Run(Coroutine* coroutine, bool* threw = nullptr);
    static int ContinueCoroutine(Object* object, void* userData);
    // Drops one reference; false when the record was freed.
    static bool Release(Coroutine* coroutine);
    static void CleanupCoroutine(Coroutine* coroutine);
    static void ReleaseCoroutine(Coroutine* coroutine);
    static ScriptingObjectPtr CreateManagedWrapper(Coroutine* coroutine);

    // Live records (tests check that nothing leaks).
    static int GetLiveCount();
};
