// Bundle loading against the raw work underneath: VerifyCRC over a 256 MiB
// bundle against zlib's crc32 of the same bytes in memory, and LoadFromMemory
// of a 64 MiB LZ4-chunked bundle (readable copy, mount, bundle object,
// unload) against LZ4_decompress_safe of its blocks.

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

namespace
{
const uint32_t kChunkSize = 131072;

// Text with some noise: compresses like real asset data, not like zeros.
std::string MakeText(size_t size)
{
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "bundle ", "asset ", "texture ", "mesh\n"};
    std::mt19937 random(3);
    std::string text;
    text.reserve(size);
    while (text.size() < size)
    {
        text += words[random() % 8];
        if (random() % 16 == 0)
            text += char(random());
    }
    text.resize(size);
    return text;
}

struct Bundle
{
    std::string path;
    std::vector<uint8_t> bytes;      // the archive
    std::vector<uint8_t> data;       // its uncompressed data
    std::vector<std::vector<uint8_t>> lz4Blocks;
};

// A bundle of one TextAsset of about `size` bytes, written with the engine's writers.
Bundle MakeBundle(const std::string& cab, size_t size, uint32_t compression)
{
    static bool started = false;
    if (!started)
    {
        started = true;
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        CreatePathNamePersistentManager();
        InitializeAssetBundleModule();
    }
    PersistentManager& pm = *GetPersistentManager();
    const core::string path(("archive:/" + cab + "/" + cab).c_str());
    const int32_t textID = pm.GetInstanceIDForFileAndLocalID(path, 2);
    SerializedFileWriter writer;
    pm.SetActiveWritingStream(pm.StreamIndexForPath(path, 1), &writer.GetExternals());
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->m_AssetBundleName = core::string(cab.c_str());
    bundle->m_RuntimeCompatibility = 1;
    AssetInfo info;
    info.asset = PPtr<Object>::FromInstanceID(textID);
    bundle->m_Container.emplace(core::string("assets/big.txt"), info);
    TextAsset* text = Object::Produce<TextAsset>();
    const std::string content = MakeText(size);
    text->SetScript(content.data(), content.size());
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *text);
    pm.SetActiveWritingStream(-1);
    Object::Delete(bundle);
    Object::Delete(text);
    dynamic_array<uint8_t> serialized(kMemTempAlloc);
    writer.WriteTo(serialized);

    Bundle b;
    b.data.assign(serialized.begin(), serialized.end());
    char pattern[] = "/tmp/quelt_bundle_bench_XXXXXX";
    b.path = std::string(mkdtemp(pattern)) + "/" + cab;
    ArchiveStorageCreator creator;
    if (!creator.Initialize(b.path.c_str(), true) || !creator.BeginBlock(false, compression, 1, kChunkSize) ||
        !creator.AddData(b.data.data(), b.data.size()) || !creator.AddNode(cab.c_str(), kArchiveNodeSerializedFile, 0, b.data.size()) ||
        !creator.Finalize(nullptr))
        abort();
    std::ifstream in(b.path, std::ios::binary);
    b.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (compression == kCompressionLz4)
        for (size_t start = 0; start < b.data.size(); start += kChunkSize)
        {
            const int piece = int(std::min<size_t>(kChunkSize, b.data.size() - start));
            std::vector<uint8_t> block(size_t(LZ4_compressBound(piece)));
            const int n = LZ4_compress_default(reinterpret_cast<const char*>(b.data.data() + start), reinterpret_cast<char*>(block.data()), piece,
                                               int(block.size()));
            block.resize(size_t(n));
            b.lz4Blocks.push_back(std::move(block));
        }
    return b;
}

Bundle& CrcBundle()
{
    static Bundle b = MakeBundle("CAB-crc", 256u << 20, kCompressionNone);
    return b;
}

Bundle& MemoryBundle()
{
    static Bundle b = MakeBundle("CAB-memory", 64u << 20, kCompressionLz4);
    return b;
}

void BM_VerifyCRC(benchmark::State& state)
{
    Bundle& b = CrcBundle();
    const uint32_t crc = uint32_t(crc32(0, b.data.data(), uInt(b.data.size())));
    auto* op = AsyncOperation::Create<AssetBundleLoadFromFileAsyncOperation>(kMemDefault);
    op->SetExpectedCRC(crc);
    for (auto _ : state)
        if (op->OpenArchiveAtPath(core::string(b.path.c_str())) != 0) // opening verifies the CRC
            abort();
    op->Release();
    op->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.data.size()));
}

void BM_Reference_ZlibCrc32(benchmark::State& state)
{
    Bundle& b = CrcBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, b.data.data(), uInt(b.data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.data.size()));
}

void BM_LoadFromMemory(benchmark::State& state)
{
    Bundle& b = MemoryBundle();
    for (auto _ : state)
    {
        AssetBundle* bundle = AssetBundleUtility::LoadFromMemory(b.bytes.data(), b.bytes.size(), 0);
        if (bundle == nullptr)
            abort();
        UnloadAssetBundle(*bundle, true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.data.size()));
}

void BM_Reference_Lz4DecompressSafe(benchmark::State& state)
{
    Bundle& b = MemoryBundle();
    std::vector<uint8_t> out(kChunkSize);
    for (auto _ : state)
        for (const std::vector<uint8_t>& block : b.lz4Blocks)
            benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                                                         int(block.size()), int(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.data.size()));
}
} // namespace

BENCHMARK(BM_VerifyCRC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ZlibCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Lz4DecompressSafe)->Unit(benchmark::kMillisecond);
