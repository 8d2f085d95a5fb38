// Script-side events: saved listeners before runtime ones, lazy rebuilds,
// changes during an invocation, and what saved data may reach.
#include "ScriptApiFixture.h"

#include "ScriptAPI/Core/QueltEngineEvents.h"

namespace sr = scriptruntime;
using namespace QueltEngine::Events;

namespace EventTestScripts
{
std::vector<std::string> g_Calls;
QueltEvent* g_Event = nullptr;
sr::DelegateObject* g_Extra = nullptr;

struct Target : QueltEngine::Object
{
    int32_t id;
    void Hit() { g_Calls.push_back("hit " + std::to_string(id)); }
    void Take(int32_t v) { g_Calls.push_back("int " + std::to_string(v)); }
    void TakeFloat(float v) { g_Calls.push_back("float " + std::to_string(int(v * 10))); }
    void TakeText(sr::String* v) { g_Calls.push_back("text " + sr::StringToUtf8(v)); }
    void TakeFlag(bool v) { g_Calls.push_back(v ? "flag on" : "flag off"); }
    void TakeTarget(Target* t) { g_Calls.push_back(t ? "target " + std::to_string(t->id) : "target null"); }
    void Secret() { g_Calls.push_back("secret"); }
    static void Shared() { g_Calls.push_back("static"); }
    void AddsExtra()
    {
        g_Calls.push_back("adds " + std::to_string(id));
        g_Event->AddListener(g_Extra);
    }
    void RemovesExtra()
    {
        g_Calls.push_back("removes " + std::to_string(id));
        g_Event->RemoveListenerAction(g_Extra);
    }
    void Reenters()
    {
        g_Calls.push_back("reenters " + std::to_string(id));
        if (g_Calls.size() < 3)
        {
            g_Event->RemoveAllListeners();
            g_Event->Invoke();
        }
    }
};
struct Other : QueltEngine::Object
{
};
} // namespace EventTestScripts

QUELT_SCRIPT_CLASS(EventTestScripts::Target, "Assembly-CSharp.dll", "EventTest", "Target")
{
    using T = EventTestScripts::Target;
    decl.Parent<QueltEngine::Object>()
        .Field<&T::id>("id")
        .Method<&T::Hit>("Hit")
        .Method<&T::Take>("Take")
        .Method<&T::TakeFloat>("TakeFloat")
        .Method<&T::TakeText>("TakeText")
        .Method<&T::TakeFlag>("TakeFlag")
        .Method<&T::TakeTarget>("TakeTarget")
        .Method<&T::Secret>("Secret", {}, 0x1)
        .Method<&T::Shared>("Shared")
        .Method<&T::AddsExtra>("AddsExtra")
        .Method<&T::RemovesExtra>("RemovesExtra")
        .Method<&T::Reenters>("Reenters");
}
QUELT_SCRIPT_CLASS(EventTestScripts::Other, "Assembly-CSharp.dll", "EventTest", "Other") { decl.Parent<QueltEngine::Object>(); }

namespace
{
using EventTestScripts::g_Calls;
using EventTestScripts::Target;

class EventTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly("Assembly-CSharp.dll");
        e = QueltEvent::New();
        keep = sr::GCHandleNew(e, false);
        EventTestScripts::g_Event = e;
        g_Calls.clear();
    }
    void TearDown() override
    {
        for (uint32_t h : handles)
            sr::GCHandleFree(h);
        sr::GCHandleFree(keep);
        ScriptApiTest::TearDown();
    }
    Target* NewTarget(int32_t id)
    {
        auto* t = static_cast<Target*>(sr::NewObject(sr::ClassOf<Target>::Get()));
        t->id = id;
        t->m_CachedPtr = reinterpret_cast<void*>(uintptr_t(0x1000 + id));    // stands for a live native object
        handles.push_back(sr::GCHandleNew(t, false));
        return t;
    }
    static sr::Method* M(const char* name)
    {
        for (sr::Method* m : sr::ClassOf<Target>::Get()->methods)
            if (m->name == name)
                return m;
        return nullptr;
    }
    sr::DelegateObject* Action(Target* t, const char* name)
    {
        return sr::DelegateCreate(sr::ClassOf<QueltAction>::Get(), t, M(name));
    }
    SavedListener* Saved(Target* t, const char* method, ListenerMode mode = ListenerMode::Void)
    {
        SavedListener* l = SavedListener::New();
        sr::WriteBarrier(&l->m_Target, t);
        sr::WriteBarrier(&l->m_MethodName, S(method));
        l->m_Mode = mode;
        e->AddSavedListener(l);
        return l;
    }

    QueltEvent* e = nullptr;
    uint32_t keep = 0;
    std::vector<uint32_t> handles;
};

TEST_F(EventTest, SavedListenersRunBeforeRuntimeOnesAndClearingKeepsThem)
{
    Target* a = NewTarget(1);
    Target* b = NewTarget(2);
    e->AddListener(Action(NewTarget(3), "Hit"));
    Saved(a, "Hit");
    Saved(b, "Hit");
    e->AddListener(Action(NewTarget(4), "Hit"));
    e->Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "hit 1", "hit 2", "hit 3", "hit 4" }));

    g_Calls.clear();
    e->RemoveAllListeners();
    e->Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "hit 1", "hit 2" }));

    // A target destroyed after the calls were built makes its call do
    // nothing; once the data changes, the rebuild drops it.
    g_Calls.clear();
    b->m_CachedPtr = nullptr;
    e->Invoke();
    e->OnAfterDeserialize();
    e->Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "hit 1", "hit 1" }));
    EXPECT_EQ(ObjectList::Count(e->m_Calls->m_SavedCalls), 1);
}

TEST_F(EventTest, RemovingAListenerRemovesEveryEntryOfIt)
{
    Target* t = NewTarget(5);
    e->AddListener(Action(t, "Hit"));
    e->AddListener(Action(t, "Take"));
    e->AddListener(Action(t, "Hit"));
    e->RemoveListenerAction(Action(t, "Hit"));
    e->RemoveListener(t, M("Take"));
    e->Invoke();
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(EventTest, ChangesDuringAnInvocationShowInTheNextOne)
{
    Target* t = NewTarget(1);
    EventTestScripts::g_Extra = Action(NewTarget(9), "Hit");
    handles.push_back(sr::GCHandleNew(EventTestScripts::g_Extra, false));
    e->AddListener(Action(t, "AddsExtra"));
    e->Invoke();
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "adds 1" });
    g_Calls.clear();
    e->RemoveAllListeners();
    e->AddListener(Action(t, "RemovesExtra"));
    e->AddListener(EventTestScripts::g_Extra);
    e->Invoke();    // the removed listener still runs in this round
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "removes 1", "hit 9" }));
    g_Calls.clear();
    e->Invoke();
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "removes 1" });
}

TEST_F(EventTest, AnInnerInvocationRebuildsTheSharedListAndTheOuterLoopGoesOnByIndex)
{
    Saved(NewTarget(1), "Hit");
    e->AddListener(Action(NewTarget(2), "Reenters"));
    e->AddListener(Action(NewTarget(3), "Hit"));
    e->Invoke();
    // Outer: hit 1, reenters 2 (clears runtime calls, inner: hit 1), then the
    // outer loop's next index is past the rebuilt list's end.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "hit 1", "reenters 2", "hit 1" }));
}

TEST_F(EventTest, SavedListenersPassTheirSavedValuesAndReachOnlyPublicInstanceMethods)
{
    Target* t = NewTarget(1);
    Target* argument = NewTarget(7);
    Saved(t, "Take", ListenerMode::Int)->m_Arguments->m_IntArgument = 42;
    Saved(t, "TakeFloat", ListenerMode::Float)->m_Arguments->m_FloatArgument = 2.5f;
    sr::WriteBarrier(&Saved(t, "TakeText", ListenerMode::String)->m_Arguments->m_StringArgument, S("saved"));
    Saved(t, "TakeFlag", ListenerMode::Bool)->m_Arguments->m_BoolArgument = true;
    SavedListener* typed = Saved(t, "TakeTarget", ListenerMode::Object);
    sr::WriteBarrier(&typed->m_Arguments->m_ObjectArgument, argument);
    sr::WriteBarrier(&typed->m_Arguments->m_ObjectArgumentAssemblyTypeName, S("EventTest.Target, Assembly-CSharp, Version=1.0.0.0"));
    SavedListener* wrongType = Saved(t, "TakeTarget", ListenerMode::Object);
    sr::WriteBarrier(&wrongType->m_Arguments->m_ObjectArgument, sr::NewObject(sr::ClassOf<EventTestScripts::Other>::Get()));
    sr::WriteBarrier(&wrongType->m_Arguments->m_ObjectArgumentAssemblyTypeName, S("EventTest.Target, Assembly-CSharp"));
    Saved(t, "Hit")->m_CallState = 0;    // off
    Saved(t, "Secret");                  // not public
    Saved(t, "Shared");                  // static
    Saved(t, "Missing");
    Saved(t, "Hit", ListenerMode(9));
    e->Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "int 42", "float 25", "text saved", "flag on", "target 7", "target null" }));

    // Code may still reach a non-public method by name.
    EXPECT_EQ(QueltEventBase::FindListenerMethod(t, S("Secret"), {}), M("Secret"));
    EXPECT_EQ(QueltEventBase::FindListenerMethod(t, S("Secret"), {}, true), nullptr);
    EXPECT_EQ(QueltEventBase::FindListenerMethod(t, S("Take"), { sr::PrimitiveClass(sr::ElementType::R4) }), nullptr);
    EXPECT_EQ(Raised([] { QueltEventBase::FindListenerMethod(nullptr, S("Hit"), {}); }).first, "System.NullReferenceException");
    EXPECT_EQ(Raised([&] { ActionCall::FromMethod(nullptr, M("Hit")); }).first, "System.ArgumentNullException");
}

TEST_F(EventTest, SavedTypeNamesAreTidiedToNamesThatResolve)
{
    const std::pair<const char*, const char*> cases[] = {
        { "EventTest.Target, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "EventTest.Target, Assembly-CSharp" },
        { "QueltEngine.Object, QueltEngine", "QueltEngine.Object, QueltEngine.CoreModule" },
        { "QueltEngine.Object, QueltEngine, Version=0.0.0.0", "QueltEngine.Object, QueltEngine.CoreModule" },
        { "Plain", "Plain" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListenerArguments::TidyText(c.first), c.second) << c.first;
    EXPECT_EQ(ResolveTypeName("QueltEngine.Object, QueltEngine.CoreModule"), sr::ClassOf<QueltEngine::Object>::Get());
    EXPECT_EQ(ResolveTypeName("Nowhere.Nothing, Nobody"), nullptr);
}

TEST_F(EventTest, OneArgumentEventsPassTheirArgument)
{
    QueltEvent1* typed = QueltEvent1::New(sr::PrimitiveClass(sr::ElementType::I4));
    uint32_t hold = sr::GCHandleNew(typed, false);
    Target* t = NewTarget(1);
    typed->AddListener(sr::DelegateCreate(sr::ClassOf<System::Action1>::Get(), t, M("Take")));
    SavedListener* l = SavedListener::New();
    sr::WriteBarrier(&l->m_Target, t);
    sr::WriteBarrier(&l->m_MethodName, S("Take"));
    typed->AddSavedListener(l);
    typed->Invoke(BoxInt(8));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "int 8", "int 8" }));
    sr::GCHandleFree(hold);
}
} // namespace
