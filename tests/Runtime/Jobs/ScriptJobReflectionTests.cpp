#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/ScriptJobReflection.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/EngineRegistration.h"

using namespace scriptruntime;

namespace
{
const char* const kCollections = "Quelt.Collections";
const char* const kUnsafe = "Quelt.Collections.LowLevel.Unsafe";

TypeRef Named(const char* ns, const char* name, bool valueType = false)
{
    return TypeRef::Named(ns, name, valueType);
}

struct FieldSpec
{
    const char* name;
    TypeRef type;
    std::vector<std::pair<const char*, const char*>> attributes; // (namespace, class)
    uint16_t flags = kFieldAttrPublic;
};

std::vector<std::string> g_Log;
void Capture(const LogEntry& entry, LogType, bool)
{
    g_Log.push_back(entry.message ? entry.message : "");
}

// What the managed delegate and the compiled functions saw.
int32_t g_SeenThreadIndex = 0;
int32_t g_InnerThreadIndex = 0;
int64_t g_SeenExtra = 0;
int g_Destructed = 0;
bool g_AfterThrow = false;
JobReflectionData* g_Inner = nullptr;

scriptruntime::Object* ManagedInvoke(const Method*, void*, void** args)
{
    void* data = *static_cast<void**>(args[0]);
    std::memcpy(&g_SeenThreadIndex, data, sizeof(int32_t));
    g_SeenExtra = *static_cast<int64_t*>(args[2]);
    return nullptr;
}

struct Guard
{
    ~Guard() { ++g_Destructed; }
};

void CompiledThrows(void* data, void*, int64_t, void*, int32_t)
{
    Guard guard;
    std::memcpy(&g_SeenThreadIndex, data, sizeof(int32_t));
    ThrowFromCompiledJob("System.IndexOutOfRangeException", "Index 7 is out of range");
    g_AfterThrow = true;
}

void CompiledThrowsOther(void*, void*, int64_t, void*, int32_t)
{
    throw std::runtime_error("not a job exception");
}

void CompiledNested(void* data, void*, int64_t extra, void*, int32_t)
{
    std::memcpy(&g_SeenThreadIndex, data, sizeof(int32_t));
    g_SeenExtra = extra;
    int32_t inner[4] = {};
    ScriptJobToRun job{inner, g_Inner};
    ExecuteScriptJob(&job, 1, 0, nullptr, 0);
    g_InnerThreadIndex = inner[0];
    EXPECT_EQ(GetCurrentJobThreadWord() & 0x40000000u, 0x40000000u) << "the outer scope is restored";
}

class ScriptJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
        g_Log.clear();
        CreateRootDomain("jobs");
        CreateJobQueue("Job", "Worker", 1);
        std::vector<ClassDecl> decls;
        const char* collections[] = {"ReadOnlyAttribute", "WriteOnlyAttribute", "DeallocateOnJobCompletionAttribute",
                                     "NativeDisableParallelForRestrictionAttribute"};
        for (const char* n : collections)
            decls.emplace_back("QueltEngine.CoreModule.dll", kCollections, n), decls.back().Parent("System", "Attribute");
        const char* unsafe[] = {"NativeSetThreadIndexAttribute",
                                "NativeDisableContainerSafetyRestrictionAttribute",
                                "NativeSetClassTypeToNullOnScheduleAttribute",
                                "NativeContainerAttribute",
                                "NativeContainerIsAtomicWriteOnlyAttribute",
                                "NativeContainerIsReadOnlyAttribute",
                                "NativeContainerSupportsMinMaxWriteRestrictionAttribute",
                                "NativeContainerNeedsThreadIndexAttribute",
                                "NativeContainerSupportsDeallocateOnJobCompletionAttribute",
                                "NativeContainerSupportsDeferredConvertListToArray"};
        for (const char* n : unsafe)
            decls.emplace_back("QueltEngine.CoreModule.dll", kUnsafe, n), decls.back().Parent("System", "Attribute");

        auto container = [&](const char* name, std::vector<const char*> marks, std::vector<const char*> fields) {
            decls.emplace_back("Test.dll", "Test", name);
            decls.back().ValueType();
            for (const char* m : marks)
                decls.back().Attribute(Named(kUnsafe, m));
            for (const char* f : fields)
                decls.back().Field(f, TypeRef::Primitive(std::strcmp(f, "m_Buffer") == 0 ? ElementType::I8 : ElementType::I4));
        };
        container("PlainArray", {"NativeContainerAttribute", "NativeContainerSupportsDeallocateOnJobCompletionAttribute"},
                  {"m_Buffer", "m_Length", "m_AllocatorLabel"});
        container("NoDeallocArray", {"NativeContainerAttribute"}, {"m_Buffer", "m_Length"});
        container("BrokenDeallocArray", {"NativeContainerAttribute", "NativeContainerSupportsDeallocateOnJobCompletionAttribute"},
                  {"m_Buffer"});
        container("ReadOnlyArray", {"NativeContainerAttribute", "NativeContainerIsReadOnlyAttribute"}, {"m_Buffer"});
        container("AtomicArray", {"NativeContainerAttribute", "NativeContainerIsAtomicWriteOnlyAttribute"}, {"m_Buffer"});
        container("AtomicMinMaxArray",
                  {"NativeContainerAttribute", "NativeContainerIsAtomicWriteOnlyAttribute",
                   "NativeContainerSupportsMinMaxWriteRestrictionAttribute"},
                  {"m_Buffer"});
        container("PerThreadArray", {"NativeContainerAttribute", "NativeContainerNeedsThreadIndexAttribute"},
                  {"m_Buffer", "m_ThreadIndex"});
        container("NoThreadIndexArray", {"NativeContainerAttribute", "NativeContainerNeedsThreadIndexAttribute"},
                  {"m_Buffer"});
        container("DeferredArray", {"NativeContainerAttribute", "NativeContainerSupportsDeferredConvertListToArray"},
                  {"m_Buffer", "m_Length"});
        decls.emplace_back("Test.dll", "Test", "JobDelegate");
        decls.back().RawMethod("Invoke",
                               {TypeRef::Primitive(ElementType::I), TypeRef::Primitive(ElementType::I),
                                TypeRef::Primitive(ElementType::I8), TypeRef::Primitive(ElementType::I),
                                TypeRef::Primitive(ElementType::I4)},
                               TypeRef::Primitive(ElementType::Void), &ManagedInvoke);
        DeclareClasses(std::move(decls));
        g_SeenThreadIndex = g_InnerThreadIndex = 0;
        g_SeenExtra = 0;
        g_Destructed = 0;
        g_AfterThrow = false;
    }
    void TearDown() override
    {
        GetGlobalCallbacks().beforeScriptDomainTeardown.Invoke();
        EXPECT_EQ(GetJobReflectionDataCount(), 0u);
        DestroyJobQueue();
        Shutdown();
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }

    Class* Job(std::vector<FieldSpec> fields)
    {
        static int s_Counter = 0;
        std::string name = "Job" + std::to_string(++s_Counter);
        ClassDecl decl("Test.dll", "Test", name);
        decl.ValueType();
        for (FieldSpec& f : fields)
        {
            decl.Field(f.name, f.type, f.flags);
            for (auto& a : f.attributes)
                decl.FieldAttribute(Named(a.first, a.second));
        }
        return DeclareClass(std::move(decl));
    }

    JobReflectionData* Build(Class* job, int jobType, core::string& error, ScriptingObjectPtr delegate = nullptr)
    {
        return BuildJobReflectionDataForClasses(job, job, jobType, delegate, nullptr, nullptr, error);
    }
};
} // namespace

TEST_F(ScriptJobTest, WalkRefusesWithTheFirstViolation)
{
    const std::pair<const char*, const char*> readOnly{kCollections, "ReadOnlyAttribute"};
    const std::pair<const char*, const char*> writeOnly{kCollections, "WriteOnlyAttribute"};
    const std::pair<const char*, const char*> threadIndex{kUnsafe, "NativeSetThreadIndexAttribute"};
    const std::pair<const char*, const char*> dealloc{kCollections, "DeallocateOnJobCompletionAttribute"};
    const std::pair<const char*, const char*> noParallel{kCollections, "NativeDisableParallelForRestrictionAttribute"};
    const std::pair<const char*, const char*> noSafety{kUnsafe, "NativeDisableContainerSafetyRestrictionAttribute"};
    struct Case
    {
        std::vector<FieldSpec> fields;
        int jobType;
        const char* message; // %s: the job name; null: accepted
    };
    const Case cases[] = {
        {{{"name", TypeRef::Primitive(ElementType::String), {}}}, 0,
         "%s is not a value type. Job structs may not contain any reference types."},
        {{{"a", Named("Test", "AtomicArray", true), {readOnly, writeOnly}}}, 0,
         "%s can not be marked with both [ReadOnly] and [WriteOnly]."},
        {{{"a", Named("Test", "ReadOnlyArray", true), {readOnly, writeOnly}}}, 1,
         "%s can not be marked with both [ReadOnly] and [WriteOnly]."},
        {{{"a", Named("Test", "AtomicMinMaxArray", true), {}}}, 0,
         "NativeContainer can not be NativeContainerSupportsAtomicWrite and NativeContainerSupportsMinMaxWriteRestriction "
         "at the same time"},
        {{{"a", Named("Test", "PlainArray", true), {}}}, 1,
         "%s is not declared [ReadOnly] in a IJobParallelFor job. The container does not support parallel writing. Please "
         "use a more suitable container type."},
        {{{"a", Named("Test", "PlainArray", true), {}}}, 0, nullptr},
        {{{"a", Named("Test", "PlainArray", true), {readOnly}}}, 1, nullptr},
        {{{"a", Named("Test", "PlainArray", true), {}, kFieldAttrPublic | kFieldAttrInitOnly}}, 1, nullptr},
        {{{"a", Named("Test", "PlainArray", true), {noParallel}}}, 1, nullptr},
        {{{"a", Named("Test", "PlainArray", true), {noSafety}}}, 1, nullptr},
        {{{"a", Named("Test", "AtomicArray", true), {}}}, 1, nullptr},
        {{{"index", TypeRef::Primitive(ElementType::I8), {threadIndex}}}, 0,
         "%s uses [NativeSetThreadIndex], but the field is not an instance int."},
        {{{"index", TypeRef::Primitive(ElementType::I4), {threadIndex}, kFieldAttrPublic | kFieldAttrStatic}}, 0,
         "%s uses [NativeSetThreadIndex], but the field is not an instance int."},
        {{{"a", Named("Test", "NoThreadIndexArray", true), {}}}, 0,
         "%s uses [NativeContainerNeedsThreadIndex], but the native container type has no ThreadIndex property."},
        {{{"a", Named("Test", "NoDeallocArray", true), {dealloc}}}, 0,
         "%s uses [DeallocateOnJobCompletion] but the native container does not support deallocation of the memory from "
         "a job."},
        {{{"a", Named("Test", "BrokenDeallocArray", true), {dealloc}}}, 0,
         "%s uses the [DeallocateOnJobCompletion] but has no fields named m_Buffer, m_AllocatorLabel, m_DisposeSentinel. "
         "This is an internal error in the container type, fields name must match the required names."},
        // The first violation in field order wins.
        {{{"first", TypeRef::Primitive(ElementType::Object), {}}, {"a", Named("Test", "AtomicMinMaxArray", true), {}}}, 0,
         "%s is not a value type. Job structs may not contain any reference types."},
    };
    for (const Case& c : cases)
    {
        Class* job = Job(c.fields);
        core::string error;
        JobReflectionData* record = Build(job, c.jobType, error);
        if (c.message == nullptr)
        {
            EXPECT_NE(record, nullptr) << error.c_str();
            continue;
        }
        EXPECT_EQ(record, nullptr);
        std::string expected = c.message;
        const size_t at = expected.find("%s");
        if (at != std::string::npos)
            expected.replace(at, 2, job->name);
        EXPECT_EQ(std::string(error.c_str()), expected);
    }
}

TEST_F(ScriptJobTest, OffsetListsCollectNestedFields)
{
    ClassDecl inner("Test.dll", "Test", "Inner");
    inner.ValueType()
        .Field("pad", TypeRef::Primitive(ElementType::I4))
        .Field("arr", Named("Test", "PlainArray", true))
        .FieldAttribute(Named(kCollections, "DeallocateOnJobCompletionAttribute"));
    DeclareClass(std::move(inner));
    Class* job = Job({{"index", TypeRef::Primitive(ElementType::I4), {{kUnsafe, "NativeSetThreadIndexAttribute"}}},
                      {"nested", Named("Test", "Inner", true), {}},
                      {"perThread", Named("Test", "PerThreadArray", true), {}},
                      {"deferred", Named("Test", "DeferredArray", true), {}},
                      {"managed", TypeRef::Primitive(ElementType::Object), {{kUnsafe, "NativeSetClassTypeToNullOnScheduleAttribute"}}}});
    core::string error;
    JobReflectionData* r = Build(job, 0, error);
    ASSERT_NE(r, nullptr) << error.c_str();
    auto list = [&](int i) { return std::vector<int32_t>(r->lists[i].offsets, r->lists[i].offsets + r->lists[i].count); };
    const int32_t nested = FindFieldOffsetByName(job, 0, "nested");
    const int32_t arr = FindFieldOffsetByName(job, 0, "arr");
    const int32_t perThread = FindFieldOffsetByName(job, 0, "perThread");
    EXPECT_EQ(FindFieldOffsetByName(job, 0, "index"), 0);
    EXPECT_GT(arr, nested) << "found inside the nested struct";
    EXPECT_EQ(FindFieldOffsetByName(job, 0, "missing"), -1);
    EXPECT_EQ(list(kJobOffsetsThreadIndex), (std::vector<int32_t>{0, FindFieldOffsetByName(job, 0, "m_ThreadIndex")}));
    EXPECT_GT(FindFieldOffsetByName(job, 0, "m_ThreadIndex"), perThread);
    EXPECT_EQ(list(kJobOffsetsDeallocateBuffer), (std::vector<int32_t>{arr}));
    EXPECT_EQ(list(kJobOffsetsDeallocateLabel), (std::vector<int32_t>{arr + 12}));
    EXPECT_EQ(list(kJobOffsetsDeferredList), (std::vector<int32_t>{FindFieldOffsetByName(job, 0, "deferred")}));
    EXPECT_EQ(list(kJobOffsetsSetClassToNull), (std::vector<int32_t>{FindFieldOffsetByName(job, 0, "managed")}));
    EXPECT_EQ(GetJobReflectionDataCount(), 1u);

    // Compiled code arrives by id; other kinds are ignored.
    OnCompiledJobFunction(r->id + 2, 7, reinterpret_cast<void*>(&CompiledThrows));
    EXPECT_EQ(r->compiled[2].load(), nullptr);
    OnCompiledJobFunction(r->id + 2, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledThrows));
    EXPECT_EQ(r->compiled[2].load(), reinterpret_cast<void*>(&CompiledThrows));
    EXPECT_EQ(r->compiled[0].load(), nullptr);
}

TEST_F(ScriptJobTest, ManagedJobSeesItsThreadIndexAndDeferredListsAreResolved)
{
    Class* job = Job({{"index", TypeRef::Primitive(ElementType::I4), {{kUnsafe, "NativeSetThreadIndexAttribute"}}},
                      {"deferred", Named("Test", "DeferredArray", true), {}}});
    Class* delegateClass = ClassFromName(FindImage("Test.dll"), "Test", "JobDelegate");
    ASSERT_NE(delegateClass, nullptr);
    core::string error;
    JobReflectionData* r = BuildJobReflectionData(ClassGetTypeObject(job), ClassGetTypeObject(job), 0,
                                                  NewObject(delegateClass), nullptr, nullptr, error);
    ASSERT_NE(r, nullptr) << error.c_str();
    const int32_t deferred = FindFieldOffsetByName(job, 0, "deferred");

    alignas(8) char data[64] = {};
    struct
    {
        void* pointer;
        int32_t length;
    } list{data + 48, 5};
    const uint64_t tagged = uint64_t(reinterpret_cast<uintptr_t>(&list)) | 1u;
    std::memcpy(data + deferred, &tagged, sizeof tagged);

    ScriptJobToRun run{data, r};
    EXPECT_EQ(GetCurrentJobThreadWord(), 0u);
    ExecuteScriptJob(&run, 1, 0, nullptr, 42);
    EXPECT_GE(g_SeenThreadIndex, 1) << "1 + the slot index, never 0";
    EXPECT_EQ(g_SeenExtra, 42);
    void* resolved;
    int32_t length;
    std::memcpy(&resolved, data + deferred, sizeof resolved);
    std::memcpy(&length, data + deferred + 8, sizeof length);
    EXPECT_EQ(resolved, data + 48);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(GetCurrentJobThreadWord(), 0u) << "the slot is released";
}

TEST_F(ScriptJobTest, CompiledExceptionUnwindsToTheCallAndLogsOnce)
{
    Class* job = Job({{"index", TypeRef::Primitive(ElementType::I4), {{kUnsafe, "NativeSetThreadIndexAttribute"}}}});
    core::string error;
    JobReflectionData* r = Build(job, 0, error);
    ASSERT_NE(r, nullptr);
    OnCompiledJobFunction(r->id, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledThrows));

    int32_t data[4] = {};
    ScriptJobToRun run{data, r};
    ExecuteScriptJob(&run, 1, 0, nullptr, 0);
    EXPECT_EQ(g_Destructed, 1) << "frames between the throw and the call are unwound";
    EXPECT_FALSE(g_AfterThrow);
    EXPECT_GE(data[0], 1);
    ASSERT_EQ(g_Log.size(), 1u);
    EXPECT_EQ(g_Log[0], "System.IndexOutOfRangeException: Index 7 is out of range\nThis Exception was thrown from a job "
                        "compiled with Ferrox, which has limited exception support. Turn off ferrox (Jobs -> Enable "
                        "Ferrox Compiler) to inspect full exceptions & stacktraces.");
    EXPECT_EQ(GetCurrentJobThreadWord(), 0u);

    // Any other exception passes through, and the thread still leaves the scope.
    OnCompiledJobFunction(r->id, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledThrowsOther));
    EXPECT_THROW(ExecuteScriptJob(&run, 1, 0, nullptr, 0), std::runtime_error);
    EXPECT_EQ(GetCurrentJobThreadWord(), 0u);
    OnCompiledJobFunction(r->id, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledThrows));

    // Switched off, the managed delegate would run; this record has none, so nothing runs.
    SetCompiledJobsEnabled(false);
    g_Destructed = 0;
    ExecuteScriptJob(&run, 1, 0, nullptr, 0);
    EXPECT_EQ(g_Destructed, 0);
    SetCompiledJobsEnabled(true);
}

TEST_F(ScriptJobTest, NestedJobsKeepTheOuterSlotAndScope)
{
    Class* job = Job({{"index", TypeRef::Primitive(ElementType::I4), {{kUnsafe, "NativeSetThreadIndexAttribute"}}}});
    core::string error;
    JobReflectionData* outer = Build(job, 0, error);
    g_Inner = Build(job, 0, error);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(g_Inner, nullptr);
    OnCompiledJobFunction(outer->id, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledNested));
    OnCompiledJobFunction(g_Inner->id, kCompiledJobFunctionKind, reinterpret_cast<void*>(&CompiledThrows));

    // The calling thread already holds a slot (as a worker does).
    const int slot = AcquireJobThreadSlot();
    ASSERT_GE(slot, 0);
    SetCurrentJobThreadWord(0x10000000u | uint32_t(slot));
    int32_t data[4] = {};
    ScriptJobToRun run{data, outer};
    ExecuteScriptJob(&run, 1, 0, nullptr, 9);
    EXPECT_EQ(g_SeenThreadIndex, slot + 1);
    EXPECT_EQ(g_InnerThreadIndex, slot + 1);
    EXPECT_EQ(g_SeenExtra, 9);
    EXPECT_EQ(g_Destructed, 1) << "the inner job's exception stopped at the inner call";
    EXPECT_EQ(GetCurrentJobThreadWord(), 0x10000000u | uint32_t(slot));
    SetCurrentJobThreadWord(0);
    ReleaseJobThreadSlot(slot);
}

TEST_F(ScriptJobTest, InternalCallRaisesTheWalkErrorAsAScriptException)
{
    typedef void* (*CreateFunction)(ScriptingObjectPtr, ScriptingObjectPtr, int32_t, ScriptingObjectPtr, ScriptingObjectPtr,
                                    ScriptingObjectPtr);
    RegisterInternalCalls(); // what engine start does
    auto create = reinterpret_cast<CreateFunction>(
        const_cast<void*>(LookupInternalCall("Quelt.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData")));
    ASSERT_NE(create, nullptr);
    Class* bad = Job({{"name", TypeRef::Primitive(ElementType::String), {}}});
    ScriptingObjectPtr type = ClassGetTypeObject(bad);
    try
    {
        create(type, type, 0, nullptr, nullptr, nullptr);
        FAIL() << "no exception";
    }
    catch (const ManagedException& e)
    {
        EXPECT_NE(std::string(e.what()).find(" is not a value type. Job structs may not contain any reference types."),
                  std::string::npos)
            << e.what();
    }
    Class* good = Job({{"value", TypeRef::Primitive(ElementType::I4), {}}});
    EXPECT_NE(create(ClassGetTypeObject(good), ClassGetTypeObject(good), 0, nullptr, nullptr, nullptr), nullptr);
}
