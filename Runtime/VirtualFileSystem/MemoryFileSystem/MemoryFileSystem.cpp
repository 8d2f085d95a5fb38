#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <cstring>
#include <vector>

MemoryFileSystem::MemoryFileSystem(const char* prefix)
    : m_Prefix(prefix ? prefix : "")
{
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    m_Nodes[std::string()] = new Node();
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Nodes)
    {
        if (pair.second->data)
            pair.second->data->Release();
        delete pair.second;
    }
}

// The relative text of a path, letter case kept.
static std::string RelativeText(const char* path, const std::string& prefix)
{
    const char* start = path;
    if (!prefix.empty())
        if (const char* found = strstr(path, prefix.c_str()))
            start = found + prefix.size();
    while (*start == '/')
        ++start;
    std::string text(start);
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

std::string MemoryFileSystem::KeyOf(const char* path) const
{
    std::string key = RelativeText(path, m_Prefix);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const std::string& key)
{
    auto it = m_Nodes.find(key);
    return it == m_Nodes.end() ? nullptr : it->second;
}

MemoryFileSystem::Node* MemoryFileSystem::FindOrCreateNode(const char* path, bool asFolder)
{
    std::string key = KeyOf(path);
    if (Node* node = FindNode(key))
        return node;
    Node* node = new Node();
    if (!asFolder)
        node->data = new MultiBlocksMemoryFileData(8192);
    std::string relative = RelativeText(path, m_Prefix);
    if (relative != key)
        node->name = relative;
    m_Nodes[key] = node;
    return node;
}

void MemoryFileSystem::RemoveNode(NodeMap::iterator it)
{
    if (it->second->data)
        it->second->data->Release();
    delete it->second;
    m_Nodes.erase(it);
}

bool MemoryFileSystem::Open(FileSystemEntry* entry, int32_t mode, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            Node* node = FindOrCreateNode(entry->path, false);
            if (node->data && node->state != kNodeOpenWrite)
            {
                if (node->shared)
                {
                    MemoryFileData* clone = node->data->Clone();
                    node->data->Release();
                    node->data = clone;
                    node->shared = false;
                }
                node->state = kNodeOpenWrite;
                file = new MemoryFile(node->data, mode);
                bool ok = true;
                if (mode == kFileOpenWrite)
                    ok = file->SetLength(0);
                else if (mode == kFileOpenAppend)
                    ok = file->Seek(0, kFileSeekEnd);
                if (!ok)
                    file->Close();
            }
        }
        else if (mode == kFileOpenRead)
        {
            Node* node = FindNode(KeyOf(entry->path));
            if (node && !(node->data && node->state == kNodeOpenWrite))
            {
                node->state = kNodeOpenRead;
                file = new MemoryFile(node->data, kFileOpenRead);
            }
        }
        else
            return false;
    }
    if (!file)
        return false;
    if (!file->IsOpen())
    {
        delete file;
        entry->error = kFileSystemErrorFailure;
        return false;
    }
    entry->handle = file;
    entry->handler = this;
    entry->accessorHandler = this;
    return true;
}

bool MemoryFileSystem::Close(FileSystemEntry* entry)
{
    MemoryFile* file = OpenFileOf(entry);
    if (!file)
        return true;
    delete file;
    entry->handle = nullptr;
    entry->error = 0;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (Node* node = FindNode(KeyOf(entry->path)))
        if (!node->data || node->data->GetRefCount() == 1)
            node->state = kNodeClosed;
    return true;
}

bool MemoryFileSystem::ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->ReadAt(position, size, buffer, bytesRead);
}
bool MemoryFileSystem::Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Read(size, buffer, bytesRead);
}
bool MemoryFileSystem::WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->WriteAt(position, size, data, bytesWritten);
}
bool MemoryFileSystem::Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Write(size, data, bytesWritten);
}
bool MemoryFileSystem::Seek(FileSystemEntry* entry, int64_t offset, int32_t origin)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Seek(offset, origin);
}
int64_t MemoryFileSystem::GetPosition(FileSystemEntry* entry)
{
    MemoryFile* file = OpenFileOf(entry);
    return file ? file->GetPosition() : 0;
}
bool MemoryFileSystem::SetLength(FileSystemEntry* entry, uint64_t size)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->SetLength(size);
}
uint64_t MemoryFileSystem::Size(FileSystemEntry* entry)
{
    if (MemoryFile* file = OpenFileOf(entry))
        return file->Size();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    return node && node->data ? node->data->GetSize() : 0;
}

bool MemoryFileSystem::Handles(const char* path) { return path && !m_Prefix.empty() && strstr(path, m_Prefix.c_str()) != nullptr; }

std::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    std::string result = m_Prefix;
    if (path[0] != '/')
        result += '/';
    return result + path;
}

bool MemoryFileSystem::IsAbsolutePath(const char* path) { return path && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }

void MemoryFileSystem::BindEntry(FileSystemEntry* entry)
{
    entry->handler = this;
    entry->accessorHandler = this;
}

bool MemoryFileSystem::GetParentPath(const char* path, std::string& out)
{
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    out = slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : p.substr(0, slash));
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return FindNode(KeyOf(out.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathNameComponent(const char* path) { return FileSystemEntry::GetLastPathNameComponent(path); }

bool MemoryFileSystem::IsDirectory(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    return node && !node->data;
}

bool MemoryFileSystem::TestFlagBit2(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    return node && (node->flags & kFileFlagBit2);
}

FileTimeTicks MemoryFileSystem::GetLastModified(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    return node ? node->time : 0;
}

bool MemoryFileSystem::IsLocked(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    return node && node->data && node->state == kNodeOpenWrite;
}

bool MemoryFileSystem::SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry->path));
    if (!node)
        return false;
    node->flags = (flags & mask) | (node->flags & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (FindNode(KeyOf(entry->path)))
        return false;
    FindOrCreateNode(entry->path, false);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (FindNode(KeyOf(entry->path)))
    {
        entry->error = kFileSystemErrorAlreadyExists;
        return false;
    }
    FindOrCreateNode(entry->path, true);
    entry->error = 0;
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry* entry, bool recursive)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string key = KeyOf(entry->path);
    if (key.empty())
        return false;
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data)
    {
        RemoveNode(it);
        return true;
    }
    std::vector<NodeMap::iterator> inside;
    for (auto next = std::next(it); next != m_Nodes.end() && next->first.compare(0, key.size(), key) == 0; ++next)
    {
        if (next->first.size() > key.size() && next->first[key.size()] == '/')
        {
            if (!recursive)
                return false;
            inside.push_back(next);
        }
    }
    for (auto& child : inside)
        RemoveNode(child);
    RemoveNode(it);
    return true;
}

bool MemoryFileSystem::Copy(FileSystemEntry* from, FileSystemEntry* to)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* source = FindNode(KeyOf(from->path));
    if (!source || !source->data || source->state == kNodeOpenWrite)
        return false;
    Node* target = FindOrCreateNode(to->path, true);
    if (target == source)
        return true;
    if (target->data)
        target->data->Release();
    target->data = source->data;
    target->data->AddRef();
    target->shared = true;
    source->shared = true;
    return true;
}

bool MemoryFileSystem::Move(FileSystemEntry* from, FileSystemEntry* to)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string sourceKey = KeyOf(from->path);
    std::string targetKey = KeyOf(to->path);
    if (sourceKey.empty())
        return false;
    Node* target = FindNode(targetKey);
    if (target && !target->data)
        return false;
    Node* source = FindNode(sourceKey);
    if (!source || target == source || (target && target->state == kNodeOpenWrite))
        return false;
    // Moving a folder into itself would lose it.
    if (targetKey.size() > sourceKey.size() && targetKey.compare(0, sourceKey.size(), sourceKey) == 0 && targetKey[sourceKey.size()] == '/')
        return false;

    std::vector<std::string> keys{sourceKey};
    if (!source->data)
        for (auto it = m_Nodes.upper_bound(sourceKey); it != m_Nodes.end() && it->first.compare(0, sourceKey.size(), sourceKey) == 0; ++it)
            if (it->first.size() > sourceKey.size() && it->first[sourceKey.size()] == '/')
                keys.push_back(it->first);
    for (const std::string& key : keys)
    {
        Node* node = FindNode(key);
        if (node->data && node->state == kNodeOpenWrite)
            return false;
    }
    std::string targetRelative = RelativeText(to->path, m_Prefix);
    for (const std::string& key : keys)
    {
        auto it = m_Nodes.find(key);
        Node* old = it->second;
        std::string suffix = (old->name.empty() ? key : old->name).substr(sourceKey.size());
        std::string newKey = targetKey + key.substr(sourceKey.size());
        std::string newName = targetRelative + suffix;
        Node* node = FindNode(newKey);
        if (node)
        {
            if (node->data)
                node->data->Release();
            node->data = nullptr;
            node->shared = false;
        }
        else
        {
            node = new Node();
            m_Nodes[newKey] = node;
        }
        node->name = newName != newKey ? newName : std::string();
        node->data = old->data;
        node->time = old->time;
        node->flags = old->flags;
        node->shared = old->shared;
        delete old;
        m_Nodes.erase(it);
    }
    return true;
}

static bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t&, uint32_t filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string key = KeyOf(entry->path);
    auto start = m_Nodes.find(key);
    if (start == m_Nodes.end())
        return false;
    std::string childPrefix = key.empty() ? std::string() : key + "/";
    bool withPrefix = !m_Prefix.empty() && strncmp(entry->path, m_Prefix.c_str(), m_Prefix.size()) == 0;
    for (auto it = std::next(start); it != m_Nodes.end(); ++it)
    {
        if (!StartsWithIgnoreCase(it->first, childPrefix))
            continue;
        if (!recursive && it->first.find('/', childPrefix.size()) != std::string::npos)
            continue;
        Node* node = it->second;
        bool isDirectory = node->data == nullptr;
        const std::string& name = node->name.empty() ? it->first : node->name;
        std::string path = withPrefix ? m_Prefix + "/" + name : name;
        if (filter != 0)
        {
            if (!isDirectory && (filter & kEnumerateSkipFiles))
                continue;
            if (isDirectory && (filter & kEnumerateSkipDirectories))
                continue;
            if (EnumerationSkipsName(FileSystemEntry::GetLastPathNameComponent(path.c_str()), isDirectory, filter))
                continue;
        }
        FileEntryInfo& record = records.emplace_back();
        size_t length = std::min(path.size(), kFileSystemMaxPathLength);
        memcpy(record.path, path.data(), length);
        record.path[length] = '\0';
        record.isDirectory = isDirectory;
        record.isSymbolicLink = false;
        record.isHidden = false;
        record.lastModified = node->time;
    }
    return true;
}

bool MemoryFileSystem::Exists(FileSystemEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return FindNode(KeyOf(entry->path)) != nullptr;
}
