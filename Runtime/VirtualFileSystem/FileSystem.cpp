#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

static const char* kVfsSource = "Runtime/VirtualFileSystem/VirtualFileSystem";

FileSystemError FileSystemErrorFromErrno(int errorNumber)
{
    switch (errorNumber)
    {
        case 0: return kFileSystemErrorNone;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case EXDEV: return kFileSystemErrorDifferentFileSystem;
        default: return kFileSystemErrorFailure;
    }
}

static bool AsciiEqualsIgnoreCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        char ca = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

static bool AsciiEndsWithIgnoreCase(const char* text, const char* suffix)
{
    size_t n = strlen(text), m = strlen(suffix);
    return n >= m && AsciiEqualsIgnoreCase(text + n - m, suffix);
}

bool EnumerationSkipsName(const char* name, bool isDirectory, uint32_t filter)
{
    if (filter & kEnumerateSkipDotCvsAndBackup)
    {
        size_t n = strlen(name);
        if (name[0] == '.' || AsciiEqualsIgnoreCase(name, "cvs") || (n > 0 && name[n - 1] == '~'))
            return true;
    }
    if ((filter & kEnumerateSkipTmpFiles) && !isDirectory && AsciiEndsWithIgnoreCase(name, ".tmp"))
        return true;
    return false;
}

// ---------------------------------------------------------------------------
// FileSystemEntry

FileSystemEntry::FileSystemEntry()
    : handler(nullptr), accessorHandler(nullptr), handle(nullptr), error(0), pathTooLong(false)
{
    path[0] = '\0';
}

FileSystemEntry::FileSystemEntry(const char* pathText)
    : FileSystemEntry()
{
    Set(pathText);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
    : handler(other.handler), accessorHandler(other.accessorHandler), handle(nullptr), error(0), pathTooLong(other.pathTooLong)
{
    memcpy(path, other.path, sizeof(path));
    if (handler)
        handler->BindEntry(this);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this == &other)
        return *this;
    if (handler)
        handler->UnbindEntry(this);
    memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    pathTooLong = other.pathTooLong;
    handle = nullptr;
    error = 0;
    if (handler)
        handler->BindEntry(this);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (handler)
        handler->UnbindEntry(this);
}

void FileSystemEntry::Reset()
{
    if (handler)
        handler->UnbindEntry(this);
    path[0] = '\0';
    handler = nullptr;
    accessorHandler = nullptr;
    handle = nullptr;
    error = 0;
    pathTooLong = false;
}

bool FileSystemEntry::CopyPath(const char* pathText)
{
    if (pathText == nullptr)
        pathText = "";
    size_t length = strlen(pathText);
    if (length > kFileSystemMaxPathLength)
    {
        // Cutting the path would silently name another file: keep the prefix for
        // messages but leave the entry unbound.
        memcpy(path, pathText, kFileSystemMaxPathLength);
        path[kFileSystemMaxPathLength] = '\0';
        pathTooLong = true;
        return false;
    }
    memcpy(path, pathText, length + 1);
    for (char* c = path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    pathTooLong = false;
    return true;
}

void FileSystemEntry::Set(const char* pathText)
{
    Reset();
    if (!CopyPath(pathText))
    {
        error = kFileSystemErrorFailure;
        return;
    }
    FileSystemHandler* found = GetFileSystem().FindHandler(pathText);
    if (found)
        found->BindEntry(this);
}

bool FileSystemEntry::Exists() { return handler && handler->Exists(this); }
bool FileSystemEntry::IsDirectory() { return handler && handler->IsDirectory(this); }
bool FileSystemEntry::IsExistingDirectory() { return IsDirectory() && Exists(); }
bool FileSystemEntry::CreateAsFile() { return handler && handler->CreateAsFile(this); }
bool FileSystemEntry::CreateAsDirectory() { return handler && handler->CreateAsDirectory(this); }
bool FileSystemEntry::Delete(bool recursive) { return handler && handler->Delete(this, recursive); }
bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags) { return handler && handler->SetFlags(this, mask, flags); }
bool FileSystemEntry::IsLocked() { return handler && handler->IsLocked(this); }
bool FileSystemEntry::GetUnderlyingFileRange(std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    return handler && handler->GetUnderlyingFileRange(this, outPath, outOffset, outSize);
}
uint64_t FileSystemEntry::Size() { return accessorHandler ? accessorHandler->Size(this) : 0; }

bool FileSystemEntry::Lock(int32_t mode, FileAccessor* accessor)
{
    if (!handler)
        return false;
    if (!handler->Lock(this, mode))
        return false;
    if (accessor)
    {
        accessor->m_Entry = *this;
        accessor->m_Entry.handle = handle;
    }
    return true;
}

const char* FileSystemEntry::GetLastPathNameComponent(const char* pathText)
{
    const char* slash = strrchr(pathText, '/');
    if (slash)
        return slash + 1;
    const char* backslash = strrchr(pathText, '\\');
    if (backslash)
        return backslash + 1;
    return pathText;
}

// ---------------------------------------------------------------------------
// FileSystemHandler defaults

bool FileSystemHandler::GetParentPath(const char*, std::string&) { return false; }
const char* FileSystemHandler::GetLastPathNameComponent(const char*) { return nullptr; }
bool FileSystemHandler::TestFlagBit2(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::IsSymbolicLink(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::IsReadOnly(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
FileTimeTicks FileSystemHandler::GetLastModified(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return 0; }
bool FileSystemHandler::IsLocked(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::ReservedQueryA(FileSystemEntry*, uint64_t) { return false; }
bool FileSystemHandler::SetFlags(FileSystemEntry*, uint32_t, uint32_t) { return false; }
bool FileSystemHandler::CreateAsFile(FileSystemEntry*) { return false; }
bool FileSystemHandler::DeleteRecursive(FileSystemEntry* e) { Delete(e, true); return true; }
bool FileSystemHandler::Canonicalize(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::Lock(FileSystemEntry* e, int32_t) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::SetReadOnly(FileSystemEntry* e, bool) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::Copy(FileSystemEntry* from, FileSystemEntry*) { from->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::Move(FileSystemEntry* from, FileSystemEntry*) { from->error = kFileSystemErrorNotSupported; return false; }
FileSystemReservedValue FileSystemHandler::ReservedQueryB(FileSystemEntry*) { return FileSystemReservedValue{}; }
bool FileSystemHandler::Touch(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::SetLastModified(FileSystemEntry* e, FileTimeTicks) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::ReservedOperation(FileSystemEntry* e) { e->error = kFileSystemErrorNotSupported; return false; }
bool FileSystemHandler::ResolvesRelativePaths(const char*) { return false; }
std::string FileSystemHandler::ReservedTextA() { return std::string(); }
std::string FileSystemHandler::ReservedTextB() { return std::string(); }

// ---------------------------------------------------------------------------
// FileAccessor

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.accessorHandler)
        m_Entry.accessorHandler->Close(&m_Entry);
}

bool FileAccessor::Open(const FileSystemEntry& entry, int32_t mode, uint32_t options)
{
    m_Entry = entry;
    m_Entry.handle = nullptr;
    m_IsOpen = true;
    if (!m_Entry.accessorHandler)
        return false;
    return m_Entry.accessorHandler->Open(&m_Entry, mode, options);
}

bool FileAccessor::OpenPath(const char* path, int32_t mode, uint32_t options)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, options);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Read(&m_Entry, size, buffer, bytesRead);
}
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->ReadAt(&m_Entry, position, size, buffer, bytesRead);
}
bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Write(&m_Entry, size, data, bytesWritten);
}
bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->WriteAt(&m_Entry, position, size, data, bytesWritten);
}
bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Seek(&m_Entry, offset, origin);
}
int64_t FileAccessor::GetPosition() { return m_Entry.accessorHandler ? m_Entry.accessorHandler->GetPosition(&m_Entry) : 0; }
bool FileAccessor::SetLength(uint64_t size) { return m_Entry.accessorHandler && m_Entry.accessorHandler->SetLength(&m_Entry, size); }
uint64_t FileAccessor::Size() { return m_Entry.accessorHandler ? m_Entry.accessorHandler->Size(&m_Entry) : 0; }

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    if (!m_Entry.accessorHandler)
        return false;
    return m_Entry.accessorHandler->Close(&m_Entry);
}

// ---------------------------------------------------------------------------
// HandlerChain

void HandlerChain::AddHandler(FileSystemHandler* handler) { m_Members.push_back(handler); }

#define CHAIN_ANY(call)                                                     \
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)        \
        if ((*it)->call)                                                    \
            return true;                                                    \
    return false

FileSystemHandler* HandlerChain::FirstExisting(FileSystemEntry* entry)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
        if ((*it)->Exists(entry))
            return *it;
    return nullptr;
}

bool HandlerChain::Open(FileSystemEntry* entry, int32_t mode, uint32_t options) { CHAIN_ANY(Open(entry, mode, options)); }
uint64_t HandlerChain::Size(FileSystemEntry* entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h ? h->Size(entry) : 0;
}
bool HandlerChain::Handles(const char* path) { CHAIN_ANY(Handles(path)); }
std::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        std::string answer = (*it)->ToAbsolutePath(path);
        if (answer != path)
            return answer;
    }
    return std::string(path);
}
bool HandlerChain::IsAbsolutePath(const char* path) { CHAIN_ANY(IsAbsolutePath(path)); }
void HandlerChain::BindEntry(FileSystemEntry* entry)
{
    entry->handler = this;
    entry->accessorHandler = this;
}
bool HandlerChain::GetParentPath(const char* path, std::string& out) { CHAIN_ANY(GetParentPath(path, out)); }
const char* HandlerChain::GetLastPathNameComponent(const char* path)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
        if (const char* answer = (*it)->GetLastPathNameComponent(path))
            return answer;
    return nullptr;
}
bool HandlerChain::IsDirectory(FileSystemEntry* entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->IsDirectory(entry);
}
bool HandlerChain::TestFlagBit2(FileSystemEntry* entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->TestFlagBit2(entry);
}
bool HandlerChain::IsSymbolicLink(FileSystemEntry* entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->IsSymbolicLink(entry);
}
FileTimeTicks HandlerChain::GetLastModified(FileSystemEntry* entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h ? h->GetLastModified(entry) : 0;
}
bool HandlerChain::IsLocked(FileSystemEntry* entry) { CHAIN_ANY(IsLocked(entry)); }
bool HandlerChain::ReservedQueryA(FileSystemEntry* entry, uint64_t value) { CHAIN_ANY(ReservedQueryA(entry, value)); }
bool HandlerChain::SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags) { CHAIN_ANY(SetFlags(entry, mask, flags)); }
bool HandlerChain::CreateAsFile(FileSystemEntry* entry) { CHAIN_ANY(CreateAsFile(entry)); }
bool HandlerChain::CreateAsDirectory(FileSystemEntry* entry) { CHAIN_ANY(CreateAsDirectory(entry)); }
bool HandlerChain::Delete(FileSystemEntry* entry, bool recursive) { CHAIN_ANY(Delete(entry, recursive)); }
bool HandlerChain::DeleteRecursive(FileSystemEntry* entry) { return Delete(entry, true); }
bool HandlerChain::Canonicalize(FileSystemEntry* entry) { CHAIN_ANY(Canonicalize(entry)); }
bool HandlerChain::Lock(FileSystemEntry* entry, int32_t mode) { CHAIN_ANY(Lock(entry, mode)); }
bool HandlerChain::Copy(FileSystemEntry* from, FileSystemEntry* to) { CHAIN_ANY(Copy(from, to)); }
bool HandlerChain::Move(FileSystemEntry* from, FileSystemEntry* to) { CHAIN_ANY(Move(from, to)); }
FileSystemReservedValue HandlerChain::ReservedQueryB(FileSystemEntry* entry)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        FileSystemReservedValue v = (*it)->ReservedQueryB(entry);
        for (uint8_t b : v.bytes)
            if (b != 0)
                return v;
    }
    return FileSystemReservedValue{};
}
bool HandlerChain::CheckAccess(FileSystemEntry* entry, uint32_t accessFlags) { CHAIN_ANY(CheckAccess(entry, accessFlags)); }
bool HandlerChain::GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    CHAIN_ANY(GetUnderlyingFileRange(entry, outPath, outOffset, outSize));
}
bool HandlerChain::Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter)
{
    bool any = false;
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
        any = (*it)->Enumerate(entry, records, recursive, total, filter) || any;
    return any;
}
bool HandlerChain::Exists(FileSystemEntry* entry) { CHAIN_ANY(Exists(entry)); }

#undef CHAIN_ANY

// ---------------------------------------------------------------------------
// VirtualFileSystem

namespace
{
std::atomic<VirtualFileSystem*> g_FileSystem{nullptr};
std::mutex g_FileSystemCreateMutex;
char g_CurrentDirectory[kFileSystemPathSize] = "";
}

VirtualFileSystem& GetFileSystem()
{
    VirtualFileSystem* fs = g_FileSystem.load(std::memory_order_acquire);
    if (!fs)
    {
        CreateFileSystem();
        fs = g_FileSystem.load(std::memory_order_acquire);
    }
    return *fs;
}

bool FileSystemExists() { return g_FileSystem.load(std::memory_order_acquire) != nullptr; }

void CreateFileSystem()
{
    std::lock_guard<std::mutex> lock(g_FileSystemCreateMutex);
    if (g_FileSystem.load(std::memory_order_acquire))
        return;
    g_FileSystem.store(new VirtualFileSystem(), std::memory_order_release);
}

void DestroyFileSystem()
{
    std::lock_guard<std::mutex> lock(g_FileSystemCreateMutex);
    delete g_FileSystem.exchange(nullptr);
}

// The registry exists from the engine's static start-up (this library's load)
// to shutdown, where its stop step runs late so that the other stop steps can
// still reach files.
static struct FileSystemStaticStart
{
    FileSystemStaticStart() { CreateFileSystem(); }
} s_FileSystemStaticStart;
static RuntimeInitializeAndCleanupHandle s_FileSystemLifetime([](void*) { CreateFileSystem(); }, [](void*) { DestroyFileSystem(); }, -50);

VirtualFileSystem::VirtualFileSystem()
    : m_Root(nullptr), m_LocalHandler(nullptr), m_ArchiveHandler(nullptr), m_Chain(nullptr), m_MemoryHandler(nullptr), m_MemoryMountCount(0)
{
    m_LocalHandler = new LocalFileSystemiPhone();
    m_Root = m_LocalHandler;
    m_MemoryHandler = new MemoryFileSystem("mem:/");
}

VirtualFileSystem::~VirtualFileSystem()
{
    delete m_MemoryHandler;
    delete m_ArchiveHandler;
    delete m_Chain;
    delete m_LocalHandler;
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    std::shared_lock<std::shared_mutex> lock(m_MountLock);
    for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
        if ((*it)->Handles(path))
            return *it;
    return m_Root;
}

bool VirtualFileSystem::Mount(FileSystemHandler* handler)
{
    if (!handler)
        return false;
    std::unique_lock<std::shared_mutex> lock(m_MountLock);
    if (std::find(m_Mounted.begin(), m_Mounted.end(), handler) != m_Mounted.end())
        return false;
    m_Mounted.push_back(handler);
    return true;
}

bool VirtualFileSystem::Unmount(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_MountLock);
    auto it = std::find(m_Mounted.begin(), m_Mounted.end(), handler);
    if (it == m_Mounted.end())
        return false;
    m_Mounted.erase(it);
    return true;
}

MemoryFileSystem* VirtualFileSystem::AcquireMemoryFileSystem()
{
    std::lock_guard<std::mutex> lock(m_MemoryMountMutex);
    if (m_MemoryMountCount++ == 0)
        Mount(m_MemoryHandler);
    return m_MemoryHandler;
}

void VirtualFileSystem::ReleaseMemoryFileSystem()
{
    std::lock_guard<std::mutex> lock(m_MemoryMountMutex);
    if (m_MemoryMountCount <= 0)
        return; // an unpaired release must not drive the count negative
    if (--m_MemoryMountCount == 0)
        Unmount(m_MemoryHandler);
}

bool VirtualFileSystem::InstallPlayerDataArchive(const char* mountPoint, const char* archivePath)
{
    FileSystemEntry entry(archivePath);
    if (!entry.handler || !entry.Exists())
        return false;
    vfs_log::Console("Loading player data from %s\n", archivePath);
    {
        std::unique_lock<std::shared_mutex> lock(m_MountLock);
        if (!m_ArchiveHandler)
        {
            m_ArchiveHandler = new ArchiveFileSystem(mountPoint);
            m_Chain = new HandlerChain();
            m_Chain->AddHandler(m_LocalHandler);
            m_Chain->AddHandler(m_ArchiveHandler);
            m_Root = m_Chain;
        }
    }
    if (!m_ArchiveHandler->MountArchive(archivePath, nullptr))
    {
        vfs_log::Console("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

std::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_MountLock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
        {
            if ((*it)->IsAbsolutePath(path))
                return std::string(path);
            if ((*it)->ResolvesRelativePaths(path))
                return (*it)->ToAbsolutePath(path);
        }
    }
    return m_LocalHandler->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_MountLock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
            if ((*it)->IsAbsolutePath(path))
                return true;
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

std::string VirtualFileSystem::SetCurrentDirectory(const char* path)
{
    std::string previous(g_CurrentDirectory);
    size_t length = std::min(strlen(path), kFileSystemMaxPathLength);
    memcpy(g_CurrentDirectory, path, length);
    g_CurrentDirectory[length] = '\0';
    return previous;
}

std::string VirtualFileSystem::GetCurrentDirectory() { return std::string(g_CurrentDirectory); }

bool VirtualFileSystem::DeletePath(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.handler && entry.handler->Delete(&entry, recursive);
}

bool VirtualFileSystem::Enumerate(const char* path, FileEntryInfoList& records, bool recursive, uint32_t filter)
{
    FileSystemHandler* handler = FindHandler(path);
    if (!handler)
        return false;
    FileSystemEntry entry;
    if (!entry.CopyPath(path))
        return false;
    handler->BindEntry(&entry);
    if (!entry.handler)
        return false;
    uint64_t total = 0;
    return entry.handler->Enumerate(&entry, records, recursive, total, filter);
}

std::string VirtualFileSystem::GetApplicationPath() { return m_LocalHandler->GetApplicationPath(); }
std::string VirtualFileSystem::GetApplicationFolder() { return m_LocalHandler->GetApplicationFolder(); }
std::string VirtualFileSystem::GetLastErrorText() { return m_LocalHandler->GetLastErrorText(); }
bool VirtualFileSystem::GetAvailableDiskSpace(const char* path, uint64_t& outBytes) { return m_LocalHandler->GetAvailableDiskSpace(path, outBytes); }

// ---------------------------------------------------------------------------
// Copy and move

static bool SameHandlers(const FileSystemEntry& a, const FileSystemEntry& b)
{
    return a.handler == b.handler && a.accessorHandler == b.accessorHandler;
}

static std::string JoinPath(const char* folder, const char* name)
{
    std::string result(folder);
    if (!result.empty() && result.back() != '/')
        result += '/';
    result += name;
    return result;
}

// True when `inner` is `outer` itself or lies inside it.
static bool PathIsSameOrInside(const char* outer, const char* inner)
{
    size_t n = strlen(outer);
    while (n > 1 && outer[n - 1] == '/')
        --n;
    if (strncmp(outer, inner, n) != 0)
        return false;
    return inner[n] == '\0' || inner[n] == '/';
}

bool CopyFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (!from.handler || !to.handler)
        return false;
    // Copying onto itself or into itself would delete or endlessly grow the source.
    if (from.handler == to.handler && PathIsSameOrInside(from.path, to.path))
    {
        to.error = kFileSystemErrorFailure;
        return false;
    }
    if (flags & kCopyDeleteDestinationFirst)
        to.handler->Delete(&to, true);

    if (from.handler->IsDirectory(&from))
    {
        FileEntryInfoList records;
        uint64_t total = 0;
        from.handler->Enumerate(&from, records, false, total, 0);
        to.handler->CreateAsDirectory(&to);
        for (FileEntryInfo& record : records)
        {
            FileSystemEntry source(record.path);
            std::string target = JoinPath(to.path, FileSystemEntry::GetLastPathNameComponent(record.path));
            FileSystemEntry destination(target.c_str());
            if (!CopyFileOrDirectory(source, destination, flags))
                return false;
        }
        return true;
    }

    if ((flags & kCopySkipExistingFiles) && to.handler->Exists(&to))
        return true;
    if (SameHandlers(from, to))
        return from.handler->Copy(&from, &to);

    FileAccessor reader, writer;
    if (!reader.Open(from, kFileOpenRead, 0))
    {
        from.error = reader.GetEntry().error;
        return false;
    }
    if (!writer.Open(to, kFileOpenWrite, 0))
    {
        to.error = writer.GetEntry().error;
        return false;
    }
    uint64_t size = reader.Size();
    if (size == 0)
        return writer.Close();
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(size, 65536)));
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t got = 0, written = 0;
        if (!reader.Read(buffer.size(), buffer.data(), &got) || got == 0)
        {
            from.error = reader.GetEntry().error;
            return false;
        }
        if (!writer.Write(got, buffer.data(), &written) || written != got)
        {
            to.error = writer.GetEntry().error;
            return false;
        }
        total += written;
    }
    return writer.Close();
}

bool MoveByCopy(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (!CopyFileOrDirectory(from, to, flags))
    {
        // Never remove the source itself when the copy was refused as a self copy.
        if (!(from.handler == to.handler && to.handler && PathIsSameOrInside(from.path, to.path)))
        {
            if (!to.handler || !to.handler->Delete(&to, true))
            {
                if (to.handler && to.handler->Exists(&to))
                    VFS_LOG_ERROR(kVfsSource, "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.path, to.path);
            }
        }
        return false;
    }

    if (!from.handler->IsDirectory(&from))
    {
        if (from.handler->Delete(&from, false))
            return true;
        if (to.handler && to.handler->Delete(&to, false))
            return false;
        VFS_LOG_ERROR(kVfsSource, "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.path, to.path);
        return false;
    }

    std::string tmpPath = std::string(from.path) + ".tmp";
    FileSystemEntry tmp(tmpPath.c_str());
    bool deleteInPlace = false;
    if (SameHandlers(tmp, from))
    {
        if (!from.handler->Move(&from, &tmp))
        {
            if (from.error == kFileSystemErrorDifferentFileSystem || from.error == kFileSystemErrorNotSupported)
                deleteInPlace = true;
            else
            {
                if (!to.handler || !to.handler->Delete(&to, true))
                    VFS_LOG_ERROR(kVfsSource, "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.path, to.path);
                return false;
            }
        }
    }
    else
    {
        from.error = kFileSystemErrorDifferentFileSystem;
        deleteInPlace = true;
    }
    if (deleteInPlace)
        tmp = from;

    if (tmp.handler && tmp.handler->Delete(&tmp, true))
        return true;

    from.error = tmp.error;
    FileSystemEntry restoreTo(from.path);
    if (!CopyFileOrDirectory(to, restoreTo, kCopySkipExistingFiles))
        VFS_LOG_ERROR(kVfsSource, "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'", from.path, to.path, to.path);
    return false;
}

bool MoveFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (!from.handler || !to.handler)
        return false;
    // Moving a path onto itself or into itself would lose it.
    if (from.handler == to.handler && PathIsSameOrInside(from.path, to.path))
    {
        from.error = kFileSystemErrorFailure;
        return false;
    }
    if (SameHandlers(from, to))
    {
        if (from.handler->Move(&from, &to))
            return true;
        if (from.error != kFileSystemErrorDifferentFileSystem && from.error != kFileSystemErrorNotSupported)
            return false;
    }
    else
        from.error = kFileSystemErrorDifferentFileSystem;

    bool makeBackup = (flags & 3) == kMoveReplaceWithBackup && to.handler->Exists(&to);
    std::string backupPath = std::string(to.path) + ".bak";
    FileSystemEntry backup;
    if (makeBackup)
    {
        backup.Set(backupPath.c_str());
        if (!SameHandlers(backup, to))
        {
            to.error = kFileSystemErrorDifferentFileSystem;
            return false;
        }
        if (!to.handler->Move(&to, &backup))
            return false;
        backup.handler->SetFlags(&backup, 11, 3);
    }

    if (MoveByCopy(from, to, flags))
    {
        if (makeBackup && (!backup.handler || !backup.handler->Delete(&backup, true)))
            VFS_LOG_ERROR(kVfsSource, "Unable to delete backup after file move operation from '%s' to '%s'.", from.path, to.path);
        return true;
    }

    if (makeBackup)
    {
        if (SameHandlers(backup, to))
        {
            if (backup.handler->Move(&backup, &to))
                return false;
        }
        else
            backup.error = kFileSystemErrorDifferentFileSystem;
        VFS_LOG_ERROR(kVfsSource, "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'", from.path, to.path, backup.path);
    }
    return false;
}
