#pragma once

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace vfstest
{
// A fresh folder below the system temp folder, removed with its contents.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/quelt_vfs_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) { WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())); }

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Compressible but varied bytes.
inline std::vector<uint8_t> TextLikeBytes(size_t size, uint32_t seed = 1)
{
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "archive ", "block ", "node ", "stream\n"};
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
    {
        const char* word = words[random() % 8];
        for (const char* c = word; *c && bytes.size() < size; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
    }
    return bytes;
}

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed = 7)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Collects the error lines of the file-system code while alive.
class LogCapture
{
public:
    LogCapture()
    {
        vfs_log::SetListener([this](bool isError, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex);
            (isError ? errors : console).push_back(message);
        });
    }
    ~LogCapture() { vfs_log::SetListener(nullptr); }
    bool HasError(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::string> console;
};

// LZMA block as the archive stores it: 5 properties bytes, then the raw stream.
std::vector<uint8_t> LzmaCompressBlock(const std::vector<uint8_t>& data);
std::vector<uint8_t> Lz4CompressBlock(const std::vector<uint8_t>& data);

struct TestBlock
{
    std::vector<uint8_t> stored;
    uint32_t uncompressedSize;
    uint16_t flags;
};

// Splits `data` into blocks of `blockSize` compressed with `type` (0, 1 LZMA,
// 2 LZ4); `streamed` marks every block streamed.
std::vector<TestBlock> MakeBlocks(const std::vector<uint8_t>& data, size_t blockSize, uint32_t type, bool streamed);

// Writes a "QueltFS" archive with the blocks info after the header (or at the
// end) through the format's own write primitives.
std::vector<uint8_t> BuildArchive(const std::vector<TestBlock>& blocks, const ArchiveStorageNodes& nodes, bool blocksInfoAtEnd = false);
}
