#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include "Platform/Foundation/NSDataAsset.h"

#include <cstring>
#include <memory>

namespace
{
struct OpenAsset
{
    std::shared_ptr<platform::NSDataAsset> asset;
    uint64_t length = 0;
    uint64_t position = 0;
};

OpenAsset* Handle(FileSystemEntry* entry) { return entry ? static_cast<OpenAsset*>(entry->handle) : nullptr; }

bool SharedRead(OpenAsset* open, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    if (!open || !open->asset)
        return false;
    uint64_t n = 0;
    if (position <= open->length)
        n = open->length - position < size ? open->length - position : size;
    if (n > 0)
        open->asset->getBytesRange(buffer, static_cast<std::size_t>(position), static_cast<std::size_t>(n));
    if (count)
        *count = n;
    open->position = position + n;
    return true;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix ? prefix : "") {}
AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

std::string AssetCatalogFileSystemHandler::RelativePath(const char* path) const
{
    if (!path)
        return std::string();
    std::size_t i = 0;
    while (path[i] && i < m_Prefix.size() && path[i] == m_Prefix[i])
        ++i;
    while (path[i] == '/')
        ++i;
    return std::string(path + i);
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry* entry, int32_t mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    auto asset = platform::NSDataAsset::initWithName(RelativePath(entry->path));
    if (!asset)
        return false;
    entry->handler = this;
    entry->accessorHandler = this;
    entry->handle = new OpenAsset{asset, asset->length(), 0};
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* bytesRead)
{
    OpenAsset* open = Handle(entry);
    return open ? SharedRead(open, position, size, buffer, bytesRead) : false;
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* open = Handle(entry);
    return open ? SharedRead(open, open->position, size, buffer, bytesRead) : false;
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry* entry)
{
    OpenAsset* open = Handle(entry);
    if (!open)
        return false;
    delete open;
    entry->error = kFileSystemErrorNone;
    entry->handle = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry* entry, int64_t offset, int32_t origin)
{
    OpenAsset* open = Handle(entry);
    if (!open)
        return false;
    uint64_t next;
    switch (origin)
    {
    case kFileSeekBegin: next = static_cast<uint64_t>(offset); break;
    case kFileSeekCurrent: next = open->position + static_cast<uint64_t>(offset); break;
    case kFileSeekEnd: next = open->length - static_cast<uint64_t>(offset); break;
    default: open->position = 0; return true;
    }
    // A negative result wraps to a huge value and is refused like any position past the end.
    if (next > open->length)
        return false;
    open->position = next;
    return true;
}

int64_t AssetCatalogFileSystemHandler::GetPosition(FileSystemEntry* entry)
{
    OpenAsset* open = Handle(entry);
    return open ? static_cast<int64_t>(open->position) : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileSystemEntry* entry)
{
    if (OpenAsset* open = Handle(entry))
        return open->length;
    auto asset = platform::NSDataAsset::initWithName(RelativePath(entry ? entry->path : nullptr));
    return asset ? asset->length() : 0;
}

bool AssetCatalogFileSystemHandler::Handles(const char* path)
{
    return path && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    std::string p = path ? path : "";
    if (m_Prefix.empty())
        return p;
    if (p.empty())
        return m_Prefix;
    if (m_Prefix.back() == '/' || p.front() == '/')
        return m_Prefix + p;
    return m_Prefix + "/" + p;
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path) { return Handles(path); }

void AssetCatalogFileSystemHandler::BindEntry(FileSystemEntry* entry)
{
    entry->handler = this;
    entry->accessorHandler = this;
}

bool AssetCatalogFileSystemHandler::GetUnderlyingFileRange(FileSystemEntry* entry, std::string&, uint64_t&, uint64_t&)
{
    if (entry)
        entry->error = kFileSystemErrorNotSupported;
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry* entry)
{
    return entry && platform::NSDataAsset::initWithName(RelativePath(entry->path)) != nullptr;
}
