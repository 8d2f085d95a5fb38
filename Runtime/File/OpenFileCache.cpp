#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Logging/LogAssert.h"

OpenFileCache::OpenFileCache(MemLabelIdentifier label) : m_Label(label), m_UseCounter(0)
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        m_Paths[i] = core::string(label);
        m_LastUse[i] = 0;
    }
}

File* OpenFileCache::OpenFile(const core::string& path)
{
    ++m_UseCounter;
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_LastUse[i] != 0 && m_Paths[i] == path)
        {
            m_LastUse[i] = m_UseCounter;
            return &m_Files[i];
        }
    }

    int victim = 0;
    for (int i = 1; i < kCacheSize; ++i)
        if (m_LastUse[i] < m_LastUse[victim])
            victim = i;

    if (m_Files[victim].IsOpen())
        m_Files[victim].Close();

    if (m_Files[victim].Open(path, 0, kFileOpenFlagNone))
    {
        m_Paths[victim].assign(path.c_str(), path.size());
        m_LastUse[victim] = m_UseCounter;
        return &m_Files[victim];
    }

    DebugStringToFileFormat("./Runtime/File/OpenFileCache.cpp", __LINE__, kError, 0, "Could not open file %s for read", path.c_str());
    m_LastUse[victim] = 0;
    m_Paths[victim].clear();
    return nullptr;
}

void OpenFileCache::CloseFile(const core::string& path)
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_LastUse[i] != 0 && m_Paths[i] == path)
        {
            m_Files[i].Close();
            m_Paths[i].clear();
            m_LastUse[i] = 0;
            return;
        }
    }
}

void OpenFileCache::CloseAll()
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Files[i].IsOpen())
            m_Files[i].Close();
        m_Paths[i].clear();
        m_LastUse[i] = 0;
    }
}
