// Script components check invoke intervals and coroutine arguments before
// any engine call is made.
#include "ScriptApiFixture.h"

#include "ScriptAPI/Core/QueltEngineCore.h"

namespace sr = scriptruntime;

namespace
{
class MonoBehaviourChecksTest : public ScriptApiTest
{
protected:
    QueltEngine::MonoBehaviour* Unbound()
    {
        // No native object: any call that reaches the engine raises the
        // null-reference error with an empty message.
        return static_cast<QueltEngine::MonoBehaviour*>(sr::NewObject(sr::ClassOf<QueltEngine::MonoBehaviour>::Get()));
    }
};

TEST_F(MonoBehaviourChecksTest, InvokeIntervalsAreCheckedFirst)
{
    QueltEngine::MonoBehaviour* b = Unbound();
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "System.NullReferenceException" },       // once: reaches the engine
        { 0.0000101f, "System.NullReferenceException" }, // repeats: reaches the engine
        { 0.00001f, "QueltEngine.QueltException" },
        { -1.0f, "QueltEngine.QueltException" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raised([&] { b->InvokeRepeating(S("Tick"), 0.0f, c.first); }).first, c.second) << c.first;
}

TEST_F(MonoBehaviourChecksTest, CoroutineArgumentsAreCheckedBeforeTheComponentAndTheEngine)
{
    QueltEngine::MonoBehaviour* b = Unbound();
    auto missing = Raised([&] { b->StartCoroutine(S("")); });
    EXPECT_EQ(missing.first, "System.NullReferenceException");
    EXPECT_FALSE(missing.second.empty());    // the script side's own message
    EXPECT_FALSE(Raised([&] { b->StartCoroutineWithArgument(nullptr, nullptr); }).second.empty());
    EXPECT_FALSE(Raised([&] { b->StopCoroutineCoroutine(nullptr); }).second.empty());
    EXPECT_FALSE(Raised([&] { b->StopCoroutineEnumerator(nullptr); }).second.empty());
    EXPECT_FALSE(Raised([&] { b->StartCoroutineEnumerator(nullptr); }).second.empty());
    // A valid name reaches the component check: an object with no native
    // component behind it raises the null-reference error there, with an
    // empty message, and never reaches the coroutine start.
    const auto unbound = Raised([&] { b->StartCoroutine(S("Run")); });
    EXPECT_EQ(unbound.first, "System.NullReferenceException");
    EXPECT_TRUE(unbound.second.empty()) << unbound.second;
}

TEST_F(MonoBehaviourChecksTest, PrintLogsThroughTheDefaultLog)
{
    QueltEngine::MonoBehaviour::print(nullptr);
    QueltEngine::MonoBehaviour::print(S("hello"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{ "Null", "hello" }));
    EXPECT_EQ(Log()[0].mode, 0x4400u);
}
} // namespace
