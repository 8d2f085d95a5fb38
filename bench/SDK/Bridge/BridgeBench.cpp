// Signing and encoding one 20-field channel request against mbed TLS's raw
// MD5 of the same signed text; a cached string-table lookup against reading,
// deciphering and parsing the table file each time.
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"
#include "bench/BenchRatio.h"

#include <mbedtls/md5.h>

#include <filesystem>

using platform::Value;

namespace {
const char kKey[] = "0123456789abcdef0123456789ABCDEF";
const char kIV[] = "fedcba9876543210";

Value TwentyFields()
{
    Value params = Value::object();
    for (int i = 0; i < 20; ++i)
        params["field" + std::to_string(i)] = "value " + std::to_string(i * 7919) + " & more=text/é";
    return params;
}

void Quiet()
{
    static const bool once = [] {
        ztbridge::SetConsoleSink([](const std::string&) {});
        KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg", "app", "bench-secret");
        return true;
    }();
    (void)once;
}

std::string TableBundle()
{
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("quelt-bench-bridge-" + platform::NSUUIDString());
        std::filesystem::create_directories(path);
        Value table = Value::object();
        for (int i = 0; i < 200; ++i)
            table["KivuSDKkey" + std::to_string(i)] = "a user-visible text number " + std::to_string(i);
        table["KivuSDKmsg"] = "msg";
        auto cipher = KivuSDKStringUtil::AES128operation(0, table.dump(), kKey, kIV);
        platform::WriteFileAtomically((path / KivuSDKStringUtil::kFileName).string(), *cipher);
        platform::NSBundle::SetMainBundlePath(path.string());
        KivuSDKTableSettings::set({kKey, kIV});
        return path.string();
    }();
    return dir;
}

void BM_SignAndEncode20Fields(benchmark::State& state)
{
    Quiet();
    const Value params = TwentyFields();
    for (auto _ : state) {
        std::string sign = KivuSDKSecurityUtil::getKivuSDKSign(params);
        std::string body = KivuSDKUtils::encodeKivuSDKHttpParams(params);
        benchmark::DoNotOptimize(sign);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignAndEncode20Fields);

void BM_RawMd5OfSignedText(benchmark::State& state)
{
    Quiet();
    const std::string text = KivuSDKSecurityUtil::SignedText(TwentyFields(), "bench-secret");
    unsigned char digest[16];
    for (auto _ : state) {
        mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawMd5OfSignedText);

void BM_CachedStringTableLookup(benchmark::State& state)
{
    Quiet();
    TableBundle();
    auto& table = KivuSDKStringUtil::instance();
    for (auto _ : state) {
        auto v = table.StrKivuSDK("KivuSDKmsg");
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedStringTableLookup);

void BM_ReadDecryptParseLookup(benchmark::State& state)
{
    Quiet();
    std::string path = TableBundle() + "/" + KivuSDKStringUtil::kFileName;
    for (auto _ : state) {
        auto bytes = platform::ReadWholeFile(path);
        auto plain = KivuSDKStringUtil::AES128operation(1, *bytes, kKey, kIV);
        Value table = Value::parse(*plain, nullptr, false);
        auto it = table.find("KivuSDKmsg");
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadDecryptParseLookup);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_SignAndEncode20Fields", "BM_RawMd5OfSignedText", 0},
                             {"BM_CachedStringTableLookup", "BM_ReadDecryptParseLookup", 0.5},
                             {"BM_LoginRoundFourSignedPosts/real_time", "BM_BareCurlFourPosts/real_time", 0, true},
                             {"BM_PausedHeartbeatCpu/iterations:50/manual_time",
                              "BM_ThreadBlockedOnConditionCpu/iterations:50/manual_time", 0, true},
                             {"BM_ZTCallNativeToQueuedAnswer", "BM_DirectProxyCallPlusJson", 0},
                             {"BM_Queue10000Answers", "BM_MutexDeque10000Texts", 0})
