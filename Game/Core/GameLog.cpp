#include "Game/Core/GameLog.h"

#include <chrono>
#include <mutex>

#include "Runtime/Logging/LogAssert.h"

namespace game {
namespace {

std::mutex& SinkLock()
{
    static std::mutex lock;
    return lock;
}

GameLog::Sink& CurrentSink()
{
    static GameLog::Sink sink;
    return sink;
}

GameTime::Source& CurrentTimeSource()
{
    static GameTime::Source source;
    return source;
}

constexpr const char* kInfoPrefix = "[game] ";
constexpr const char* kCheckFailed = "[game] check failed";
constexpr const char* kMarkPrefix = "[game] mark ";

} // namespace

void GameLog::Write(LogLevel level, const std::string& message)
{
    Sink sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock());
        sink = CurrentSink();
    }
    if (sink)
    {
        sink(level, message);
        return;
    }
    const uint32_t mode = level == LogLevel::Error     ? kScriptingError
                        : level == LogLevel::Warning ? kScriptingWarning
                                                     : kScriptingLog;
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, mode, 0);
}

void GameLog::Info(const std::string& message) { Write(LogLevel::Info, kInfoPrefix + message); }
void GameLog::Warning(const std::string& message) { Write(LogLevel::Warning, message); }
void GameLog::Error(const std::string& message) { Write(LogLevel::Error, message); }

void GameLog::Log(const std::string& message, bool alternate, SourceLocation where)
{
    Write(LogLevel::Info, (alternate ? "[game] " + message + "\n  at " : message + "  (") + CallerLocation(where) +
                              (alternate ? "" : ")"));
}

std::string GameLog::CallerLocation(SourceLocation where)
{
    std::string file = where.file_name() != nullptr ? where.file_name() : "";
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    if (file.empty())
        return std::string();
    return file + ":" + std::to_string(where.line());
}

void GameLog::Mark(const std::string& label, bool start)
{
    const float now = GameTime::Now();
    if (start)
    {
        GameLog::lastMark = now;
        Write(LogLevel::Info, kMarkPrefix + label);
        return;
    }
    const float elapsed = now - GameLog::lastMark;
    GameLog::lastMark = GameTime::Now();
    Write(LogLevel::Info, "[game] " + label + " took " + std::to_string(elapsed) + " s");
}

void GameLog::Check(bool condition)
{
    if (!condition)
        Write(LogLevel::Error, kCheckFailed);
}

void GameLog::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> guard(SinkLock());
    CurrentSink() = std::move(sink);
}

float GameTime::Now()
{
    if (const Source& source = CurrentTimeSource())
        return source();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void GameTime::SetSource(Source source) { CurrentTimeSource() = std::move(source); }

} // namespace game
