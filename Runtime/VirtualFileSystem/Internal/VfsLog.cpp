#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstdio>
#include <mutex>

namespace vfs_log
{
namespace
{
std::mutex g_ListenerMutex;
Listener g_Listener;

std::string VFormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void Deliver(bool isError, const std::string& text)
{
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(g_ListenerMutex);
        listener = g_Listener;
    }
    if (listener)
        listener(isError, text);
}
}

void Error(const char* sourceFile, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormatText(format, args);
    va_end(args);
    std::string file = std::string(sourceFile) + ".cpp";
    DebugStringToFile(text.c_str(), file.c_str(), line, kError);
    Deliver(true, text);
}

void Console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormatText(format, args);
    va_end(args);
    ConsolePrintf("%s", text.c_str());
    Deliver(false, text);
}

void SetListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(g_ListenerMutex);
    g_Listener = std::move(listener);
}
}
