#pragma once
// Keeps up to ten files open by path for readers of many small ranges; a new
// path replaces the least recently used one. No lock of its own: owners guard
// it across the open and the reads that follow.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/File.h"

class OpenFileCache
{
public:
    enum { kCacheSize = 10 };

    explicit OpenFileCache(MemLabelIdentifier label = kMemFile);
    ~OpenFileCache() { CloseAll(); }
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file for the path, or null (logging "Could not open file %s for read").
    File* OpenFile(const core::string& path);
    void CloseFile(const core::string& path);
    void CloseAll();

    // Inspection (tests, reports).
    const core::string& GetSlotPath(int slot) const { return m_Paths[slot]; }
    uint32_t GetSlotStamp(int slot) const { return m_LastUse[slot]; }

private:
    MemLabelIdentifier m_Label;
    File m_Files[kCacheSize];
    core::string m_Paths[kCacheSize];
    uint32_t m_LastUse[kCacheSize];
    uint32_t m_UseCounter;
};
