// Files from a local server (127.0.0.1) into the downloaded folder: through
// the pipeline (download queue, tasks and the shared libcurl client, pumped
// once per frame, at most one foreground start per frame) against libcurl's
// multi interface fetching them four at a time. Counters: files/s, MB/s and
// the frames the pipeline needed (its start bound: one foreground transfer
// per frame).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "../../BenchRatio.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/HttpEngine.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Core/GameLog.h"

namespace {

struct Server {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string small = std::string(16 << 10, 's');
    std::string large = std::string(8 << 20, 'L');
    Server()
    {
        server.Get(R"(/Windows/small/.*)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(small, "application/octet-stream");
        });
        server.Get(R"(/Windows/large/.*)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(large, "application/octet-stream");
        });
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server()
    {
        server.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

Server& TheServer()
{
    static Server server;
    return server;
}

std::filesystem::path Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quelt_bench_assets_" + std::to_string(::getpid()));
    return folder;
}

void Report(benchmark::State& state, int files, size_t size)
{
    state.SetItemsProcessed(state.iterations() * files);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files * static_cast<int64_t>(size));
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(files) * state.iterations(), benchmark::Counter::kIsRate);
}

void Pipeline(benchmark::State& state, const char* kind, int files, size_t size, bool digest = false)
{
    const std::string sha = digest ? game::Sha256Hex(std::string(size, kind[0] == 's' ? 's' : 'L')) : std::string();
    game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
    auto& app = game::AppEnvironment::Current();
    app.persistentDataPath = Folder().string();
    app.streamingAssetsPath = Folder().string();
    game::AssetPaths::Reset();
    game::AssetPaths::Init();
    game::UpdateManager::SetServerUrl(TheServer().Base());
    int64_t frames = 0;
    int failures = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(Folder());
        state.ResumeTiming();
        game::DownloadQueue& queue = game::DownloadQueue::Instance();
        int done = 0;
        for (int i = 0; i < files; ++i)
        {
            auto request = std::make_shared<game::DownloadRequest>();
            request->name = std::string(kind) + "/" + std::to_string(i);
            request->expectedSize = static_cast<int64_t>(size);
            request->sha256 = sha;
            request->onFinished = [&](const game::DownloadErrorPtr& error, uint64_t) {
                ++done;
                failures += error != nullptr;
            };
            queue.Enqueue(request, false);
        }
        while (done < files)
        {
            game::CoroutineHost::Instance().Tick();
            ++frames;
            std::this_thread::yield(); // the rest of the frame
        }
    }
    game::DownloadQueue::Destroy();
    Report(state, files, size);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["failures"] = failures;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

void CurlMulti4(benchmark::State& state, const char* kind, int files, size_t size)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder() / kind);
        state.ResumeTiming();
        int next = 0;
        int running = 0;
        int finished = 0;
        auto add = [&] {
            CURL* easy = curl_easy_init();
            const std::string url = TheServer().Base() + "Windows/" + kind + "/" + std::to_string(next);
            FILE* file = std::fopen((Folder() / kind / std::to_string(next)).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, file);
            curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
            curl_multi_add_handle(multi, easy);
            ++next;
        };
        while (next < files && next < 4)
            add();
        while (finished < files)
        {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = msg->easy_handle;
                FILE* file = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &file);
                std::fclose(file);
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                ++finished;
                if (next < files)
                    add();
            }
            curl_multi_poll(multi, nullptr, 0, 10, nullptr);
        }
    }
    curl_multi_cleanup(multi);
    Report(state, files, size);
}

void BM_Pipeline_1000x16KiB(benchmark::State& state) { Pipeline(state, "small", 1000, 16 << 10); }
void BM_CurlMulti4_1000x16KiB(benchmark::State& state) { CurlMulti4(state, "small", 1000, 16 << 10); }
void BM_Pipeline_50x8MiB(benchmark::State& state) { Pipeline(state, "large", 50, 8 << 20); }
void BM_CurlMulti4_50x8MiB(benchmark::State& state) { CurlMulti4(state, "large", 50, 8 << 20); }
// With the SHA-256 check a published digest asks for.
void BM_PipelineDigest_50x8MiB(benchmark::State& state) { Pipeline(state, "large", 50, 8 << 20, true); }

BENCHMARK(BM_Pipeline_1000x16KiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMulti4_1000x16KiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pipeline_50x8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMulti4_50x8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PipelineDigest_50x8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_Pipeline_1000x16KiB/real_time", "BM_CurlMulti4_1000x16KiB/real_time", 0, true},
                             {"BM_Pipeline_50x8MiB/real_time", "BM_CurlMulti4_50x8MiB/real_time", 0, true},
                             {"BM_PipelineDigest_50x8MiB/real_time", "BM_CurlMulti4_50x8MiB/real_time", 0, true})
