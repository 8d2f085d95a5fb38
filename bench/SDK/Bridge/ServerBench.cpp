// A login round of the channel server client (access token, real-name
// query, user record, permission: four signed POSTs to a loopback server)
// against a bare libcurl loop posting the same four bodies; and the CPU time
// the paused heartbeat takes over a fixed interval against a thread blocked
// on a condition variable for the same interval.
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <thread>

using platform::Value;

namespace {

const char kKey[] = "0123456789abcdef0123456789ABCDEF";
const char kIV[] = "fedcba9876543210";

struct LoginServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, std::string> lastBody; // path -> body

    LoginServer()
    {
        auto answer = [this](const char* body) {
            return [this, body](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    lastBody[req.path] = req.body;
                }
                res.set_content(body, "application/json");
            };
        };
        server.Post("/api/oauth/access_token",
                    answer(R"({"success":1,"data":{"user_id":"u1","access_token":"at-1","is_insert":0}})"));
        server.Post("/api/auth_info", answer(R"({"success":1,"data":{"age_fit":true}})"));
        server.Post("/api/user/info",
                    answer(R"({"success":1,"data":{"id":"u1","user_name":"ann","nick_name":"Ann","channel_uid":"cu-1"}})"));
        server.Post("/api/allow_login", answer(R"({"success":1,"data":{"allow_login":1}})"));
        server.Post("/api/heart", answer(R"({"success":1})"));
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoginServer()
    {
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

struct Environment {
    platform::RunLoop loop;
    LoginServer server;
    Environment()
    {
        ztbridge::SetConsoleSink([](const std::string&) {});
        auto dir = std::filesystem::temp_directory_path() / ("quelt-bench-server-" + platform::NSUUIDString());
        std::filesystem::create_directories(dir / "App.app");
        platform::SetHomeDirectory(dir.string());
        // The bridge benchmark's entries too, so its lookups find the same texts.
        Value table = Value::object();
        for (int i = 0; i < 200; ++i)
            table["KivuSDKkey" + std::to_string(i)] = "a user-visible text number " + std::to_string(i);
        const std::vector<std::pair<const char*, const char*>> names = {
            {"KivuSDKmsg", "msg"}, {"KivuSDKcode", "code"}, {"KivuSDKsuccess", "success"}, {"KivuSDKdata", "data"},
            {"KivuSDKmessage", "message"}, {"KivuSDKsign", "sign"}, {"KivuSDKuserid", "user_id"},
            {"KivuSDKAccessToken", "access_token"}, {"KivuSDKIsInsert", "is_insert"}, {"KivuSDKAgeFit", "age_fit"},
            {"KivuSDKId", "id"}, {"KivuSDKUserName", "user_name"}, {"KivuSDKNickName", "nick_name"},
            {"KivuSDKChannelUid", "channel_uid"}, {"KivuSDKAllowLogin", "allow_login"},
            {"KivuSDKChannelUsername", "channel_username"}, {"KivuSDKChannelToken", "channel_token"},
            {"KivuSDKChannelDeviceid", "channel_deviceid"}, {"KivuSDKChannelExtends", "channel_extends"},
            {"KivuSDKdevicename", "device_name"}, {"KivuSDKpackage_id", "package_id"}, {"KivuSDKidfa", "idfa"},
            {"KivuSDKidfv", "idfv"}, {"KivuSDKuuid", "uuid"}, {"KivuSDKplatform", "platform"},
            {"KivuSDKVersion", "os_version"}, {"KivuSDKbundleid", "bundle_id"}, {"KivuSDKappname", "app_name"},
            {"KivuSDKappversion", "app_version"}, {"KivuSDKSdkVersion", "sdk_version"},
            {"KivuSDKApiAccessToken", "api/oauth/access_token"}, {"KivuSDKApiAuthInfo", "api/auth_info"},
            {"KivuSDKApiUserInfo", "api/user/info"}, {"KivuSDKApiAllowLogin", "api/allow_login"},
            {"KivuSDKApiHeartlog", "api/heart"}, {"KivuSDKContentType", "Content-Type"},
            {"KivuSDKContentTypeValue", "application/x-www-form-urlencoded"},
        };
        for (const auto& [k, v] : names)
            table[k] = v;
        auto cipher = KivuSDKStringUtil::AES128operation(0, table.dump(), kKey, kIV);
        platform::WriteFileAtomically((dir / "App.app" / KivuSDKStringUtil::kFileName).string(), *cipher);
        platform::NSBundle::SetMainBundlePath((dir / "App.app").string());
        KivuSDKTableSettings::set({kKey, kIV});
        KivuSDKStringUtil::instance().ClearCache();
        platform::SetMainQueue(&loop);
        auto& u = KivuSDKUtils::getSharedInstance();
        u.KivuSDKSetNewParamsUtils("pkg", "app", "bench-secret");
        u.setKivuSDKDomain(server.base());
    }
};

Environment& Env()
{
    static Environment* env = new Environment();
    return *env;
}

bool LoginOnce(Environment& env)
{
    bool done = false, ok = false;
    const Value signIn = {{"channel_uid", "cu-1"}, {"channel_username", "ann"}, {"channel_token", "t"},
                          {"channel_deviceid", "d"}};
    KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(signIn, [&](const Value& r) {
        done = true;
        ok = r.value("code", "") == "0";
    });
    while (!done)
        env.loop.RunOnce(0.01);
    return ok;
}

void BM_LoginRoundFourSignedPosts(benchmark::State& state)
{
    Environment& env = Env();
    for (auto _ : state)
        if (!LoginOnce(env)) {
            state.SkipWithError("login failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginRoundFourSignedPosts)->UseRealTime();

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_BareCurlFourPosts(benchmark::State& state)
{
    Environment& env = Env();
    if (!LoginOnce(env)) {
        state.SkipWithError("login failed");
        return;
    }
    std::vector<std::pair<std::string, std::string>> posts;
    {
        std::lock_guard<std::mutex> lock(env.server.mutex);
        for (const char* path : {"/api/oauth/access_token", "/api/auth_info", "/api/user/info", "/api/allow_login"})
            posts.emplace_back(env.server.base() + std::string(path + 1), env.server.lastBody[path]);
    }
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    // The same header as the client's requests, and no 100-continue round trip.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    for (auto _ : state)
        for (const auto& [url, body] : posts) {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
            if (curl_easy_perform(curl) != CURLE_OK) {
                state.SkipWithError("post failed");
                break;
            }
        }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCurlFourPosts)->UseRealTime();

double ProcessCpuSeconds()
{
    timespec ts {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

constexpr auto kInterval = std::chrono::milliseconds(20);

// The process's CPU time over each 20 ms interval, reported as the iteration time.
void BM_PausedHeartbeatCpu(benchmark::State& state)
{
    Environment& env = Env();
    auto& u = KivuSDKUtils::getSharedInstance();
    u.sendKivuSDKHeartData();
    u.applicationWillResignActive();
    env.loop.RunOnce(0.05);
    for (auto _ : state) {
        double before = ProcessCpuSeconds();
        std::this_thread::sleep_for(kInterval);
        state.SetIterationTime(ProcessCpuSeconds() - before);
    }
    u.applicationDidBecomeActive();
}
BENCHMARK(BM_PausedHeartbeatCpu)->UseManualTime()->Iterations(50);

void BM_ThreadBlockedOnConditionCpu(benchmark::State& state)
{
    Env();
    std::mutex mutex;
    std::condition_variable cond;
    bool quit = false;
    std::thread blocked([&] {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return quit; });
    });
    for (auto _ : state) {
        double before = ProcessCpuSeconds();
        std::this_thread::sleep_for(kInterval);
        state.SetIterationTime(ProcessCpuSeconds() - before);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    cond.notify_all();
    blocked.join();
}
BENCHMARK(BM_ThreadBlockedOnConditionCpu)->UseManualTime()->Iterations(50);

} // namespace
