// Loading a serialized file of 10,000 small objects through the persistent
// manager (open, create, read, awake, destroy) against reading the file's
// bytes with one read (the reference: the least any loader must do).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
class BenchAsset : public NamedObject
{
    REGISTER_CLASS(BenchAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    BenchAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t m_Value = 0;
    float m_Weight = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};
} // namespace
IMPLEMENT_REGISTER_CLASS(BenchAsset, 7100, NamedObject, ClassRegistrationOptions().Module("Bench"));
IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

namespace
{
constexpr int kObjects = 10000;

const std::string& BenchFile()
{
    static std::string s_Path = [] {
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        SerializedFileWriter writer;
        for (int i = 1; i <= kObjects; ++i)
        {
            BenchAsset* a = Object::Produce<BenchAsset>();
            a->m_Value = i;
            a->SetName("asset");
            writer.AddObject(i, *a);
            Object::Delete(a);
        }
        char path[] = "/tmp/serializedbenchXXXXXX";
        const int fd = mkstemp(path);
        close(fd);
        writer.WriteToFile(core::string(path));
        return std::string(path);
    }();
    return s_Path;
}

void BM_LoadWholeFileOf10000Objects(benchmark::State& state)
{
    const core::string path(BenchFile().c_str());
    for (auto _ : state)
    {
        PersistentManager* pm = CreatePathNamePersistentManager();
        pm->LoadWholeFileAndFinish(path);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        pm->ListLoadedInstanceIdsOfStream(path, ids);
        state.PauseTiming();
        for (int i = 1; i <= kObjects; ++i)
            Object::DestroyByInstanceID(pm->GetInstanceIDForFileAndLocalID(path, i), false);
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadWholeFileOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytesReference(benchmark::State& state)
{
    const std::string& path = BenchFile();
    std::vector<char> buffer;
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        buffer.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReadFileBytesReference)->Unit(benchmark::kMillisecond);
} // namespace
