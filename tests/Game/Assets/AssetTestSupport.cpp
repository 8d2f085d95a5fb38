#include "AssetTestSupport.h"

#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleBackend.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/HttpEngine.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/UpdateManager.h"

namespace assettest {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {
void ResetPipeline()
{
    game::UpdateManager::Destroy();
    game::ResourceManager::Destroy();
    game::BundleManager::Destroy();
    game::DownloadQueue::Destroy();
    game::CoroutineHost::Instance().Clear();
    game::AssetPaths::Reset();
    game::SdkSettings::Instance()->ResetToDefaults();
    game::ResourceManager::noDownload = false;
    game::ResourceManager::noLaunchFlow = false;
    game::DownloadTask::timeoutSeconds = 5000;
    game::UpdateManager::loadLoginScene = nullptr;
    game::UpdateManager::connectToServer = nullptr;
    game::BundleBackend::Install(nullptr);
    game::HttpDefaults::Update([](game::HttpDefaults& d) { d.stallSeconds = 30; });
}
} // namespace

AppFixture::AppFixture()
{
    static int counter = 0;
    root = std::filesystem::temp_directory_path() /
           ("quelt_assets_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(root);
    persistent = (root / "persistent").string();
    streaming = (root / "streaming").string();
    std::filesystem::create_directories(persistent);
    std::filesystem::create_directories(streaming);
    auto& app = game::AppEnvironment::Current();
    app = game::AppEnvironment{};
    app.platform = 2;
    app.persistentDataPath = persistent;
    app.streamingAssetsPath = streaming;
    app.identifier = "com.example.game";
    app.version = "1.0";
    ResetPipeline();
    game::GameLog::SetSink([this](game::LogLevel level, const std::string& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.emplace_back(level, line);
    });
}

AppFixture::~AppFixture()
{
    ResetPipeline();
    game::GameLog::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

int AppFixture::Errors() const
{
    std::lock_guard<std::mutex> lock(linesMutex);
    int n = 0;
    for (const auto& [level, line] : lines)
        n += level == game::LogLevel::Error;
    return n;
}

bool AppFixture::Logged(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(linesMutex);
    for (const auto& [level, line] : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

bool PumpUntil(const std::function<bool()>& condition, int maxSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        game::CoroutineHost::Instance().Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        game::CoroutineHost::Instance().Tick();
}

struct FileServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Served> files;
    std::vector<std::string> requests;

    // Sleeps up to ms, ending early when the server stops.
    void Hold(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
};

FileServer::FileServer() : impl_(std::make_unique<Impl>())
{
    Impl* impl = impl_.get();
    impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
        Served served;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->requests.push_back(req.path);
            auto found = impl->files.find(req.path);
            if (found == impl->files.end())
            {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            if (found->second.failuresLeft > 0)
            {
                found->second.failuresLeft -= 1;
                res.status = 500;
                res.set_content("server error page", "text/html");
                return;
            }
            served = found->second;
        }
        auto body = std::make_shared<std::string>(served.body);
        switch (served.mode)
        {
        case Mode::Normal:
            res.set_content(*body, "application/octet-stream");
            break;
        case Mode::Redirect:
            res.set_redirect(*body);
            break;
        case Mode::Status:
            res.status = served.status;
            res.set_content(*body, "text/html");
            break;
        case Mode::Chunked:
            res.set_chunked_content_provider("application/octet-stream",
                                             [body](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= body->size())
                                                 {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const size_t n = std::min<size_t>(997, body->size() - offset);
                                                 sink.write(body->data() + offset, n);
                                                 return true;
                                             });
            break;
        case Mode::Truncate: case Mode::Drip: case Mode::Stall: {
            const Mode mode = served.mode;
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [body, mode, impl](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t half = body->size() / 2;
                                         if (mode == Mode::Drip)
                                         {
                                             const size_t n = std::min<size_t>(body->size() / 4 + 1, body->size() - offset);
                                             impl->Hold(20);
                                             sink.write(body->data() + offset, n);
                                             return true;
                                         }
                                         if (offset < half)
                                         {
                                             sink.write(body->data() + offset, half - offset);
                                             return true;
                                         }
                                         if (mode == Mode::Stall)
                                             impl->Hold(8000);
                                         return false; // cut the connection
                                     });
            break;
        }
        }
    });
    // One request per connection, so that stopping never waits for idle keep-alive connections.
    impl->server.set_keep_alive_max_count(1);
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FileServer::~FileServer()
{
    Stop();
}

void FileServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

std::string FileServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

void FileServer::Put(const std::string& path, Served served)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->files[path] = std::move(served);
}

std::vector<std::string> FileServer::Requests() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

int FileServer::Count(const std::string& path) const
{
    int n = 0;
    for (const std::string& p : Requests())
        n += p == path;
    return n;
}

} // namespace assettest
