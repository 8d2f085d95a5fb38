#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint)
    : m_MountPoint(mountPoint ? mountPoint : "")
{
    while (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& pair : m_MountedArchives)
        pair.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->ReadArchiveFromPath(archivePath) != 0)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(mountPrefix ? mountPrefix : "");
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_MountedArchives.emplace(archivePath, reader).second)
        {
            reader->ReleaseFile();
            reader->Release();
            return false;
        }
        std::string path(archivePath);
        size_t slash = path.rfind('/');
        reader->SetArchiveRoot(slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash)));
        AddReaderLocked(reader);
    }
    reader->ReleaseFile();
    return true;
}

void ArchiveFileSystem::AddReaderLocked(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    for (const ArchiveStorageNode& node : reader->GetNodes())
        m_NodeIndex[reader->GetMountPrefix() + node.path] = NodeRef{reader, &node};
}

bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    AddReaderLocked(reader);
    return true;
}

bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end())
        return true;
    for (const ArchiveStorageNode& node : reader->GetNodes())
        m_NodeIndex.erase(reader->GetMountPrefix() + node.path);
    m_Readers.erase(it);
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return !m_Readers.empty();
}

static bool StartsWith(const char* text, const std::string& prefix)
{
    return strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

bool ArchiveFileSystem::HandlesLocked(const char* path)
{
    if (!path)
        return false;
    if (!m_MountPoint.empty() && StartsWith(path, m_MountPoint))
        return true;
    for (ArchiveStorageReader* reader : m_Readers)
        if (!reader->GetArchiveRoot().empty() && StartsWith(path, reader->GetArchiveRoot()))
            return true;
    return false;
}

bool ArchiveFileSystem::Handles(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return HandlesLocked(path);
}

std::string ArchiveFileSystem::StripMountPrefixLocked(const char* path)
{
    const char* rest = path;
    if (StartsWith(path, m_MountPoint))
        rest = path + m_MountPoint.size();
    else
        for (ArchiveStorageReader* reader : m_Readers)
            if (StartsWith(path, reader->GetArchiveRoot()))
            {
                rest = path + reader->GetArchiveRoot().size();
                break;
            }
    if (*rest == '/')
        ++rest;
    return std::string(rest);
}

std::string ArchiveFileSystem::StripMountPrefix(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return StripMountPrefixLocked(path);
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNodeLocked(const char* path)
{
    auto it = m_NodeIndex.find(StripMountPrefixLocked(path));
    return it == m_NodeIndex.end() ? nullptr : &it->second;
}

bool ArchiveFileSystem::FindNode(const char* path, ArchiveStorageReader*& outReader, const ArchiveStorageNode*& outNode)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const NodeRef* ref = FindNodeLocked(path);
    if (!ref)
        return false;
    outReader = ref->reader;
    outNode = ref->node;
    return true;
}

bool ArchiveFileSystem::Open(FileSystemEntry* entry, int32_t mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        const NodeRef* ref = FindNodeLocked(entry->path);
        if (!ref)
            return false;
        file = new ArchiveReadFile(ref->reader, ref->node);
        file->Open();
    }
    if (!file->IsOpen())
    {
        delete file;
        entry->error = kFileSystemErrorFailure;
        return false;
    }
    if (entry->handle && entry->handler == this)
        Close(entry);
    entry->handler = this;
    entry->accessorHandler = this;
    entry->handle = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file && file->ReadAt(position, size, buffer, bytesRead);
}
bool ArchiveFileSystem::Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file && file->Read(size, buffer, bytesRead);
}
bool ArchiveFileSystem::WriteAt(FileSystemEntry*, uint64_t, uint64_t, const void*, uint64_t*) { return false; }
bool ArchiveFileSystem::Write(FileSystemEntry*, uint64_t, const void*, uint64_t*) { return false; }

bool ArchiveFileSystem::Close(FileSystemEntry* entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (!file)
        return false;
    delete file;
    entry->handle = nullptr;
    entry->error = 0;
    return true;
}

bool ArchiveFileSystem::Seek(FileSystemEntry* entry, int64_t offset, int32_t origin)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file && file->Seek(offset, origin);
}
int64_t ArchiveFileSystem::GetPosition(FileSystemEntry* entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file ? file->GetPosition() : 0;
}

uint64_t ArchiveFileSystem::Size(FileSystemEntry* entry)
{
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->Size();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const NodeRef* ref = FindNodeLocked(entry->path);
    return ref ? ref->node->size : 0;
}

std::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    std::string result = m_MountPoint;
    if (path[0] != '/')
        result += '/';
    return result + path;
}

void ArchiveFileSystem::BindEntry(FileSystemEntry* entry)
{
    entry->handler = this;
    entry->accessorHandler = this;
}

bool ArchiveFileSystem::GetParentPath(const char* path, std::string& out)
{
    std::string p(path);
    size_t slash = p.rfind('/');
    out = slash == std::string::npos ? std::string() : p.substr(0, slash);
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return FindNodeLocked(out.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const NodeRef* ref = FindNodeLocked(entry->path);
    return ref && (ref->node->flags & kArchiveNodeDirectory);
}

bool ArchiveFileSystem::Exists(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return FindNodeLocked(entry->path) != nullptr;
}

bool ArchiveFileSystem::GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    ArchiveStorageReader* reader;
    const ArchiveStorageNode* node;
    if (!FindNode(entry->path, reader, node))
        return false;
    return reader->GetNodeFileRange(*node, outPath, outOffset, outSize);
}

bool ArchiveFileSystem::Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t&, uint32_t filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string relative = StripMountPrefixLocked(entry->path);
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    bool withRoot = HandlesLocked(entry->path);
    auto it = m_NodeIndex.begin();
    std::string childPrefix;
    if (!relative.empty())
    {
        it = m_NodeIndex.find(relative);
        if (it == m_NodeIndex.end())
            return false;
        ++it;
        childPrefix = relative + "/";
    }
    for (; it != m_NodeIndex.end(); ++it)
    {
        const std::string& key = it->first;
        if (!relative.empty() && key.compare(0, childPrefix.size(), childPrefix) != 0)
            break;
        if (!recursive && key.find('/', childPrefix.size()) != std::string::npos)
            continue;
        std::string full = withRoot ? it->second.reader->GetArchiveRoot() + "/" + key : key;
        bool isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        if (filter != 0)
        {
            if (!isDirectory && (filter & kEnumerateSkipFiles))
                continue;
            if (isDirectory && (filter & kEnumerateSkipDirectories))
                continue;
            if (EnumerationSkipsName(FileSystemEntry::GetLastPathNameComponent(full.c_str()), isDirectory, filter))
                continue;
        }
        FileEntryInfo& record = records.emplace_back();
        size_t length = std::min(full.size(), kFileSystemMaxPathLength);
        memcpy(record.path, full.data(), length);
        record.path[length] = '\0';
        record.lastModified = 0;
        record.isDirectory = isDirectory;
        record.isSymbolicLink = false;
        record.isHidden = false;
    }
    return true;
}
