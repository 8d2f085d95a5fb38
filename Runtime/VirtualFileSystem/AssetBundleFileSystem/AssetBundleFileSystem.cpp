#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <cstring>
#include <mutex>

const char* const kAssetBundleMountPoint = "archive:/";

namespace
{
std::mutex g_InstanceMutex;
AssetBundleFileSystem* g_Instance = nullptr;
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (!g_Instance)
        g_Instance = new AssetBundleFileSystem(kAssetBundleMountPoint);
    return g_Instance;
}

void DestroyAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    delete g_Instance;
    g_Instance = nullptr;
}

// The instance, with the archive handler it owns, goes with the engine's static clean-up.
static RuntimeInitializeAndCleanupHandle s_AssetBundleFileSystemCleanup(nullptr, [](void*) { DestroyAssetBundleFileSystem(); }, 0);

AssetBundleFileSystem::AssetBundleFileSystem(const char* mountPoint)
    : m_ArchiveHandler(nullptr), m_MountPoint(mountPoint ? mountPoint : ""), m_IsMounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_IsMounted)
        GetFileSystem().Unmount(this);
    delete m_ArchiveHandler;
}

bool AssetBundleFileSystem::Handles(const char* path)
{
    return path && strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return std::string(path);
    std::string result = m_MountPoint;
    if (!result.empty() && result.back() != '/' && path[0] != '/')
        result += '/';
    return result + path;
}

std::string AssetBundleFileSystem::RelativePath(const char* path) const
{
    const char* rest = path;
    if (strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0)
    {
        rest = path + m_MountPoint.size();
        while (*rest == '/')
            ++rest;
    }
    return std::string(rest);
}

void AssetBundleFileSystem::BindEntry(FileSystemEntry* entry)
{
    auto it = m_Redirects.find(RelativePath(entry->path));
    FileSystemHandler* target;
    if (it == m_Redirects.end())
        target = m_ArchiveHandler ? static_cast<FileSystemHandler*>(m_ArchiveHandler) : GetFileSystem().GetLocalHandler();
    else
    {
        if (!entry->CopyPath(it->second.c_str()))
        {
            entry->handler = nullptr;
            entry->accessorHandler = nullptr;
            return;
        }
        target = GetFileSystem().FindHandler(it->second.c_str());
    }
    if (target == this || !target)
    {
        entry->handler = nullptr;
        entry->accessorHandler = nullptr;
        return;
    }
    target->BindEntry(entry);
}

bool AssetBundleFileSystem::GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    auto it = m_Redirects.find(RelativePath(entry->path));
    if (it == m_Redirects.end())
        return m_ArchiveHandler && m_ArchiveHandler->GetUnderlyingFileRange(entry, outPath, outOffset, outSize);
    FileSystemEntry target(it->second.c_str());
    return target.handler && target.handler != this && target.handler->GetUnderlyingFileRange(&target, outPath, outOffset, outSize);
}

void AssetBundleFileSystem::AddRedirect(const char* relativePath, const char* targetPath) { m_Redirects[relativePath] = targetPath; }

void AssetBundleFileSystem::RemoveRedirect(const char* relativePath)
{
    m_Redirects.erase(relativePath);
    IdleCheck();
}

bool AssetBundleFileSystem::MountArchiveReader(ArchiveStorageReader* reader)
{
    if (!m_IsMounted)
    {
        GetFileSystem().Mount(this);
        m_IsMounted = true;
    }
    if (!m_ArchiveHandler)
        m_ArchiveHandler = new ArchiveFileSystem(m_MountPoint.c_str());
    bool ok = reader && m_ArchiveHandler->AddReader(reader);
    if (!ok)
        IdleCheck();
    return ok;
}

bool AssetBundleFileSystem::UnmountArchiveReader(ArchiveStorageReader* reader)
{
    if (!m_ArchiveHandler)
        return false;
    m_ArchiveHandler->RemoveReader(reader);
    IdleCheck();
    return true;
}

void AssetBundleFileSystem::IdleCheck()
{
    if (!m_IsMounted || !m_Redirects.empty() || !m_ArchiveHandler || m_ArchiveHandler->HasReaders())
        return;
    GetFileSystem().Unmount(this);
    m_IsMounted = false;
}
