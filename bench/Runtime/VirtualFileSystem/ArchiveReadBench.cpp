// Reading through the archive file system against the raw work underneath:
// an LZ4 archive against LZ4_decompress_safe over the same blocks in memory,
// and a stored archive against pread of the same bytes.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const size_t kArchiveSize = 64u << 20;
const size_t kNodeSize = 4u << 20;
const uint32_t kChunkSize = 131072;

std::vector<uint8_t> MakeData()
{
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "archive ", "block ", "node ", "stream\n"};
    std::mt19937 random(1);
    std::vector<uint8_t> data;
    data.reserve(kArchiveSize);
    while (data.size() < kArchiveSize)
    {
        for (const char* c = words[random() % 8]; *c && data.size() < kArchiveSize; ++c)
            data.push_back(static_cast<uint8_t>(*c));
        if (random() % 16 == 0)
            data.push_back(static_cast<uint8_t>(random()));
    }
    data.resize(kArchiveSize);
    return data;
}

struct Fixture
{
    std::string folder;
    std::string lz4Path;
    std::string storedPath;
    std::vector<std::vector<uint8_t>> compressedBlocks;
    std::unique_ptr<ArchiveFileSystem> lz4Fs;
    std::unique_ptr<ArchiveFileSystem> storedFs;

    Fixture()
    {
        char pattern[] = "/tmp/quelt_vfs_bench_XXXXXX";
        folder = mkdtemp(pattern);
        lz4Path = folder + "/lz4.bundle";
        storedPath = folder + "/stored.bundle";
        std::vector<uint8_t> data = MakeData();
        Write(lz4Path, data, kCompressionLz4);
        Write(storedPath, data, kCompressionNone);
        for (size_t start = 0; start < data.size(); start += kChunkSize)
        {
            std::vector<uint8_t> block(static_cast<size_t>(LZ4_compressBound(kChunkSize)));
            int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data() + start), reinterpret_cast<char*>(block.data()), kChunkSize,
                                         static_cast<int>(block.size()));
            block.resize(static_cast<size_t>(n));
            compressedBlocks.push_back(std::move(block));
        }
        lz4Fs.reset(new ArchiveFileSystem("/bench-lz4"));
        storedFs.reset(new ArchiveFileSystem("/bench-stored"));
        if (!lz4Fs->MountArchive(lz4Path.c_str(), nullptr) || !storedFs->MountArchive(storedPath.c_str(), nullptr))
            abort();
    }
    ~Fixture()
    {
        lz4Fs.reset();
        storedFs.reset();
        remove(lz4Path.c_str());
        remove(storedPath.c_str());
        rmdir(folder.c_str());
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& data, uint32_t type)
    {
        ArchiveStorageCreator creator;
        if (!creator.Initialize(path.c_str(), false) || !creator.BeginBlock(false, type, 1, kChunkSize) || !creator.AddData(data.data(), data.size()))
            abort();
        for (size_t i = 0; i < data.size() / kNodeSize; ++i)
            creator.AddNode(("node" + std::to_string(i)).c_str(), 0, i * kNodeSize, kNodeSize);
        if (!creator.Finalize(nullptr))
            abort();
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Every node read in 1 MiB pieces through an accessor on the archive handler.
void ReadAllNodes(benchmark::State& state, ArchiveFileSystem& fs, const char* mountPoint)
{
    std::vector<uint8_t> buffer(1u << 20);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kArchiveSize / kNodeSize; ++i)
        {
            std::string path = std::string(mountPoint) + "/node" + std::to_string(i);
            FileSystemEntry entry;
            entry.CopyPath(path.c_str());
            fs.BindEntry(&entry);
            FileAccessor accessor;
            if (!accessor.Open(entry, kFileOpenRead))
                abort();
            uint64_t got = 0;
            while (accessor.Read(buffer.size(), buffer.data(), &got) && got > 0)
                benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArchiveSize));
}

void BM_ArchiveFileSystem_Lz4(benchmark::State& state) { ReadAllNodes(state, *GetFixture().lz4Fs, "/bench-lz4"); }
void BM_Reference_Lz4DecompressSafe(benchmark::State& state)
{
    // The same blocks into the same 1 MiB destination the file system fills.
    Fixture& f = GetFixture();
    std::vector<uint8_t> out(1u << 20);
    const size_t blocksPerBuffer = out.size() / kChunkSize;
    for (auto _ : state)
        for (size_t i = 0; i < f.compressedBlocks.size(); ++i)
        {
            const std::vector<uint8_t>& block = f.compressedBlocks[i];
            char* destination = reinterpret_cast<char*>(out.data()) + (i % blocksPerBuffer) * kChunkSize;
            int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), destination, static_cast<int>(block.size()), kChunkSize);
            benchmark::DoNotOptimize(n);
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArchiveSize));
}

void BM_ArchiveFileSystem_Stored(benchmark::State& state) { ReadAllNodes(state, *GetFixture().storedFs, "/bench-stored"); }
void BM_Reference_Pread(benchmark::State& state)
{
    Fixture& f = GetFixture();
    int fd = open(f.storedPath.c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(1u << 20);
    // The data starts after the header; the offset does not change the cost.
    for (auto _ : state)
        for (size_t offset = 0; offset < kArchiveSize; offset += buffer.size())
            benchmark::DoNotOptimize(pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset + 60)));
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArchiveSize));
}
}

BENCHMARK(BM_ArchiveFileSystem_Lz4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Lz4DecompressSafe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveFileSystem_Stored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Pread)->Unit(benchmark::kMillisecond);
