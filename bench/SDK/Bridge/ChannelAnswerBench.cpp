// The scripts' call to its queued answer: ZTCallNative through the bridge
// manager and the proxy to the engine's message queue, against calling the
// proxy directly and building the same JSON text. And 10,000 answers queued
// on the engine's queue against the same texts pushed into a mutex-guarded
// deque.
#include "Runtime/NativeMessages/SendMessageQueue.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"
#include "SDK/Bridge/ZTQueltBridgeManager.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>

extern "C" void QueueSendMessage(const char* objectName, const char* methodName, const char* text);

namespace {

class BenchAnswerProxy : public ZTBaseSdkProxy {
public:
    void SdkInit(const std::string&, ZTAnswerBlock callback) override { callback("true"); }
};
QUELT_REGISTER_CLASS(ZTBaseSdkProxy, BenchAnswerProxy);

std::shared_ptr<ZTBaseSdkProxy> Proxy()
{
    static std::shared_ptr<ZTBaseSdkProxy> proxy = [] {
        ztbridge::SetConsoleSink([](const std::string&) {});
        ZTSdkProxyFactory::ResetForTesting();
        g_ZTSdkProxyClassName = "BenchAnswerProxy";
        return ZTSdkProxyFactory::SdkProxy();
    }();
    return proxy;
}

void BM_ZTCallNativeToQueuedAnswer(benchmark::State& state)
{
    Proxy();
    auto& queue = SendMessageQueue::Get();
    std::size_t n = 0;
    for (auto _ : state) {
        ZTCallNative("SdkInit", "");
        if (++n % 256 == 0)
            benchmark::DoNotOptimize(queue.TakeMessages());
    }
    queue.TakeMessages();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZTCallNativeToQueuedAnswer);

void BM_DirectProxyCallPlusJson(benchmark::State& state)
{
    auto proxy = Proxy();
    std::vector<std::string> answers;
    answers.reserve(256);
    for (auto _ : state) {
        proxy->SdkInit("", [&answers](const std::string& result) {
            answers.push_back(
                ZTSdkProxyUtility::Json_DicToString(platform::Value{{"funcName", "SdkInit"}, {"strData", result}}));
        });
        if (answers.size() == 256)
            answers.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectProxyCallPlusJson);

const std::string& AnswerText()
{
    static const std::string text =
        ZTSdkProxyUtility::Json_DicToString(platform::Value{{"funcName", "Login"}, {"strData", std::string(200, 'x')}});
    return text;
}

void BM_Queue10000Answers(benchmark::State& state)
{
    const std::string& text = AnswerText();
    auto& queue = SendMessageQueue::Get();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall", text.c_str());
        benchmark::DoNotOptimize(queue.TakeMessages());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Queue10000Answers);

void BM_MutexDeque10000Texts(benchmark::State& state)
{
    const std::string& text = AnswerText();
    std::mutex mutex;
    std::deque<std::string> deque;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            std::lock_guard<std::mutex> lock(mutex);
            deque.emplace_back(text);
        }
        std::deque<std::string> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(deque);
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MutexDeque10000Texts);

} // namespace
