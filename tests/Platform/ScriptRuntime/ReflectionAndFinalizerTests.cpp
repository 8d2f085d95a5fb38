// Delegates, exact method lookup, inherited custom attributes and the
// finaliser thread of the script runtime.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Reflection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace scriptruntime;

namespace ReflTest {

std::vector<std::string> g_Calls;

struct Listener : Object {
    int32_t id;
    void Hit() { g_Calls.push_back("hit " + std::to_string(id)); }
    void Take(int32_t value) { g_Calls.push_back("int " + std::to_string(value)); }
    void Take(float value) { g_Calls.push_back("float " + std::to_string(value)); }
    void Hidden() {}
    static void Static() { g_Calls.push_back("static"); }
    void Raise() { Throw("System", "InvalidOperationException", "listener failed"); }
};

struct Action : System::MulticastDelegate {};
struct OtherAction : System::MulticastDelegate {};

struct Order : System::Attribute {
    int32_t order;
};
struct Sealed : System::Attribute {};

struct Base : Object {
    void Render() {}
};
struct Derived : Base {
    void Render() {}
};

std::atomic<int> g_Finalized{0};
std::thread::id g_FinalizerThread;
int32_t g_PayloadSeen = 0;
struct Finalizable : Object {
    Object* payload;
    static void Finalize(Object* self)
    {
        g_FinalizerThread = std::this_thread::get_id();
        g_PayloadSeen = static_cast<Listener*>(static_cast<Finalizable*>(self)->payload)->id;
        ++g_Finalized;
    }
};
struct FinalizableChild : Finalizable {};

} // namespace ReflTest

using namespace ReflTest;

QUELT_SCRIPT_CLASS(ReflTest::Listener, "ReflTest.dll", "ReflTest", "Listener")
{
    using L = ReflTest::Listener;
    decl.Field<&L::id>("id")
        .Method<&L::Hit>("Hit")
        .Method<static_cast<void (L::*)(int32_t)>(&L::Take)>("Take", {"value"})
        .Method<static_cast<void (L::*)(float)>(&L::Take)>("Take", {"value"})
        .Method<&L::Hidden>("Hidden", {}, kFieldAttrPrivate)
        .Method<&L::Static>("Static")
        .Method<&L::Raise>("Raise");
}
QUELT_SCRIPT_CLASS(ReflTest::Action, "ReflTest.dll", "ReflTest", "Action") { decl.Parent<System::MulticastDelegate>().Sealed(); }
QUELT_SCRIPT_CLASS(ReflTest::OtherAction, "ReflTest.dll", "ReflTest", "OtherAction") { decl.Parent<System::MulticastDelegate>().Sealed(); }
QUELT_SCRIPT_CLASS(ReflTest::Order, "ReflTest.dll", "ReflTest", "Order")
{
    decl.Parent<System::Attribute>().Field<&ReflTest::Order::order>("order");
}
QUELT_SCRIPT_CLASS(ReflTest::Sealed, "ReflTest.dll", "ReflTest", "Sealed")
{
    decl.Parent<System::Attribute>().Attribute<System::AttributeUsageAttribute>([](System::AttributeUsageAttribute* u) {
        u->m_attributeTarget = 0x7fff;
        u->m_inherited = false;
    });
}
QUELT_SCRIPT_CLASS(ReflTest::Base, "ReflTest.dll", "ReflTest", "Base")
{
    decl.Attribute<ReflTest::Order>([](ReflTest::Order* o) { o->order = 10; })
        .Attribute<ReflTest::Sealed>()
        .Method<&ReflTest::Base::Render>("Render", {}, kMethodAttrPublic | kMethodAttrVirtual)
        .MethodAttribute(TypeRef{ElementType::Class, [] { return ClassOf<ReflTest::Order>::Get(); }},
                         [](Object* o) { static_cast<ReflTest::Order*>(o)->order = -5; });
}
QUELT_SCRIPT_CLASS(ReflTest::Derived, "ReflTest.dll", "ReflTest", "Derived")
{
    decl.Parent<ReflTest::Base>().Method<&ReflTest::Derived::Render>("Render", {}, kMethodAttrPublic | kMethodAttrVirtual);
}
QUELT_SCRIPT_CLASS(ReflTest::Finalizable, "ReflTest.dll", "ReflTest", "Finalizable")
{
    decl.Field<&ReflTest::Finalizable::payload>("payload").Finalizer(&ReflTest::Finalizable::Finalize);
}
QUELT_SCRIPT_CLASS(ReflTest::FinalizableChild, "ReflTest.dll", "ReflTest", "FinalizableChild")
{
    decl.Parent<ReflTest::Finalizable>();
}

namespace {

class ReflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateRootDomain("reflection-test");
        LoadAssembly("ReflTest.dll");
        g_Calls.clear();
    }
    void TearDown() override { Shutdown(); }

    Method* Find(const char* name, std::vector<Class*> params = {})
    {
        return ClassGetMethodExact(ClassOf<Listener>::Get(), name, params, true);
    }
    Listener* NewListener(int32_t id)
    {
        auto* l = static_cast<Listener*>(NewObject(ClassOf<Listener>::Get()));
        l->id = id;
        return l;
    }
    DelegateObject* Hit(Listener* l) { return DelegateCreate(ClassOf<Action>::Get(), l, Find("Hit")); }
};

std::string RaisedClass(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ManagedException& e) {
        return TypeGetName(&e.Get()->klass->byvalType);
    }
    return "";
}

TEST_F(ReflectionTest, CombinedDelegatesCallInOrderAndRemoveTheLastOccurrence)
{
    Listener* a = NewListener(1);
    Listener* b = NewListener(2);
    DelegateObject* list = nullptr;
    for (Listener* l : {a, b, a})
        list = DelegateCombine(list, Hit(l));
    list = DelegateCombine(list, DelegateCreate(ClassOf<Action>::Get(), nullptr, Find("Static")));
    EXPECT_EQ(DelegateInvocationList(list).size(), 4u);
    DelegateInvoke(list, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"hit 1", "hit 2", "hit 1", "static"}));

    // Removing a's call takes the later one; a list present as one run goes as a whole.
    g_Calls.clear();
    DelegateObject* fewer = DelegateRemove(list, Hit(a));
    DelegateInvoke(fewer, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"hit 1", "hit 2", "static"}));
    DelegateObject* pair = DelegateCombine(Hit(b), Hit(a));
    EXPECT_EQ(DelegateInvocationList(DelegateRemove(list, pair)).size(), 2u);
    EXPECT_EQ(DelegateRemove(list, DelegateCombine(Hit(a), Hit(a))), list);    // not one run: unchanged
    EXPECT_EQ(DelegateRemove(Hit(a), Hit(a)), nullptr);
    EXPECT_TRUE(DelegateEquals(DelegateCombine(Hit(a), Hit(b)), DelegateCombine(Hit(a), Hit(b))));
    EXPECT_FALSE(DelegateEquals(DelegateCombine(Hit(a), Hit(b)), DelegateCombine(Hit(b), Hit(a))));
    EXPECT_EQ(DelegateGetInvocationList(list)->maxLength, 4u);

    // The list survives a collection through the field that holds it.
    static DelegateObject* s_Held;
    s_Held = list;
    uint32_t handle = GCHandleNew(list, false);
    GCCollect();
    g_Calls.clear();
    DelegateInvoke(s_Held, nullptr);
    EXPECT_EQ(g_Calls.size(), 4u);
    GCHandleFree(handle);
}

TEST_F(ReflectionTest, DelegateErrorsAndExceptionsStopTheCall)
{
    Listener* a = NewListener(1);
    EXPECT_EQ(RaisedClass([&] { DelegateCreate(ClassOf<Action>::Get(), nullptr, Find("Hit")); }), "System.ArgumentException");
    EXPECT_EQ(RaisedClass([&] { DelegateCreate(ClassOf<Action>::Get(), a, nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedClass([&] { DelegateCombine(Hit(a), DelegateCreate(ClassOf<OtherAction>::Get(), a, Find("Hit"))); }),
              "System.ArgumentException");
    DelegateObject* field = nullptr;
    EXPECT_EQ(RaisedClass([&] { DelegateAtomicAdd(&field, DelegateCreate(ClassOf<OtherAction>::Get(), a, Find("Hit")), ClassOf<Action>::Get()); }),
              "System.InvalidCastException");
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(RaisedClass([&] { DelegateInvoke(nullptr, nullptr); }), "System.NullReferenceException");

    DelegateObject* list = DelegateCombine(DelegateCombine(Hit(a), DelegateCreate(ClassOf<Action>::Get(), a, Find("Raise"))), Hit(a));
    EXPECT_EQ(RaisedClass([&] { DelegateInvoke(list, nullptr); }), "System.InvalidOperationException");
    EXPECT_EQ(g_Calls, std::vector<std::string>{"hit 1"});
}

TEST_F(ReflectionTest, AtomicAddsFromSeveralThreadsAreNotLost)
{
    Listener* a = NewListener(1);
    static DelegateObject* s_Field;
    s_Field = nullptr;
    std::vector<DelegateObject*> handlers;
    for (int i = 0; i < 64; ++i)
        handlers.push_back(Hit(a));
    uint32_t keep = GCHandleNew(a, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < 64; i += 4)
                DelegateAtomicAdd(&s_Field, handlers[size_t(i)], ClassOf<Action>::Get());
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(DelegateInvocationList(s_Field).size(), 64u);
    for (int i = 0; i < 60; ++i)
        DelegateAtomicRemove(&s_Field, Hit(a), ClassOf<Action>::Get());
    EXPECT_EQ(DelegateInvocationList(s_Field).size(), 4u);
    GCHandleFree(keep);
}

TEST_F(ReflectionTest, MethodsAreFoundByExactParameterClasses)
{
    Class* listener = ClassOf<Listener>::Get();
    Class* i4 = PrimitiveClass(ElementType::I4);
    Class* r4 = PrimitiveClass(ElementType::R4);
    Method* takeInt = ClassGetMethodExact(listener, "Take", {i4});
    Method* takeFloat = ClassGetMethodExact(listener, "Take", {r4});
    ASSERT_NE(takeInt, nullptr);
    ASSERT_NE(takeFloat, nullptr);
    EXPECT_NE(takeInt, takeFloat);
    EXPECT_EQ(ClassGetMethodExact(listener, "Take", {}), nullptr);
    EXPECT_EQ(ClassGetMethodExact(listener, "Take", {PrimitiveClass(ElementType::R8)}), nullptr);
    EXPECT_NE(ClassGetMethodExact(listener, "Hidden", {}), nullptr);    // non-public instance methods count
    EXPECT_EQ(ClassGetMethodExact(listener, "Static", {}), nullptr);    // static ones only when asked
    EXPECT_NE(ClassGetMethodExact(listener, "Static", {}, true), nullptr);
    EXPECT_EQ(ClassGetMethodExact(ClassOf<Derived>::Get(), "Hit", {}), nullptr);

    Listener* a = NewListener(3);
    int32_t seven = 7;
    void* args[] = {&seven};
    DelegateInvoke(DelegateCreate(ClassOf<Action>::Get(), a, takeInt), args);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"int 7"});
}

TEST_F(ReflectionTest, InheritedAttributesFollowTheUsageDeclaration)
{
    Class* order = ClassOf<Order>::Get();
    EXPECT_EQ(ClassGetCustomAttributes(ClassOf<Derived>::Get(), order, false).size(), 0u);
    std::vector<Object*> inherited = ClassGetCustomAttributes(ClassOf<Derived>::Get(), order, true);
    ASSERT_EQ(inherited.size(), 1u);
    EXPECT_EQ(static_cast<Order*>(inherited[0])->order, 10);
    // Not inherited by its usage declaration.
    EXPECT_EQ(ClassGetCustomAttributes(ClassOf<Derived>::Get(), ClassOf<Sealed>::Get(), true).size(), 0u);
    EXPECT_EQ(ClassGetCustomAttributes(ClassOf<Base>::Get(), ClassOf<Sealed>::Get(), true).size(), 1u);

    Method* derivedRender = ClassGetMethodExact(ClassOf<Derived>::Get(), "Render", {});
    EXPECT_EQ(MethodGetCustomAttributes(derivedRender, order, false).size(), 0u);
    std::vector<Object*> fromOverride = MethodGetCustomAttributes(derivedRender, order, true);
    ASSERT_EQ(fromOverride.size(), 1u);
    EXPECT_EQ(static_cast<Order*>(fromOverride[0])->order, -5);
}

TEST_F(ReflectionTest, FinalisersRunOnTheirThreadAndKeepWhatTheyReachUntilThen)
{
    g_Finalized = 0;
    const size_t before = GCFinalizedCount();
    auto* f = static_cast<Finalizable*>(NewObject(ClassOf<FinalizableChild>::Get()));
    Listener* payload = NewListener(9);
    WriteBarrier(&f->payload, payload);
    uint32_t shortWeak = GCHandleNewWeak(payload, false);
    uint32_t longWeak = GCHandleNewWeak(f, true);
    uint32_t strong = GCHandleNew(f, false);

    GCCollectAndFinalize();
    EXPECT_EQ(g_Finalized.load(), 0);    // still reachable
    GCHandleFree(strong);

    GCCollect();
    // Unreachable: short weak handles let go at once, while the object and its
    // payload live on until its finaliser (the class's base's) has run.
    EXPECT_EQ(GCHandleGetTarget(shortWeak), nullptr);
    GCWaitForPendingFinalizers();
    EXPECT_EQ(g_Finalized.load(), 1);
    EXPECT_EQ(g_PayloadSeen, 9);
    EXPECT_EQ(GCFinalizedCount(), before + 1);
    EXPECT_NE(g_FinalizerThread, std::this_thread::get_id());
    EXPECT_EQ(GCHandleGetTarget(longWeak), f);
    GCCollect();
    EXPECT_EQ(GCHandleGetTarget(longWeak), nullptr);
    GCCollectAndFinalize();
    EXPECT_EQ(g_Finalized.load(), 1);    // a finaliser runs once
    GCHandleFree(shortWeak);
    GCHandleFree(longWeak);
}

} // namespace
