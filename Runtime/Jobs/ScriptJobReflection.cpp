#include "Runtime/Jobs/ScriptJobReflection.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace
{
// ---------------------------------------------------------------- registry

struct Registry
{
    ReadWriteSpinLock lock;
    std::vector<JobReflectionData*>* records = nullptr; // made empty at start-up, freed at domain teardown
};
Registry g_Registry;
std::atomic<uint64_t> g_NextID{0};
std::atomic<bool> g_CompiledJobsEnabled{true};
std::atomic<CompiledJobRequestFunction> g_CompileRequest{nullptr};

struct StaticSetup
{
    StaticSetup() { GetGlobalCallbacks().beforeScriptDomainTeardown.Register(&ClearAllJobReflectionData); }
};
StaticSetup g_StaticSetup;

// ---------------------------------------------------------------- attributes

// The attribute classes of the job walk, looked up by class name in the
// collection namespaces of the core module.
#define JOB_ATTRIBUTE_CLASSES(X)                                    \
    X(ReadOnlyAttribute)                                            \
    X(WriteOnlyAttribute)                                           \
    X(DeallocateOnJobCompletionAttribute)                           \
    X(NativeSetThreadIndexAttribute)                                \
    X(NativeDisableParallelForRestrictionAttribute)                 \
    X(NativeDisableContainerSafetyRestrictionAttribute)             \
    X(NativeSetClassTypeToNullOnScheduleAttribute)                  \
    X(NativeContainerAttribute)                                     \
    X(NativeContainerIsAtomicWriteOnlyAttribute)                    \
    X(NativeContainerIsReadOnlyAttribute)                           \
    X(NativeContainerSupportsMinMaxWriteRestrictionAttribute)       \
    X(NativeContainerNeedsThreadIndexAttribute)                     \
    X(NativeContainerSupportsDeallocateOnJobCompletionAttribute)    \
    X(NativeContainerSupportsDeferredConvertListToArray)

enum AttributeIndex
{
#define JOB_ATTRIBUTE_ENUM(NAME) k##NAME,
    JOB_ATTRIBUTE_CLASSES(JOB_ATTRIBUTE_ENUM)
#undef JOB_ATTRIBUTE_ENUM
    kAttributeCount
};

const char* const kAttributeNames[kAttributeCount] = {
#define JOB_ATTRIBUTE_NAME(NAME) #NAME,
    JOB_ATTRIBUTE_CLASSES(JOB_ATTRIBUTE_NAME)
#undef JOB_ATTRIBUTE_NAME
};

// Looked up per walk: the classes belong to the current domain, which a
// domain reload replaces.
struct AttributeClasses
{
    ScriptingClassPtr classes[kAttributeCount];
    AttributeClasses()
    {
        for (int i = 0; i < kAttributeCount; ++i)
        {
            classes[i] = scriptruntime::FindClassAnywhere("Quelt.Collections", kAttributeNames[i]);
            if (classes[i] == nullptr)
                classes[i] = scriptruntime::FindClassAnywhere("Quelt.Collections.LowLevel.Unsafe", kAttributeNames[i]);
        }
    }
    bool On(ScriptingFieldPtr field, AttributeIndex a) const
    {
        return classes[a] != nullptr && ScriptingFieldHasAttribute(field, classes[a]);
    }
    bool On(ScriptingClassPtr klass, AttributeIndex a) const
    {
        return classes[a] != nullptr && klass != nullptr && ScriptingClassHasAttribute(klass, classes[a]);
    }
};

core::string Format(const char* format, const char* name)
{
    const int n = std::snprintf(nullptr, 0, format, name);
    std::vector<char> buffer(size_t(n > 0 ? n : 0) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, name);
    return core::string(buffer.data());
}

struct Walk
{
    const AttributeClasses& attributes;
    const char* jobName;
    std::vector<int32_t> (&lists)[kJobReflectionOffsetListCount];
    core::string& error;

    bool Fail(const char* format)
    {
        error = Format(format, jobName);
        return false;
    }

    bool CheckAccess(int containerKind, int access, bool disableParallelFor, bool disableSafety, bool isParallelFor)
    {
        if (access & (access - 1))
            return Fail("%s can not be marked with both [ReadOnly] and [WriteOnly].");
        if (containerKind & (containerKind - 1))
        {
            error = "NativeContainer can not be NativeContainerSupportsAtomicWrite and "
                    "NativeContainerSupportsMinMaxWriteRestriction at the same time";
            return false;
        }
        if (disableSafety || access == 2 || (containerKind & 4))
            return true;
        if (containerKind == 0 && isParallelFor && !disableParallelFor)
            return Fail("%s is not declared [ReadOnly] in a IJobParallelFor job. The container does not support parallel "
                        "writing. Please use a more suitable container type.");
        return true;
    }

    bool Run(ScriptingClassPtr klass, bool isParallelFor, int32_t base, bool deallocate, int inheritedAccess)
    {
        std::vector<ScriptingFieldPtr> fields;
        ScriptingClassGetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            const uint16_t flags = ScriptingFieldGetFlags(field);
            const bool isStatic = (flags & 0x10) != 0;
            const int32_t offset = base + ScriptingFieldGetOffset(field) - 16;
            const bool dealloc = deallocate || attributes.On(field, kDeallocateOnJobCompletionAttribute);
            ScriptingTypePtr type = ScriptingFieldGetType(field);
            const int kind = ScriptingTypeGetKind(type);

            if (attributes.On(field, kNativeSetThreadIndexAttribute))
            {
                if (kind != 8 || isStatic)
                    return Fail("%s uses [NativeSetThreadIndex], but the field is not an instance int.");
                lists[kJobOffsetsThreadIndex].push_back(offset);
            }
            int fieldAccess = (attributes.On(field, kReadOnlyAttribute) || (flags & 0x20)) ? 2 : 0;
            if (attributes.On(field, kWriteOnlyAttribute))
                fieldAccess += 1;

            if ((kind >= 2 && kind <= 13) || isStatic)
                continue;
            ScriptingClassPtr fieldClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
            if (kind == 15 || (fieldClass != nullptr && ScriptingClassIsEnum(fieldClass)) ||
                (fieldClass != nullptr && fieldClass == GetScriptingCommonClasses().intptr))
                continue;

            if (attributes.On(fieldClass, kNativeContainerAttribute))
            {
                int containerKind = 0;
                if (attributes.On(fieldClass, kNativeContainerIsAtomicWriteOnlyAttribute))
                    containerKind += 1;
                if (attributes.On(fieldClass, kNativeContainerIsReadOnlyAttribute))
                    containerKind += 4;
                if (attributes.On(fieldClass, kNativeContainerSupportsMinMaxWriteRestrictionAttribute))
                    containerKind += 2;
                if (!CheckAccess(containerKind, fieldAccess, attributes.On(field, kNativeDisableParallelForRestrictionAttribute),
                                 attributes.On(field, kNativeDisableContainerSafetyRestrictionAttribute), isParallelFor))
                    return false;
                if (attributes.On(fieldClass, kNativeContainerSupportsDeferredConvertListToArray))
                    lists[kJobOffsetsDeferredList].push_back(offset);
                if (attributes.On(fieldClass, kNativeContainerNeedsThreadIndexAttribute))
                {
                    const int32_t found = FindFieldOffsetByName(fieldClass, offset, "m_ThreadIndex");
                    if (found == -1)
                        return Fail("%s uses [NativeContainerNeedsThreadIndex], but the native container type has no "
                                    "ThreadIndex property.");
                    lists[kJobOffsetsThreadIndex].push_back(found);
                }
                if (dealloc)
                {
                    if (!attributes.On(fieldClass, kNativeContainerSupportsDeallocateOnJobCompletionAttribute))
                        return Fail("%s uses [DeallocateOnJobCompletion] but the native container does not support "
                                    "deallocation of the memory from a job.");
                    const int32_t buffer = FindFieldOffsetByName(fieldClass, offset, "m_Buffer");
                    const int32_t label = FindFieldOffsetByName(fieldClass, offset, "m_AllocatorLabel");
                    if (buffer == -1 || label == -1)
                        return Fail("%s uses the [DeallocateOnJobCompletion] but has no fields named m_Buffer, "
                                    "m_AllocatorLabel, m_DisposeSentinel. This is an internal error in the container "
                                    "type, fields name must match the required names.");
                    lists[kJobOffsetsDeallocateBuffer].push_back(buffer);
                    lists[kJobOffsetsDeallocateLabel].push_back(label);
                }
            }
            else if (kind == 17 || (kind == 21 && fieldClass != nullptr && ScriptingClassIsValueType(fieldClass)))
            {
                // walked below
            }
            else
            {
                if (!attributes.On(field, kNativeSetClassTypeToNullOnScheduleAttribute))
                    return Fail("%s is not a value type. Job structs may not contain any reference types.");
                lists[kJobOffsetsSetClassToNull].push_back(offset);
                continue;
            }
            if (!Run(fieldClass, isParallelFor, offset, dealloc, fieldAccess | inheritedAccess))
                return false;
        }
        return true;
    }
};

void ReleaseRecord(JobReflectionData* record)
{
    for (ScriptingGCHandle& h : record->handles)
        h.Release();
    record->~JobReflectionData();
    FreeWithLabel(record, kMemNativeArray);
}

// ---------------------------------------------------------------- execution

// Per thread: how many compiled calls are open (each one catches the unwind).
thread_local int t_CompiledCallDepth = 0;

struct CompiledJobAbort
{
};

const uint32_t kSlotHeldBit = 0x10000000u;
const uint32_t kCompiledScopeBit = 0x40000000u;
const uint32_t kManagedScopeBit = 0x20000000u;
const uint32_t kSlotIndexMask = 0x8FFFFFFFu;

void PatchJobData(const ScriptJobToRun& job, uint32_t slotIndex)
{
    char* data = static_cast<char*>(job.jobData);
    const JobReflectionOffsets& threadIndex = job.reflection->lists[kJobOffsetsThreadIndex];
    const int32_t value = int32_t(slotIndex + 1);
    for (int32_t i = 0; i < threadIndex.count; ++i)
        std::memcpy(data + threadIndex.offsets[i], &value, sizeof value);
    const JobReflectionOffsets& deferred = job.reflection->lists[kJobOffsetsDeferredList];
    for (int32_t i = 0; i < deferred.count; ++i)
    {
        uint64_t tagged;
        std::memcpy(&tagged, data + deferred.offsets[i], sizeof tagged);
        if (!(tagged & 1u))
            continue;
        const char* pair = reinterpret_cast<const char*>(uintptr_t(tagged & ~uint64_t(1)));
        void* pointer;
        int32_t length;
        std::memcpy(&pointer, pair, sizeof pointer);
        std::memcpy(&length, pair + sizeof pointer, sizeof length);
        std::memcpy(data + deferred.offsets[i], &pointer, sizeof pointer);
        std::memcpy(data + deferred.offsets[i] + 8, &length, sizeof length);
    }
}

// Enters the job thread scope: a thread that holds a slot keeps it (nested
// jobs see the outer slot), any other thread takes one. The word carries the
// scope flag; leaving restores the old word or releases the slot.
class JobThreadScope
{
public:
    explicit JobThreadScope(uint32_t flag) : m_OldWord(GetCurrentJobThreadWord())
    {
        m_HadSlot = (m_OldWord & kSlotHeldBit) != 0;
        uint32_t word;
        if (m_HadSlot)
            word = flag | (m_OldWord & kSlotIndexMask) | kSlotHeldBit;
        else
        {
            m_TakenSlot = AcquireJobThreadSlot();
            word = flag | kSlotHeldBit | uint32_t(m_TakenSlot < 0 ? 0 : m_TakenSlot);
        }
        SetCurrentJobThreadWord(word);
        m_SlotIndex = word & kSlotIndexMask;
    }
    ~JobThreadScope()
    {
        if (m_HadSlot)
            SetCurrentJobThreadWord(m_OldWord);
        else
        {
            ReleaseJobThreadSlot(m_TakenSlot);
            SetCurrentJobThreadWord(0);
        }
    }
    JobThreadScope(const JobThreadScope&) = delete;
    JobThreadScope& operator=(const JobThreadScope&) = delete;
    uint32_t SlotIndex() const { return m_SlotIndex; }

private:
    uint32_t m_OldWord;
    bool m_HadSlot = false;
    int m_TakenSlot = -1;
    uint32_t m_SlotIndex = 0;
};

struct CompiledCallDepth
{
    CompiledCallDepth() { ++t_CompiledCallDepth; }
    ~CompiledCallDepth() { --t_CompiledCallDepth; }
};

void CallCompiled(void* function, const ScriptJobToRun* jobs, int count, void* extraPointer, int64_t extraValue)
{
    switch (count)
    {
    case 1:
        reinterpret_cast<CompiledJobFunction1>(function)(jobs[0].jobData, extraPointer, extraValue, nullptr, -1);
        break;
    case 2:
        reinterpret_cast<CompiledJobFunction2>(function)(jobs[0].jobData, jobs[1].jobData, extraPointer, extraValue,
                                                         nullptr, -1);
        break;
    default:
        reinterpret_cast<CompiledJobFunction3>(function)(jobs[0].jobData, jobs[1].jobData, jobs[2].jobData, extraPointer,
                                                         extraValue, nullptr, -1);
        break;
    }
}
} // namespace

int32_t FindFieldOffsetByName(ScriptingClassPtr klass, int32_t baseOffset, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return -1;
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        if (ScriptingFieldGetFlags(field) & 0x10)
            continue;
        const int32_t offset = baseOffset + ScriptingFieldGetOffset(field) - 16;
        if (std::strcmp(ScriptingFieldGetName(field), name) == 0)
            return offset;
        ScriptingClassPtr fieldClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
        if (ScriptingTypeGetKind(ScriptingFieldGetType(field)) == 17 && fieldClass != nullptr &&
            !ScriptingClassIsEnum(fieldClass))
        {
            const int32_t inner = FindFieldOffsetByName(fieldClass, offset, name);
            if (inner != -1)
                return inner;
        }
    }
    return -1;
}

JobReflectionData* BuildJobReflectionDataForClasses(ScriptingClassPtr wrapperClass, ScriptingClassPtr userJobClass,
                                                    int jobType, ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                                    ScriptingObjectPtr delegate2, core::string& error)
{
    if (wrapperClass == nullptr || userJobClass == nullptr)
    {
        error = "Job reflection data needs a job type.";
        return nullptr;
    }
    std::vector<int32_t> lists[kJobReflectionOffsetListCount];
    const AttributeClasses attributes;
    Walk walk{attributes, ScriptingClassGetName(userJobClass), lists, error};
    const bool isParallelFor = jobType == 1;
    if (!walk.Run(wrapperClass, isParallelFor, 0, false, 0))
        return nullptr;

    size_t total = 0;
    for (const auto& l : lists)
        total += l.size();
    const size_t recordSize = (sizeof(JobReflectionData) + 3) & ~size_t(3);
    void* block = MallocWithLabel(recordSize + total * sizeof(int32_t), alignof(JobReflectionData), kMemNativeArray, 0,
                                  __FILE__, __LINE__);
    JobReflectionData* record = new (block) JobReflectionData();
    int32_t* storage = reinterpret_cast<int32_t*>(static_cast<char*>(block) + recordSize);
    for (int i = 0; i < kJobReflectionOffsetListCount; ++i)
    {
        record->lists[i].offsets = storage;
        record->lists[i].count = int32_t(lists[i].size());
        if (!lists[i].empty())
            std::memcpy(storage, lists[i].data(), lists[i].size() * sizeof(int32_t));
        storage += lists[i].size();
    }
    record->userJobSize = ScriptingClassGetInstanceSize(userJobClass);
    record->isParallelFor = isParallelFor;
    ScriptingObjectPtr delegates[3] = {delegate0, delegate1, delegate2};
    for (int i = 0; i < 3; ++i)
    {
        record->methods[i] = nullptr;
        if (delegates[i] != nullptr)
        {
            record->handles[i].AcquireStrong(delegates[i]);
            record->methods[i] = Scripting::GetMethodByName(ScriptingObjectGetClassFast(delegates[i]), "Invoke", -1);
        }
        record->compiled[i].store(nullptr, std::memory_order_relaxed);
    }
    record->userJobClass = userJobClass;
    record->domain = Scripting::GetCurrentDomain();
    record->id = g_NextID.fetch_add(3);

    g_Registry.lock.WriteLock();
    if (g_Registry.records == nullptr)
        g_Registry.records = new std::vector<JobReflectionData*>();
    g_Registry.records->push_back(record);
    g_Registry.lock.WriteUnlock();

    if (CompiledJobRequestFunction request = g_CompileRequest.load())
        for (int i = 0; i < 3; ++i)
            if (delegates[i] != nullptr)
                request(userJobClass, delegates[i], record->id + uint64_t(i), kCompiledJobFunctionKind,
                        &OnCompiledJobFunction);
    return record;
}

JobReflectionData* BuildJobReflectionData(ScriptingObjectPtr wrapperType, ScriptingObjectPtr userJobType, int jobType,
                                          ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                          ScriptingObjectPtr delegate2, core::string& error)
{
    ScriptingClassPtr wrapper = wrapperType ? ScriptingClassFromSystemType(wrapperType) : nullptr;
    ScriptingClassPtr user = userJobType ? ScriptingClassFromSystemType(userJobType) : nullptr;
    return BuildJobReflectionDataForClasses(wrapper, user, jobType, delegate0, delegate1, delegate2, error);
}

JobReflectionData* CreateJobReflectionData(ScriptingObjectPtr wrapperType, ScriptingObjectPtr userJobType, int jobType,
                                           ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                           ScriptingObjectPtr delegate2)
{
    // The error text holds script type names: it is copied, cut to the
    // message buffer, and passed as an argument, never as the format.
    char message[Scripting::kExceptionMessageBufferSize];
    {
        core::string error;
        JobReflectionData* record = BuildJobReflectionData(wrapperType, userJobType, jobType, delegate0, delegate1, delegate2, error);
        if (record != nullptr)
            return record;
        const size_t length = error.size() < sizeof(message) - 1 ? error.size() : sizeof(message) - 1;
        std::memcpy(message, error.c_str(), length);
        message[length] = '\0';
    }
    Scripting::RaiseManagedException(Scripting::CreateInvalidOperationException("%s", message));
}

void ClearAllJobReflectionData()
{
    g_Registry.lock.ReadLock();
    const bool empty = g_Registry.records == nullptr || g_Registry.records->empty();
    g_Registry.lock.ReadUnlock();
    if (empty)
        return;
    if (JobBatch* batch = GetBatchedJobs())
        batch->Kick();
    g_Registry.lock.WriteLock();
    for (JobReflectionData* record : *g_Registry.records)
        ReleaseRecord(record);
    delete g_Registry.records;
    g_Registry.records = nullptr;
    g_Registry.lock.WriteUnlock();
}

size_t GetJobReflectionDataCount()
{
    g_Registry.lock.ReadLock();
    const size_t n = g_Registry.records ? g_Registry.records->size() : 0;
    g_Registry.lock.ReadUnlock();
    return n;
}

void OnCompiledJobFunction(uint64_t id, int kind, void* function)
{
    if (kind != kCompiledJobFunctionKind)
        return;
    const uint64_t first = (id / 3) * 3;
    g_Registry.lock.ReadLock();
    if (g_Registry.records != nullptr)
        for (JobReflectionData* record : *g_Registry.records)
            if (record->id == first)
            {
                record->compiled[id % 3].store(function, std::memory_order_release);
                break;
            }
    g_Registry.lock.ReadUnlock();
}

void SetCompiledJobRequestFunction(CompiledJobRequestFunction function)
{
    g_CompileRequest.store(function);
}

void SetCompiledJobsEnabled(bool enabled)
{
    g_CompiledJobsEnabled.store(enabled);
}

bool GetCompiledJobsEnabled()
{
    return g_CompiledJobsEnabled.load();
}

void ExecuteScriptJob(const ScriptJobToRun* jobs, int count, int kindIndex, void* extraPointer, int64_t extraValue)
{
    if (jobs == nullptr || count < 1 || count > 3 || kindIndex < 0 || kindIndex > 2 || jobs[0].reflection == nullptr)
        return;
    JobReflectionData& first = *jobs[0].reflection;
    void* compiled = g_CompiledJobsEnabled.load() ? first.compiled[kindIndex].load(std::memory_order_acquire) : nullptr;
    const uint32_t flag = compiled != nullptr ? kCompiledScopeBit : kManagedScopeBit;

    // The job thread scope is left on every way out, an escaping exception included.
    JobThreadScope scope(flag);
    for (int i = 0; i < count; ++i)
        if (jobs[i].jobData != nullptr && jobs[i].reflection != nullptr)
            PatchJobData(jobs[i], scope.SlotIndex());

    if (compiled != nullptr)
    {
        ManagedTempMemScope tempMemory;
        CompiledCallDepth depth;
        try
        {
            CallCompiled(compiled, jobs, count, extraPointer, extraValue);
        }
        catch (const CompiledJobAbort&)
        {
            // The job raised an exception; its message is logged and the rest of it skipped.
        }
    }
    else
    {
        ScriptingExecutionScope executionScope(first.domain);
        ScriptingObjectPtr target = first.handles[kindIndex].Resolve();
        if (target != nullptr && first.methods[kindIndex] != nullptr)
        {
            ScriptingInvocation invocation(first.methods[kindIndex]);
            invocation.object = target;
            for (int i = 0; i < count; ++i)
                invocation.arguments.AddPointerValue(jobs[i].jobData);
            invocation.arguments.AddPointerValue(extraPointer);
            invocation.arguments.AddLong(extraValue);
            invocation.arguments.AddPointerValue(nullptr);
            invocation.arguments.AddInt(-1);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
    }
}

void ThrowFromCompiledJob(const char* exceptionName, const char* message)
{
    static const char kFormat[] = "%s: %s\nThis Exception was thrown from a job compiled with Ferrox, which has limited "
                                  "exception support. Turn off ferrox (Jobs -> Enable Ferrox Compiler) to inspect full "
                                  "exceptions & stacktraces.";
    const char* name = exceptionName ? exceptionName : "";
    const char* text = message ? message : "";
    const int n = std::snprintf(nullptr, 0, kFormat, name, text);
    std::vector<char> buffer(size_t(n > 0 ? n : 0) + 1);
    std::snprintf(buffer.data(), buffer.size(), kFormat, name, text);

    LogEntry entry;
    entry.message = buffer.data();
    entry.file = "";
    entry.line = -1;
    entry.instanceID = -1;
    entry.mode = 0x460100;
    WriteLogEntry(entry);

    if (t_CompiledCallDepth > 0)
        throw CompiledJobAbort();
}

namespace
{
void* JobsUtility_CUSTOM_CreateJobReflectionData(ScriptingObjectPtr wrapperJobType, ScriptingObjectPtr userJobType,
                                                 int32_t jobType, ScriptingObjectPtr managedJobFunction0,
                                                 ScriptingObjectPtr managedJobFunction1,
                                                 ScriptingObjectPtr managedJobFunction2)
{
    return CreateJobReflectionData(wrapperJobType, userJobType, jobType, managedJobFunction0, managedJobFunction1,
                                   managedJobFunction2);
}
} // namespace

QUELT_INTERNAL_CALL("Quelt.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData",
                    &JobsUtility_CUSTOM_CreateJobReflectionData);
