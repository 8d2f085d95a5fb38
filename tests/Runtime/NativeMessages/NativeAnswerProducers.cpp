// The native layer of the test player: answers the game's
// ZTCallNative("StartNativeAnswers") from eight producer threads, each
// queueing its answers in order through the native-to-scene entry, the only
// thing of the engine it knows.
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NativeAnswerTexts.h"
#include "Platform/NativeMessages/NativeMessageEntry.h"

namespace {

// The native bridge manager's answer to the scene (CallQuelt:strData: of the
// SDK layer): one message to ZTNativeBridgeManager.OnNativeCall.
void CallQuelt(const std::string& funcName, const std::string& strData)
{
    QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall", nativeanswers::AnswerMessage(funcName, strData).c_str());
}

struct Producers
{
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Producers()
    {
        for (std::thread& t : threads)
            t.join();
    }
} g_Producers;

void Produce(int producer)
{
    if (producer == 0)
    {
        QueueSendMessage("ZTNativeBridgeManager", "OnWaitForNative", "");
        QueueSendMessage("NoSuchObject", "OnNativeCall", "{}");
        QueueSendMessage("ZTNativeBridgeManager", "NoSuchMethod", "{}");
        // Only a whole path element names an object; only active objects
        // are found; a leading "/" names a root object.
        QueueSendMessage("ZTNativeBridge", "OnNativeCall", "{}");
        QueueSendMessage("Inactive", "OnNativeCall", "{}");
        QueueSendMessage("/Inner", "OnNativeCall", "{}");
        QueueSendMessage("Holder/Inner", "OnNativeCall", R"({"funcName":"path"})");
        QueueSendMessage("ZTNativeBridgeManager", "OnRequeue", std::to_string(nativeanswers::kRequeueChain).c_str());
    }
    for (int i = 0; i < nativeanswers::kAnswersPerProducer; ++i)
    {
        CallQuelt(nativeanswers::FuncName(producer), nativeanswers::StrData(i));
        if (i % 16 == 0)
            std::this_thread::yield();
    }
}

} // namespace

extern "C" void ZTCallNative(const char* funcName, const char* /*strData*/)
{
    // A receiver waiting, inside the delivery, for a thread that queues.
    if (funcName != nullptr && std::strcmp(funcName, "QueueFromAnotherThreadAndWait") == 0)
    {
        std::thread([] { QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall", R"({"funcName":"waited"})"); }).join();
        return;
    }
    if (funcName == nullptr || std::strcmp(funcName, "StartNativeAnswers") != 0 || !NativeMessageEntryAvailable())
        return;
    std::lock_guard<std::mutex> guard(g_Producers.mutex);
    for (int p = 0; p < nativeanswers::kProducers; ++p)
        g_Producers.threads.emplace_back(Produce, p);
}
