// Fuzz entry for the archive header, blocks table and directory reader: any
// bytes must open or fail cleanly, and reads of an opened archive must stay
// inside their buffers. Built as a libFuzzer target when the compiler is
// clang; the test suite runs it over mutated archives as well.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    void* copy = QUELT_MALLOC(kMemFile, size ? size : 1);
    if (size)
        memcpy(copy, data, size);
    FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenRead, copy, size, true);
    if (!size)
        QUELT_FREE(kMemFile, copy);
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(entry, 0, true, false) == 0)
    {
        std::vector<uint8_t> buffer(4096);
        uint64_t got = 0;
        for (const ArchiveStorageNode& node : reader->GetNodes())
        {
            uint64_t n = node.size < buffer.size() ? node.size : buffer.size();
            reader->Read(node.offset, n, buffer.data(), &got);
        }
        reader->Read(0, buffer.size(), buffer.data(), &got);
        reader->ReleaseFile();
    }
    reader->Release();
    return 0;
}
