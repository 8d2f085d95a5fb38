// Fuzz entry for the server client's exchanges with the aggregation server.
// Byte 0 picks an exchange (login, inside login, sign-out, order, order
// status, update, review, server status, notice, play-time check, reward
// ads, activation) or a Documents list; the rest is split at 0xFF bytes into
// the answers the network gives, in order (each: one byte picking the status
// or a transport error, then the body). Every exchange must answer its
// caller at most once, with a dictionary; a Documents list holding any bytes
// must read back without harm.
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/Foundation/PropertyList.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using platform::Value;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "kivu_server_answer: %s\n", what);
    std::abort();
}

std::mutex g_Mutex;
std::deque<std::string> g_Answers;

void Transport(const std::string&, const std::string&, platform::NSURLSessionDataTask::CompletionHandler completion)
{
    std::string chunk;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (!g_Answers.empty()) {
            chunk = std::move(g_Answers.front());
            g_Answers.pop_front();
            have = true;
        }
    }
    if (!have || chunk.empty()) {
        completion(std::nullopt, nullptr,
                   platform::NSError::errorWithDomain(platform::NSURLErrorDomain, platform::NSURLErrorTimedOut));
        return;
    }
    static const long kStatus[] = {200, 200, 200, 404, 500, 204};
    auto response = std::make_shared<platform::NSHTTPURLResponse>();
    response->statusCode = kStatus[static_cast<unsigned char>(chunk[0]) % 6];
    std::string body = chunk.substr(1);
    completion(body.empty() ? std::nullopt : std::optional<std::string>(body), response, nullptr);
}

// Each table key names its field by the key without the common prefix.
void WriteTable(const std::string& bundle)
{
    static const char* kKeys[] = {
        "KivuSDKsuccess", "KivuSDKdata", "KivuSDKmessage", "KivuSDKcode", "KivuSDKmsg", "KivuSDKsign",
        "KivuSDKuserid", "KivuSDKAccessToken", "KivuSDKIsInsert", "KivuSDKBinded", "KivuSDKAgeFit",
        "KivuSDKMessage1", "KivuSDKId", "KivuSDKUserName", "KivuSDKNickName", "KivuSDKChannelUid",
        "KivuSDKchannelid", "KivuSDKChannelName", "KivuSDKAllowLogin", "KivuSDKCanPlay", "KivuSDKnoticetitle",
        "KivuSDKNoticeMessage", "KivuSDKwwlhxh", "KivuSDKwwlhxhName", "KivuSDKoderid", "KivuSDKXiaoMiMi",
        "KivuSDKOrderStatus", "KivuSDKUpdateContent", "KivuSDKUpdateTitle", "KivuSDKupdateurl", "KivuSDKUpdateType",
        "KivuSDKallow", "KivuSDKconfig", "KivuSDKjuhezoneid", "KivuSDKCpChannelId", "KivuSDKcpchannelinfo",
        "KivuSDKSdkToken", "KivuSDKSdkUserid", "KivuSDKChannelUserid", "KivuSDKSdkNickName", "KivuSDKSdkUserName",
        "KivuSDKpackage_id", "KivuSDKappfirstopentime", "KivuSDKlogintimes", "KivuSDKprivacyplist",
        "KivuSDKInstallStatus", "KivuSDKInstalled", "KivuSDKPlistType", "KivuSDKChannelExtends",
    };
    Value table = Value::object();
    for (const char* key : kKeys)
        table[key] = std::string(key).substr(7);
    table["KivuSDKprivacyplist"] = "privacy.plist";
    table["KivuSDKPlistType"] = ".plist";
    table["KivuSDKPlayInfo"] = "cGxheQ=="; // "play"
    const std::string key = "0123456789abcdef0123456789ABCDEF", iv = "fedcba9876543210";
    KivuSDKTableSettings::set({key, iv});
    auto cipher = KivuSDKStringUtil::AES128operation(0, table.dump(), key, iv);
    std::ofstream f(bundle + "/" + KivuSDKStringUtil::kFileName, std::ios::binary);
    f << cipher.value_or(std::string());
}

struct Environment {
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
    std::string home;
    Environment()
    {
        ztbridge::SetConsoleSink([](const std::string&) {});
        home = (std::filesystem::temp_directory_path() / ("quelt-fuzz-server-" + platform::NSUUIDString())).string();
        std::filesystem::create_directories(home + "/App.app");
        std::filesystem::create_directories(home + "/Documents");
        platform::SetHomeDirectory(home);
        platform::PropertyListWriteFile(home + "/App.app/Info.plist", Value{{"CFBundleShortVersionString", "1.0"}},
                                        platform::PropertyListFormat::XML);
        platform::NSBundle::SetMainBundlePath(home + "/App.app");
        WriteTable(home + "/App.app");
        platform::SetMainQueue(&loop);
        KivuSDKUtils::setKivuSDKTransportForTesting(Transport);
    }
};

} // namespace

int KivuServerAnswerFuzzOneInput(const uint8_t* data, size_t size)
{
    static Environment* env = new Environment();
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned pick = data[0] % 14;

    auto& u = KivuSDKUtils::getSharedInstance();
    u.ResetForTesting();
    u.KivuSDKSetNewParamsUtils("pkg", "app", "secret");
    u.setKivuSDKDomain("http://fuzz.invalid/");
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Answers.clear();
        std::size_t start = 0;
        while (start <= input.size()) {
            std::size_t end = input.find('\xFF', start);
            g_Answers.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    int calls = 0;
    auto block = [&calls](const Value& result) {
        if (++calls > 1)
            Fail("an exchange answered twice");
        if (!result.is_object())
            Fail("a result that is no dictionary");
    };
    auto handler = [&calls](auto, std::optional<Value>, platform::NSErrorPtr) {
        if (++calls > 1)
            Fail("a handler ran twice");
    };
    const Value signIn = {{"channel_uid", "u"}, {"channel_token", "t"}};
    const Value order = {{"KivuSDK_IOS_PRODUCT_ID", "p"}, {"KivuSDK_IOS_CP_ORDERID", "o"}};
    switch (pick) {
    case 0: u.getKivuSDKLoginInfo(signIn, block); break;
    case 1:
        u.isKivuSDKShiMing = input.size() % 2 == 0;
        u.doInsideKivuSDKLoginUtils(block);
        break;
    case 2: u.doKivuSDKLogout(block); break;
    case 3: u.doKivuSDKCreateOder(order, block); break;
    case 4: u.doKivuSDKCheckFunctionSuccess("o", block); break;
    case 5: u.doKivuSDKCheckUpdate(block); break;
    case 6: u.doKivuSDKGetReviewStatus("1", "2", "3", block); break;
    case 7: u.requestKivuSDKServerStatus(block); break;
    case 8: u.requestKivuSDKNotice(handler); break;
    case 9:
        u.SendKivuSDKPlayTimeCheck("u", true, false, [&calls](std::optional<Value> d, platform::NSErrorPtr) {
            if (++calls > 1)
                Fail("a play-time check answered twice");
            if (d && d->is_null())
                Fail("play-time data that is null");
        });
        break;
    case 10: {
        KivuSDKRewardAdModel::instance().getKivuSDKAdConfigs("z", block);
        KivuSDKAdParams ad;
        KivuSDKRewardAdModel::instance().createKivuSDKAdOid(ad, [](const Value&) {});
        break;
    }
    case 11: u.postKivuSDKActiveData(); break;
    case 12: {
        // The Documents lists hold any bytes: they read back as missing or as a dictionary.
        for (const std::string name : {"privacy.plist", "KivuSDK_review_pkg.plist", "KivuSDKInitInfo.plist"}) {
            std::ofstream f(env->home + "/Documents/" + name, std::ios::binary | std::ios::trunc);
            f << input;
        }
        (void)YMModelKivuSDK::instance().getKivuSDKValueByKey("InstallStatus");
        (void)KivuSDKReviewModel::instance().getKivuSDKLoginTimes();
        (void)KivuSDKReviewModel::instance().getKivuSDKAppFirstOpenTime();
        KivuSDKReviewModel::instance().addKivuSDKLoginTimes();
        (void)KivuSDKInitController::instance().getKivuSDKValueByKey("KivuSDKInitInfo");
        YMModelKivuSDK::instance().saveKivuSDKValueByKey("k", "v");
        if (YMModelKivuSDK::instance().getKivuSDKValueByKey("k") != Value("v"))
            Fail("a privacy entry was not kept");
        (void)u.checkKivuSDKInstalled();
        break;
    }
    default: {
        const Value answer = Value::parse(input, nullptr, false);
        if (!answer.is_discarded())
            (void)KivuSDKInitController::instance().saveKivuSDKInitInfo(answer);
        break;
    }
    }
    for (int i = 0; i < 64 && env->loop.RunUntilIdle() > 0; ++i) {
    }
    if (auto q = u.heartQueueKivuSDK())
        q->WaitIdle();
    env->loop.RunUntilIdle();
    return 0;
}
