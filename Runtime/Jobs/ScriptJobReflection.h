#pragma once
// Jobs that scripts define as value-type structs. Before the first schedule of
// a job type the script side asks for its reflection record: the struct's
// fields are walked once, the container safety rules checked (the first
// violation is the error), the offsets the engine patches before each run are
// collected, strong handles to up to three entry delegates are kept, and the
// record is registered for ahead-of-time compiled versions of the delegates.
//
// ExecuteScriptJob runs one such job on the calling thread under a job thread
// slot: thread-index fields receive 1 + the slot index, deferred list fields
// are resolved, and the compiled function (when one has arrived and compiled
// jobs are on) or else the managed delegate is called.
//
// Compiled code raises an exception through ThrowFromCompiledJob. The message
// is logged and the rest of the job is abandoned: control returns to
// ExecuteScriptJob. The return is made by unwinding (a C++ exception caught
// at the call), never by a long jump, so the destructors of every C++ frame in
// between run.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"

enum
{
    kJobReflectionOffsetListCount = 20,
    kJobOffsetsDeferredList = 7,
    kJobOffsetsDeallocateBuffer = 9,
    kJobOffsetsDeallocateLabel = 10,
    kJobOffsetsSetClassToNull = 18,
    kJobOffsetsThreadIndex = 19,
    kCompiledJobFunctionKind = 32,
};

struct JobReflectionOffsets
{
    int32_t* offsets;
    int32_t count;
};

struct JobReflectionData
{
    JobReflectionOffsets lists[kJobReflectionOffsetListCount];
    int64_t userJobSize;
    bool isParallelFor;
    ScriptingGCHandle handles[3];
    ScriptingMethodPtr methods[3];
    std::atomic<void*> compiled[3];
    uint64_t id;
    ScriptingClassPtr userJobClass;
    ScriptingDomainPtr domain;
};

// Raises a script exception with the error text on failure (does not return then).
JobReflectionData* CreateJobReflectionData(ScriptingObjectPtr wrapperType, ScriptingObjectPtr userJobType, int jobType,
                                           ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                           ScriptingObjectPtr delegate2);
// The record, or null with the error text set. The types are script System.Type objects.
JobReflectionData* BuildJobReflectionData(ScriptingObjectPtr wrapperType, ScriptingObjectPtr userJobType, int jobType,
                                          ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                          ScriptingObjectPtr delegate2, core::string& error);
// The same from classes (what the two above resolve the types to).
JobReflectionData* BuildJobReflectionDataForClasses(ScriptingClassPtr wrapperClass, ScriptingClassPtr userJobClass,
                                                    int jobType, ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                                    ScriptingObjectPtr delegate2, core::string& error);

int32_t FindFieldOffsetByName(ScriptingClassPtr klass, int32_t baseOffset, const char* name);
void ClearAllJobReflectionData();
size_t GetJobReflectionDataCount();

// Where compiled code arrives (any thread). Only kind 32 is taken.
void OnCompiledJobFunction(uint64_t id, int kind, void* function);
// Asks the compiler for the compiled form of a delegate; the answer comes
// through OnCompiledJobFunction. Installed by the code that compiles jobs.
typedef void (*CompiledJobRequestFunction)(ScriptingClassPtr userJobClass, ScriptingObjectPtr delegate, uint64_t id,
                                           int kind, void (*callback)(uint64_t id, int kind, void* function));
void SetCompiledJobRequestFunction(CompiledJobRequestFunction function);

void SetCompiledJobsEnabled(bool enabled);
bool GetCompiledJobsEnabled();

struct ScriptJobToRun
{
    void* jobData;
    JobReflectionData* reflection;
};

// Compiled entry points by job count: the job data pointers, then the extra
// pointer and value, a null pointer and -1.
typedef void (*CompiledJobFunction1)(void*, void*, int64_t, void*, int32_t);
typedef void (*CompiledJobFunction2)(void*, void*, void*, int64_t, void*, int32_t);
typedef void (*CompiledJobFunction3)(void*, void*, void*, void*, int64_t, void*, int32_t);

void ExecuteScriptJob(const ScriptJobToRun* jobs, int count, int kindIndex, void* extraPointer, int64_t extraValue);

// Called by compiled job code only; does not return when a compiled job is running.
void ThrowFromCompiledJob(const char* exceptionName, const char* message);
