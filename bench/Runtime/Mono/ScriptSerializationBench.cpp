// Script-object serialization: a script object holding a 64 MiB float array
// written and read back, against copying the same bytes twice with memcpy; and
// the command cache's lock-free lookup from 16 threads, against a map under a
// shared mutex.
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "bench/BenchRatio.h"

namespace BenchSer
{
struct Floats : scriptruntime::Object
{
    scriptruntime::Array* values;
};
struct A : scriptruntime::Object { int32_t x; };
struct B : scriptruntime::Object { float y; };
struct C : scriptruntime::Object { double z; };
struct D : scriptruntime::Object { int64_t w; };
} // namespace BenchSer

QUELT_SCRIPT_CLASS(BenchSer::Floats, "BenchSerialization.dll", "BenchSer", "Floats")
{
    decl.Field("values", scriptruntime::TypeRef::ArrayOf(scriptruntime::TypeOf<float>()), scriptruntime::kFieldAttrPublic,
               scriptruntime::detail::MemberOffset(&BenchSer::Floats::values));
}
QUELT_SCRIPT_CLASS(BenchSer::A, "BenchSerialization.dll", "BenchSer", "A") { decl.Field<&BenchSer::A::x>("x"); }
QUELT_SCRIPT_CLASS(BenchSer::B, "BenchSerialization.dll", "BenchSer", "B") { decl.Field<&BenchSer::B::y>("y"); }
QUELT_SCRIPT_CLASS(BenchSer::C, "BenchSerialization.dll", "BenchSer", "C") { decl.Field<&BenchSer::C::z>("z"); }
QUELT_SCRIPT_CLASS(BenchSer::D, "BenchSerialization.dll", "BenchSer", "D") { decl.Field<&BenchSer::D::w>("w"); }

namespace
{
constexpr size_t kFloatCount = size_t(64) << 20 >> 2; // 64 MiB of floats

void StartRuntime()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    scriptruntime::CreateRootDomain("bench");
    scriptruntime::LoadAssembly("BenchSerialization.dll");
    EnsureEngineScriptTransferTraits();
}

template<class T>
ScriptingClassPtr Class() { return scriptruntime::ClassOf<T>::Get(); }

void BM_ScriptFloatArrayWriteRead(benchmark::State& state)
{
    StartRuntime();
    auto* object = reinterpret_cast<BenchSer::Floats*>(Scripting::NewObject(Class<BenchSer::Floats>()));
    ScriptingArrayPtr values = Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Single"), 4, kFloatCount);
    for (size_t i = 0; i < kFloatCount; ++i)
        *static_cast<float*>(ScriptingArrayElementAddress(values, int32_t(i), 4)) = float(i);
    ScriptingWriteBarrier(&object->values, reinterpret_cast<ScriptingObjectPtr>(values));
    dynamic_array<uint8_t> buffer;
    buffer.reserve(kFloatCount * 4 + 64);
    for (auto _ : state)
    {
        buffer.resize_uninitialized(0);
        {
            MemoryCacheWriter cache(buffer);
            BinaryWriteTransfer write;
            write.GetCachedWriter().InitWrite(cache);
            TransferScriptObject(write, reinterpret_cast<ScriptingObjectPtr>(object), Class<BenchSer::Floats>());
            write.GetCachedWriter().CompleteWriting();
        }
        MemoryCacheReader cache(buffer);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(cache, 0, buffer.size());
        TransferScriptObject(read, reinterpret_cast<ScriptingObjectPtr>(object), Class<BenchSer::Floats>());
        read.GetCachedReader().End();
        benchmark::DoNotOptimize(object->values);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFloatCount * 4));
}
BENCHMARK(BM_ScriptFloatArrayWriteRead)->Unit(benchmark::kMillisecond);

void BM_MemcpyFloatArrayTwice(benchmark::State& state)
{
    std::vector<float> source(kFloatCount);
    for (size_t i = 0; i < kFloatCount; ++i)
        source[i] = float(i);
    std::vector<float> stream(kFloatCount), back(kFloatCount);
    for (auto _ : state)
    {
        std::memcpy(stream.data(), source.data(), kFloatCount * 4);
        benchmark::ClobberMemory();
        std::memcpy(back.data(), stream.data(), kFloatCount * 4);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFloatCount * 4));
}
BENCHMARK(BM_MemcpyFloatArrayTwice)->Unit(benchmark::kMillisecond);

std::vector<ScriptingClassPtr>& LookupClasses()
{
    static std::vector<ScriptingClassPtr> classes;
    return classes;
}

void SetUpLookups()
{
    StartRuntime();
    if (LookupClasses().empty())
        LookupClasses() = {Class<BenchSer::A>(), Class<BenchSer::B>(), Class<BenchSer::C>(), Class<BenchSer::D>(),
                           Class<BenchSer::Floats>()};
}

void BM_SerializationCacheGetEntry(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        SetUpLookups();
        for (ScriptingClassPtr k : LookupClasses())
            SerializationCache::GetEntry(k);
    }
    const std::vector<ScriptingClassPtr>& classes = LookupClasses();
    size_t i = size_t(state.thread_index());
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializationCache::GetEntry(classes[i++ % classes.size()]));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SerializationCacheGetEntry)->Threads(16);

std::shared_mutex s_MapMutex;
std::unordered_map<ScriptingClassPtr, SerializationCache::CacheEntry*> s_Map;

void BM_SharedMutexMapLookup(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        SetUpLookups();
        std::unique_lock<std::shared_mutex> lock(s_MapMutex);
        for (ScriptingClassPtr k : LookupClasses())
            s_Map[k] = SerializationCache::GetEntry(k);
    }
    const std::vector<ScriptingClassPtr>& classes = LookupClasses();
    size_t i = size_t(state.thread_index());
    for (auto _ : state)
    {
        std::shared_lock<std::shared_mutex> lock(s_MapMutex);
        benchmark::DoNotOptimize(s_Map.find(classes[i++ % classes.size()])->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SharedMutexMapLookup)->Threads(16);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ScriptFloatArrayWriteRead", "BM_MemcpyFloatArrayTwice", 1.5},
                             {"BM_SerializationCacheGetEntry/threads:16", "BM_SharedMutexMapLookup/threads:16", 0.25})
