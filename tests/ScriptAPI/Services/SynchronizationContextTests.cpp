// The main thread's synchronization context: sends run inline on the main
// thread, posts run in order at the next ExecuteTasks, work queued during a
// batch waits for the next one, and a throwing callback is logged while its
// sender is released.
#include "ScriptApiFixture.h"

#include <atomic>
#include <thread>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineSynchronizationContext.h"

namespace sr = scriptruntime;
using QueltEngine::QueltSynchronizationContext;

namespace SyncTest
{
struct Callback : System::MulticastDelegate {};
struct Recorder : sr::Object
{
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    void Record(sr::Object* state)
    {
        const std::string text = state ? sr::StringToUtf8(static_cast<sr::String*>(state)) : "";
        Seen().push_back(text);
        if (text == "throw")
            sr::Throw("System", "InvalidOperationException", "callback failed");
        if (text == "repost")
            QueltSynchronizationContext::GetCurrent()->Post(Self(), S("later"));
    }
    static sr::Object*& Self()
    {
        static sr::Object* self = nullptr;
        return self;
    }
};
} // namespace SyncTest

QUELT_SCRIPT_CLASS(SyncTest::Callback, "SyncTest.dll", "SyncTest", "Callback") { decl.Parent<System::MulticastDelegate>().Sealed(); }
QUELT_SCRIPT_CLASS(SyncTest::Recorder, "SyncTest.dll", "SyncTest", "Recorder")
{
    decl.Method<&SyncTest::Recorder::Record>("Record", {"state"});
}

namespace
{
sr::Method* RecordMethod(sr::Class* klass)
{
    for (sr::Method* m : klass->methods)
        if (m->name == "Record")
            return m;
    return nullptr;
}

class SyncContextTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly("SyncTest.dll");
        SyncTest::Recorder::Seen().clear();
        auto* recorder = sr::NewObject(sr::ClassOf<SyncTest::Recorder>::Get());
        callbackHandle = sr::GCHandleNew(sr::DelegateCreate(sr::ClassOf<SyncTest::Callback>::Get(), recorder,
                                                            RecordMethod(recorder->klass)),
                                         false);
        SyncTest::Recorder::Self() = Callback();
        QueltSynchronizationContext::InitializeSynchronizationContext();
        context = QueltSynchronizationContext::GetCurrent();
    }
    void TearDown() override
    {
        QueltSynchronizationContext::SetCurrent(nullptr);
        sr::GCHandleFree(callbackHandle);
        ScriptApiTest::TearDown();
    }
    sr::Object* Callback() const { return sr::GCHandleGetTarget(callbackHandle); }
    static std::vector<std::string>& Seen() { return SyncTest::Recorder::Seen(); }
    uint32_t callbackHandle = 0;
    QueltSynchronizationContext* context = nullptr;
};
} // namespace

TEST_F(SyncContextTest, SendOnTheMainThreadRunsInlineAndPostsRunInOrderAtTheNextExecute)
{
    ASSERT_NE(context, nullptr);
    context->Send(Callback(), S("inline"));
    EXPECT_EQ(Seen(), std::vector<std::string>{"inline"});
    EXPECT_FALSE(context->HasPendingTasks()) << "a send on the main thread queues nothing";

    std::thread worker([&] {
        sr::ThreadAttach(sr::GetDomain());
        context->Post(Callback(), S("one"));
        context->Post(Callback(), S("repost"));
        context->Post(Callback(), S("two"));
    });
    worker.join();
    EXPECT_EQ(Seen().size(), 1u) << "posts wait for the main thread";
    QueltSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"inline", "one", "repost", "two"})) << "work queued during a batch waits";
    EXPECT_TRUE(context->HasPendingTasks());
    QueltSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(Seen().back(), "later");
    EXPECT_TRUE(QueltSynchronizationContext::ExecutePendingTasks(0));

    context->OperationStarted();
    EXPECT_TRUE(context->HasPendingTasks()) << "an open operation counts as pending";
    EXPECT_FALSE(QueltSynchronizationContext::ExecutePendingTasks(0));
    context->OperationCompleted();
    EXPECT_FALSE(context->HasPendingTasks());
}

TEST_F(SyncContextTest, AThrowingCallbackIsLoggedTheBatchGoesOnAndItsSenderIsReleased)
{
    std::atomic<bool> released{false};
    std::thread sender([&] {
        sr::ThreadAttach(sr::GetDomain());
        context->Send(Callback(), S("throw"));
        released = true;
    });
    while (!context->HasPendingTasks())
        std::this_thread::yield();
    auto copy = context->CreateCopy();
    copy->Post(Callback(), S("after"));
    QueltSynchronizationContext::ExecuteTasks();
    sender.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(Seen(), (std::vector<std::string>{"throw", "after"})) << "a copy feeds the same queue";
    int exceptions = 0;
    for (const LoggedEntry& e : Log())
        if (e.message.find("callback failed") != std::string::npos)
            ++exceptions;
    EXPECT_EQ(exceptions, 1);
}
