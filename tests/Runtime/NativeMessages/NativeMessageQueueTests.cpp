// The engine's real start-up and player loop on a data folder from the data
// builder whose scene holds "ZTNativeBridgeManager" with the game's bridge
// component and a receiver script component; eight native producer threads
// answer through the C entry QueueSendMessage. Every answer reaches
// OnNativeCall once, byte for byte, in each producer's order, and the game's
// bridge takes each as well; missing objects and methods give their console
// lines; a receiver may wait inside the delivery for a thread that queues
// (no lock is held), and that message arrives in a later frame; a receiver's
// own re-queued chain is delivered in its pass up to the pass's bound and
// finishes in the next frame.
#include "../../PlatformDependent/iPhonePlayer/PlayerProcessSupport.h"
#include "NativeAnswerTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace playerprocess;

namespace {

const char* const kScene = R"({
  "scene": "Assets/Scenes/NativeAnswers.quelt",
  "scripts": [
    { "name": "ZTNativeBridgeComponent", "namespace": "Game", "assembly": "Assembly-CSharp" },
    { "name": "NativeCallReceiver", "namespace": "QueltSample", "assembly": "Assembly-CSharp" }
  ],
  "gameObjects": [
    {
      "name": "ZTNativeBridgeManager",
      "components": [
        { "type": "MonoBehaviour", "script": "ZTNativeBridgeComponent" },
        { "type": "MonoBehaviour", "script": "NativeCallReceiver", "fields": { "quitAfterMessages": QUIT } }
      ]
    },
    {
      "name": "Inactive", "active": false,
      "components": [ { "type": "MonoBehaviour", "script": "NativeCallReceiver" } ]
    },
    { "name": "Holder" },
    {
      "name": "Inner", "parent": "Holder",
      "components": [ { "type": "MonoBehaviour", "script": "NativeCallReceiver" } ]
    }
  ]
})";

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Received
{
    int frame;
    std::string text;
};

std::vector<Received> ReceivedTexts(const std::string& output)
{
    std::vector<Received> received;
    const std::string prefix = "NativeCallReceiver.OnNativeCall frame ";
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        const size_t frameStart = at + prefix.size();
        const size_t space = output.find(' ', frameStart);
        const size_t end = output.find_first_of("\r\n", space);
        received.push_back({std::stoi(output.substr(frameStart, space - frameStart)),
                            FromHex(output.substr(space + 1, end - space - 1))});
    }
    return received;
}

int FrameAfter(const std::string& output, const std::string& line)
{
    const size_t at = output.find(line);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + line.size());
}

TEST(NativeMessageQueue, EightProducersAnswersReachTheSceneReceiverOnceInOrderByteForByte)
{
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("quelt_native_answers_" + std::to_string(getpid())))
                                 .string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const int total = nativeanswers::kProducers * nativeanswers::kAnswersPerProducer + nativeanswers::kRequeueChain + 1 + 2;
    std::string scene = kScene;
    scene.replace(scene.find("QUIT"), 4, std::to_string(total));
    ASSERT_TRUE(WriteFile(root + "/scene.json", scene));
    ASSERT_EQ(MakeBundle(root + "/bundle", root + "/scene.json"), 0) << "the data builder failed";

    const PlayerRun run = RunPlayer(root + "/bundle", {}, 0, std::string(), std::chrono::seconds(120));
    std::filesystem::remove_all(root);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_NE(run.output.find("NativeCallReceiver asks the application to quit"), std::string::npos);

    // Each producer's answers, once each, in its order, byte for byte.
    std::map<std::string, std::vector<std::string>> byProducer;
    std::map<std::string, int> frameOf;
    for (const Received& r : ReceivedTexts(run.output))
    {
        const nlohmann::json answer = nlohmann::json::parse(r.text, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << r.text;
        byProducer[answer["funcName"].get<std::string>()].push_back(r.text);
        frameOf[answer["funcName"].get<std::string>()] = r.frame;
    }
    // A receiver that waited inside the delivery for a thread that queues did
    // not deadlock; what that thread queued arrived in a later frame.
    EXPECT_EQ(byProducer["waited"].size(), 1u);
    const int waitFrame = FrameAfter(run.output, "NativeCallReceiver waits for the native layer in frame ");
    ASSERT_GT(waitFrame, 0);
    EXPECT_GT(frameOf["waited"], waitFrame);
    byProducer.erase("waited");
    // "Holder/Inner" found the child; nothing else reached it.
    EXPECT_EQ(byProducer["path"].size(), 1u);
    byProducer.erase("path");
    ASSERT_EQ(byProducer.size(), size_t(nativeanswers::kProducers));
    for (int p = 0; p < nativeanswers::kProducers; ++p)
    {
        const std::vector<std::string>& texts = byProducer["producer" + std::to_string(p)];
        ASSERT_EQ(texts.size(), size_t(nativeanswers::kAnswersPerProducer)) << "producer " << p;
        for (int i = 0; i < nativeanswers::kAnswersPerProducer; ++i)
            ASSERT_EQ(texts[size_t(i)], nativeanswers::Answer(p, i)) << "producer " << p << " answer " << i;
    }

    // The game's bridge, the object's first component, took every answer too.
    size_t bridged = 0;
    for (size_t at = run.output.find("native answer producer"); at != std::string::npos;
         at = run.output.find("native answer producer", at + 1))
        ++bridged;
    EXPECT_EQ(bridged, size_t(nativeanswers::kProducers * nativeanswers::kAnswersPerProducer));

    // Missing objects and methods: the console lines, and the messages are dropped.
    EXPECT_NE(run.output.find("SendMessage: object NoSuchObject not found!"), std::string::npos);
    for (const char* missing : {"ZTNativeBridge", "Inactive", "/Inner"})
        EXPECT_NE(run.output.find("SendMessage: object " + std::string(missing) + " not found!"), std::string::npos)
            << missing;
    EXPECT_NE(run.output.find("SendMessage: object ZTNativeBridgeManager does not have receiver for function NoSuchMethod!"),
              std::string::npos);

    // The receiver's own chain: what it queues joins the running pass up to
    // the pass's bound; the rest is delivered at the next frame's pass.
    const int chainStart = FrameAfter(run.output, "NativeCallReceiver requeue chain starts in frame ");
    const int chainEnd = FrameAfter(run.output, "NativeCallReceiver requeue chain ends in frame ");
    ASSERT_GT(chainStart, 0) << "the chain never started";
    EXPECT_EQ(chainEnd, chainStart + 1);
}

} // namespace
