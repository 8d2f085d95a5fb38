#pragma once
// Error and console output of the file-system, archive and cache code.
// Errors carry the engine source path stem that names where they come from.

#include <cstdarg>
#include <functional>
#include <string>

namespace vfs_log
{
// Logs an error line (printf-style).
void Error(const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Prints a console line as is (printf-style).
void Console(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Observers for tests and tools: every error and console line is also handed here.
using Listener = std::function<void(bool isError, const std::string& message)>;
void SetListener(Listener listener);
}

#define VFS_LOG_ERROR(source, ...) ::vfs_log::Error(source, __LINE__, __VA_ARGS__)
