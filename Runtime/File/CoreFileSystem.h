#pragma once
// How the core's file layer (File, the file utilities, the open file cache and
// the asynchronous reader) reaches the file system. The virtual file system
// lives in a library above engine_core, so it installs itself here when it is
// loaded (SetCoreFileSystem); until then, and for processes without it, a
// local file system over POSIX serves every path.
//
// Error codes follow the virtual file system's: 0 none, 1 not found,
// 7 already exists, 9 access denied, 10 different file system, 14 failure,
// 15 not supported.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

enum CoreFileError : int32_t
{
    kCoreFileErrorNone = 0,
    kCoreFileErrorNotFound = 1,
    kCoreFileErrorAlreadyExists = 7,
    kCoreFileErrorAccessDenied = 9,
    kCoreFileErrorDifferentFileSystem = 10,
    kCoreFileErrorFailure = 14,
    kCoreFileErrorNotSupported = 15,
};

// Open modes: 0 read, 1 write (create, truncate), 2 read-write, 3 append.
// Seek origins: 1 begin, 2 current, 3 end. Lock modes: 1 shared, 2 exclusive,
// 8 release.
class CoreFileSystem
{
public:
    typedef void* Handle;

    virtual ~CoreFileSystem() = default;

    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual core::string GetCurrentDirectory() = 0;
    virtual core::string GetApplicationContentsPath() = 0;

    virtual bool Exists(const char* path) = 0;
    virtual bool IsDirectory(const char* path) = 0;
    virtual uint64_t GetSize(const char* path) = 0;
    virtual bool CreateAsDirectory(const char* path, int32_t* error) = 0;
    virtual bool CreateAsFile(const char* path) = 0;
    virtual bool Delete(const char* path, bool recursive) = 0;
    // Replaces the destination; moves across file systems by copy and delete.
    virtual bool Move(const char* from, const char* to) = 0;
    // Full paths of the entries of a directory.
    virtual bool Enumerate(const char* path, uint32_t filter, bool recursive, dynamic_array<core::string>& out) = 0;
    virtual bool SetFlags(const char* path, uint32_t mask, uint32_t flags) = 0;
    virtual core::string GetErrorText(int32_t error) = 0;

    // Open files: null when the open failed (error set).
    virtual Handle Open(const char* path, int32_t mode, int32_t* error) = 0;
    virtual bool Close(Handle handle) = 0;
    virtual bool Read(Handle handle, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(Handle handle, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // The new position, or -1 when refused.
    virtual int64_t Seek(Handle handle, int64_t offset, int32_t origin, uint64_t currentPosition) = 0;
    virtual uint64_t GetSize(Handle handle) = 0;
    // Never waits; false when another holder has the file locked.
    virtual bool Lock(Handle handle, int32_t mode) = 0;
};

CoreFileSystem& GetCoreFileSystem();
// Installs the file system the core uses; null restores the local one.
void SetCoreFileSystem(CoreFileSystem* fileSystem);
// The local POSIX file system (always available).
CoreFileSystem& GetLocalCoreFileSystem();
