#pragma once
// Shared pieces of the asset pipeline tests: a temporary folder tree set up as
// the application's folders, a frame pump with a deadline, log capture, and a
// local HTTP server on 127.0.0.1 (ephemeral port) that serves files and can
// fail, truncate, drip and stall.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Core/GameLog.h"

namespace assettest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A fresh application: temporary persistent-data and streaming-assets
// folders, every pipeline singleton reset, log lines captured.
class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    std::filesystem::path root;
    std::string persistent;
    std::string streaming;
    // Lines may come from the HTTP client's thread (the helper's answers).
    std::vector<std::pair<game::LogLevel, std::string>> lines;
    mutable std::mutex linesMutex;
    int Errors() const;
    bool Logged(const std::string& part) const;
};

// Ticks the coroutine host until the condition holds (true) or a 15 s
// deadline passes (false).
bool PumpUntil(const std::function<bool()>& condition, int maxSeconds = 15);
void PumpFrames(int frames);

// Redirect: answers 302 to the body as location.
enum class Mode { Normal, Status, Truncate, Drip, Stall, Chunked, Redirect };

struct Served {
    std::string body;
    Mode mode = Mode::Normal;
    int status = 200;
    int failuresLeft = 0; // answer 500 this many times first
};

class FileServer {
public:
    FileServer();
    ~FileServer();
    std::string BaseUrl() const; // "http://127.0.0.1:<port>/"
    void Put(const std::string& path, Served served);
    void Put(const std::string& path, const std::string& body) { Put(path, Served{body}); }
    std::vector<std::string> Requests() const;
    int Count(const std::string& path) const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace assettest
