#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <atomic>
#include <thread>
#include <vector>

using namespace scriptruntime;

namespace TestGame {

struct Vec2 {
    float x, y;
};

enum class Mode : int32_t { Idle = 0, Run = 3 };

struct Node : Object {
    int32_t value;
    Node* next;
    String* label;
    Vec2 position;

    int32_t Add(int32_t amount) { value += amount; return value; }
    int32_t get_value() const { return value; }
    void set_value(int32_t v) { value = v; }
    int32_t Doubled() { return QUELT_SCRIPT_ICALL(int32_t (*)(int32_t), "TestGame.Node::Double_Internal")(value); }
    void Fail(String* why) { Throw("System", "InvalidOperationException", StringToUtf8(why).c_str()); }
    void SetFlag(bool& flag) { flag = !flag; }
    void MakeNext(Node*& out) { out = static_cast<Node*>(NewObject(ClassOf<Node>::Get())); }
    static Node* Make(int32_t value)
    {
        auto* n = static_cast<Node*>(NewObject(ClassOf<Node>::Get()));
        n->value = value;
        return n;
    }
    static Vec2 Swap(Vec2 v) { return Vec2{v.y, v.x}; }
    static Mode Next(Mode m) { return m == Mode::Idle ? Mode::Run : Mode::Idle; }
    static void Explode() { throw std::runtime_error("native failure"); }
    static int32_t CallFail(Node* n)
    {
        void* args[] = {NewStringUtf8("inner", 5)};
        Method* fail = nullptr;
        for (Method* m : ClassOf<Node>::Get()->methods)
            if (m->name == "Fail")
                fail = m;
        Invoke(fail, n, args, nullptr); // no out-slot: propagates
        return 1;
    }
    static Node* s_Root;
};
Node* Node::s_Root = nullptr;

struct Leaf : Node {
    int32_t extra;
    int32_t Add(int32_t amount) { extra += amount; return -1; }
};

} // namespace TestGame

QUELT_SCRIPT_CLASS(TestGame::Vec2, "TestGame.dll", "TestGame", "Vec2")
{
    decl.Field<&TestGame::Vec2::x>("x").Field<&TestGame::Vec2::y>("y");
}
QUELT_SCRIPT_CLASS(TestGame::Mode, "TestGame.dll", "TestGame", "Mode") {}
QUELT_SCRIPT_CLASS(TestGame::Node, "TestGame.dll", "TestGame", "Node")
{
    decl.Field<&TestGame::Node::value>("value")
        .Field<&TestGame::Node::next>("next")
        .Field<&TestGame::Node::label>("label")
        .Field<&TestGame::Node::position>("position")
        .StaticField("s_Root", &TestGame::Node::s_Root)
        .Method<&TestGame::Node::Add>("Add", {"amount"}, kMethodAttrPublic | kMethodAttrVirtual)
        .Method<&TestGame::Node::Fail>("Fail", {"why"})
        .Method<&TestGame::Node::SetFlag>("SetFlag", {"flag"})
        .Method<&TestGame::Node::MakeNext>("MakeNext", {"result"})
        .Method<&TestGame::Node::Make>("Make", {"value"})
        .Method<&TestGame::Node::Swap>("Swap")
        .Method<&TestGame::Node::Next>("Next")
        .Method<&TestGame::Node::Explode>("Explode")
        .Method<&TestGame::Node::CallFail>("CallFail")
        .Property<&TestGame::Node::get_value, &TestGame::Node::set_value>("value")
        .Method<&TestGame::Node::Doubled>("Doubled");
}
QUELT_SCRIPT_CLASS(TestGame::Leaf, "TestGame.dll", "TestGame", "Leaf")
{
    decl.Parent<TestGame::Node>().Field<&TestGame::Leaf::extra>("extra").Method<&TestGame::Leaf::Add>("Add", {"amount"});
}

namespace {

Method* FindMethod(Class* k, const char* name)
{
    for (Method* m : k->methods)
        if (m->name == name)
            return m;
    return nullptr;
}

class ScriptRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateRootDomain("test");
        ASSERT_NE(LoadAssembly("Managed/TestGame.dll"), nullptr);
        node = ClassFromName(FindImage("TestGame.dll"), "TestGame", "Node");
        ASSERT_NE(node, nullptr);
    }
    void TearDown() override { Shutdown(); }
    Class* node = nullptr;
};

TEST_F(ScriptRuntimeTest, LayoutsMatchTheFixedOffsets)
{
    String* s = NewStringUtf8("abc", 3);
    auto* raw = reinterpret_cast<unsigned char*>(s);
    int32_t length;
    std::memcpy(&length, raw + 16, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(reinterpret_cast<char16_t*>(raw + 20)[1], u'b');

    Array* a = NewArray(PrimitiveClass(ElementType::I4), 5);
    uint32_t alen;
    std::memcpy(&alen, reinterpret_cast<unsigned char*>(a) + 24, 4);
    EXPECT_EQ(alen, 5u);
    EXPECT_EQ(a->klass->elementSize, 4);
    EXPECT_EQ(ArrayElements(a), reinterpret_cast<unsigned char*>(a) + 32);

    Class* vec = ClassFromName(FindImage("TestGame.dll"), "TestGame", "Vec2");
    ASSERT_NE(vec, nullptr);
    EXPECT_TRUE(vec->valueType);
    EXPECT_EQ(vec->instanceSize, 16 + 8);
    EXPECT_EQ(ClassGetFieldFromName(vec, "y")->offset, 20);
    TestGame::Vec2 v{1.5f, 2.5f};
    Object* boxed = Box(vec, &v);
    EXPECT_EQ(static_cast<TestGame::Vec2*>(Unbox(boxed))->y, 2.5f);

    EXPECT_EQ(ClassGetFieldFromName(node, "value")->offset, static_cast<int32_t>(offsetof(TestGame::Node, value)));
    EXPECT_EQ(node->instanceSize, static_cast<int32_t>(sizeof(TestGame::Node)));
    Class* mode = ClassFromName(FindImage("TestGame.dll"), "TestGame", "Mode");
    EXPECT_TRUE(mode->isEnum);
    EXPECT_EQ(ClassArrayElementSize(mode), 4);
}

TEST_F(ScriptRuntimeTest, ElementSizesByClass)
{
    struct Case { ElementType kind; int32_t size; } cases[] = {
        {ElementType::Boolean, 1}, {ElementType::U1, 1}, {ElementType::I2, 2}, {ElementType::Char, 2},
        {ElementType::I4, 4}, {ElementType::R4, 4}, {ElementType::I8, 8}, {ElementType::R8, 8},
        {ElementType::String, 8}, {ElementType::Object, 8}, {ElementType::I, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassArrayElementSize(PrimitiveClass(c.kind)), c.size) << static_cast<int>(c.kind);
}

TEST_F(ScriptRuntimeTest, StringsRoundTripWithSurrogatesAndBadInput)
{
    struct Case { const char* utf8; size_t units; const char* back; } cases[] = {
        {"", 0, ""},
        {"h\xC3\xA9llo", 5, "h\xC3\xA9llo"},
        {"\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},   // one code point, a surrogate pair
        {"a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},           // invalid byte -> U+FFFD
        {"\xE2\x82", 1, "\xEF\xBF\xBD"},                  // truncated sequence
    };
    for (const Case& c : cases) {
        String* s = NewStringUtf8(c.utf8, std::strlen(c.utf8));
        EXPECT_EQ(static_cast<size_t>(s->length), c.units) << c.utf8;
        EXPECT_EQ(StringToUtf8(s), c.back);
    }
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
    EXPECT_EQ(StringToUtf8(NewStringUtf16(lone, 4)), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST_F(ScriptRuntimeTest, InvocationWithEveryArgumentForm)
{
    auto* n = static_cast<TestGame::Node*>(NewObject(node));
    Object* exc = reinterpret_cast<Object*>(1);
    int32_t amount = 5;
    void* args[] = {&amount};
    Object* r = Invoke(FindMethod(node, "Add"), n, args, &exc);
    EXPECT_EQ(exc, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(r)), 5);

    bool flag = false;
    void* flagArgs[] = {&flag};
    EXPECT_EQ(Invoke(FindMethod(node, "SetFlag"), n, flagArgs, &exc), nullptr);
    EXPECT_TRUE(flag);

    TestGame::Node* made = nullptr;
    void* outArgs[] = {&made};
    Invoke(FindMethod(node, "MakeNext"), n, outArgs, &exc);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, node);

    int32_t seven = 7;
    void* staticArgs[] = {&seven};
    auto* m = static_cast<TestGame::Node*>(Invoke(FindMethod(node, "Make"), nullptr, staticArgs, &exc));
    EXPECT_EQ(m->value, 7);

    TestGame::Vec2 v{1, 2};
    void* vecArgs[] = {&v};
    Object* swapped = Invoke(FindMethod(node, "Swap"), nullptr, vecArgs, &exc);
    EXPECT_EQ(static_cast<TestGame::Vec2*>(Unbox(swapped))->x, 2);

    TestGame::Mode mode = TestGame::Mode::Idle;
    void* modeArgs[] = {&mode};
    Object* next = Invoke(FindMethod(node, "Next"), nullptr, modeArgs, &exc);
    EXPECT_EQ(next->klass->name, "Mode");
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(next)), 3);
}

TEST_F(ScriptRuntimeTest, ExceptionsLandInTheOutSlot)
{
    auto* n = static_cast<TestGame::Node*>(NewObject(node));
    Object* exc = nullptr;
    void* args[] = {NewStringUtf8("bad state", 9)};
    EXPECT_EQ(Invoke(FindMethod(node, "Fail"), n, args, &exc), nullptr);
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(exc->klass->name, "InvalidOperationException");
    EXPECT_EQ(ExceptionMessage(exc), "bad state");
    EXPECT_NE(ExceptionStackTrace(exc).find("  at TestGame.Node.Fail (System.String why) [0x00000] in <filename unknown>:0"),
              std::string::npos);

    // A C++ exception inside script code becomes System.Exception.
    EXPECT_EQ(Invoke(FindMethod(node, "Explode"), nullptr, nullptr, &exc), nullptr);
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(exc->klass->name, "Exception");
    EXPECT_EQ(ExceptionMessage(exc), "native failure");

    // A nested call without an out-slot propagates to the outer boundary.
    void* outerArgs[] = {n};
    EXPECT_EQ(Invoke(FindMethod(node, "CallFail"), nullptr, outerArgs, &exc), nullptr);
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(ExceptionMessage(exc), "inner");
    std::string trace = ExceptionStackTrace(exc);
    EXPECT_LT(trace.find("Node.Fail"), trace.find("Node.CallFail"));

    // Calling an instance method on null, and a missing method, never crash.
    EXPECT_EQ(Invoke(FindMethod(node, "Add"), nullptr, args, &exc), nullptr);
    EXPECT_EQ(exc->klass->name, "NullReferenceException");
    EXPECT_EQ(Invoke(nullptr, nullptr, nullptr, &exc), nullptr);
    EXPECT_EQ(exc->klass->name, "MissingMethodException");

    EXPECT_THROW(Raise(NewArgumentNullException("value")), ManagedException);
}

TEST_F(ScriptRuntimeTest, VirtualDispatchAndSubclassTests)
{
    Class* leaf = ClassFromName(FindImage("TestGame.dll"), "TestGame", "Leaf");
    auto* l = static_cast<TestGame::Leaf*>(NewObject(leaf));
    Method* impl = ClassGetVirtualMethod(leaf, FindMethod(node, "Add"));
    EXPECT_EQ(impl->klass, leaf);
    EXPECT_TRUE(ClassIsSubclassOf(leaf, node, false));
    EXPECT_FALSE(ClassIsSubclassOf(node, leaf, false));
    Class* object = ClassFromName(GetCorlib(), "System", "Object");
    EXPECT_TRUE(ClassIsSubclassOf(leaf, object, false));
    Class* list = ClassFromName(GetCorlib(), "System.Collections.Generic", "List`1");
    Class* ilist = ClassFromName(GetCorlib(), "System.Collections", "IList");
    EXPECT_TRUE(ClassIsSubclassOf(list, ilist, true));
    EXPECT_FALSE(ClassIsSubclassOf(list, ilist, false));
    EXPECT_EQ(ClassGetFieldFromName(list, "_items")->offset, 16);
    EXPECT_TRUE(list->genericDefinition);
    (void)l;

    // An interface method invoked on an object runs the class's implementation.
    ClassDecl counter("TestGame.dll", "TestGame", "Counter");
    counter.Implements("System.Collections", "IEnumerator")
        .RawMethod("MoveNext", {}, TypeRef::Primitive(ElementType::Boolean), [](const Method*, void*, void**) -> Object* {
            bool more = true;
            return Box(PrimitiveClass(ElementType::Boolean), &more);
        });
    Class* counterClass = DeclareClass(std::move(counter));
    Class* enumerator = ClassFromName(GetCorlib(), "System.Collections", "IEnumerator");
    EXPECT_TRUE(ClassIsSubclassOf(counterClass, enumerator, true));
    Method* moveNext = FindMethod(enumerator, "MoveNext");
    EXPECT_EQ(ClassGetVirtualMethod(counterClass, moveNext)->klass, counterClass);
    Object* exc = nullptr;
    Object* result = Invoke(moveNext, NewObject(counterClass), nullptr, &exc);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(Unbox(result)));
}

TEST_F(ScriptRuntimeTest, CollectionKeepsReachableObjectsOnly)
{
    auto* kept = static_cast<TestGame::Node*>(NewObject(node));
    kept->next = static_cast<TestGame::Node*>(NewObject(node));
    kept->next->label = NewStringUtf8("child", 5);
    uint32_t strong = GCHandleNew(kept, true);

    Object* lost = NewObject(node);
    uint32_t weak = GCHandleNewWeak(lost, false);
    uint32_t weakOnKept = GCHandleNewWeak(kept, false);

    TestGame::Node::s_Root = static_cast<TestGame::Node*>(NewObject(node));
    Array* arr = NewArray(node, 2);
    static_cast<Object**>(ArrayElements(arr))[1] = NewObject(node);
    uint32_t arrHandle = GCHandleNew(arr, false);

    size_t before = GCLiveObjectCount();
    GCCollect();
    EXPECT_EQ(GCHandleGetTarget(weak), nullptr);
    EXPECT_EQ(GCHandleGetTarget(weakOnKept), kept);
    EXPECT_EQ(GCHandleGetTarget(strong), kept);
    EXPECT_EQ(StringToUtf8(kept->next->label), "child");
    EXPECT_EQ(static_cast<Object**>(ArrayElements(arr))[1]->klass, node);
    EXPECT_EQ(GCLiveObjectCount(), before - 1);

    GCHandleFree(strong);
    GCHandleFree(arrHandle);
    TestGame::Node::s_Root = nullptr;
    GCCollect();
    EXPECT_EQ(GCHandleGetTarget(weakOnKept), nullptr);
}

TEST_F(ScriptRuntimeTest, LivenessReportsReachableObjectsOfTheFilterClass)
{
    auto* root = static_cast<TestGame::Node*>(NewObject(node));
    root->next = static_cast<TestGame::Node*>(NewObject(node));
    root->next->next = root; // a cycle is walked once
    root->label = NewStringUtf8("not a node", 10);
    TestGame::Node::s_Root = static_cast<TestGame::Node*>(NewObject(node));
    NewObject(node); // unreachable

    static std::vector<int> batches;
    batches.clear();
    auto report = +[](Object**, int count, void*) { batches.push_back(count); };
    LivenessState* state = LivenessBegin(node, 2, report, nullptr, nullptr, nullptr);
    LivenessFromRoot(root, state);
    LivenessFromStatics(state);
    LivenessEnd(state);
    EXPECT_EQ(batches, (std::vector<int>{2, 1}));
    TestGame::Node::s_Root = nullptr;
}

TEST_F(ScriptRuntimeTest, PropertiesAndInternalCallsFromScriptCode)
{
    auto* n = static_cast<TestGame::Node*>(NewObject(node));
    Object* exc = nullptr;
    int32_t v = 21;
    void* args[] = {&v};
    Invoke(FindMethod(node, "set_value"), n, args, &exc);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(Invoke(FindMethod(node, "get_value"), n, nullptr, &exc))), 21);
    // Unbound: the script call raises MissingMethodException naming the call.
    EXPECT_EQ(Invoke(FindMethod(node, "Doubled"), n, nullptr, &exc), nullptr);
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(exc->klass->name, "MissingMethodException");
    AddInternalCall("TestGame.Node::Double_Internal", reinterpret_cast<const void*>(+[](int32_t x) { return x * 2; }));
    Object* r = Invoke(FindMethod(node, "Doubled"), n, nullptr, &exc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(r)), 42);
}

TEST_F(ScriptRuntimeTest, InternalCallsResolveWithOrWithoutSignature)
{
    static int called = 0;
    auto fn = +[](int32_t i) { called = i; };
    AddInternalCall("QueltEngine.Transform::GetChild", reinterpret_cast<const void*>(fn));
    auto found = reinterpret_cast<void (*)(int32_t)>(
        const_cast<void*>(LookupInternalCall("QueltEngine.Transform::GetChild(System.Int32)")));
    ASSERT_NE(found, nullptr);
    found(4);
    EXPECT_EQ(called, 4);
    EXPECT_EQ(LookupInternalCall("QueltEngine.Transform::Missing"), nullptr);
    try {
        ResolveInternalCall("QueltEngine.Transform::Missing(System.Int32)");
        FAIL();
    } catch (const ManagedException& e) {
        EXPECT_NE(std::string(e.what()).find("QueltEngine.Transform::Missing"), std::string::npos);
    }
}

TEST_F(ScriptRuntimeTest, RunTimeDeclarationsWithNestingAndAttributes)
{
    std::vector<ClassDecl> decls;
    decls.emplace_back("Dyn.dll", "Dyn", "MarkAttribute");
    decls.back().Parent("System", "Attribute").Field("m_Order", TypeRef::Primitive(ElementType::I4));
    decls.emplace_back("Dyn.dll", "Dyn", "Outer");
    decls.back().Attribute(TypeRef::Named("Dyn", "MarkAttribute"), [](Object* o) {
        int32_t order = 42;
        SetFieldValue(o, ClassGetFieldFromName(o->klass, "m_Order"), &order);
    });
    decls.emplace_back("Dyn.dll", "Dyn", "Inner");
    decls.back().NestedIn("Outer").Field("ref", TypeRef::Primitive(ElementType::Object));
    auto classes = DeclareClasses(std::move(decls));
    Class* outer = classes[1];
    ASSERT_EQ(outer->nestedClasses.size(), 1u);
    EXPECT_EQ(outer->nestedClasses[0]->declaringClass, outer);
    EXPECT_EQ(ClassFromName(FindImage("Dyn.dll"), "Dyn", "Inner"), nullptr);
    EXPECT_EQ(outer->nestedClasses[0]->referenceOffsets, std::vector<int32_t>{16});

    Class* mark = classes[0];
    AttributeInfo info = AttributesFromClass(outer);
    EXPECT_TRUE(AttributesHas(info, mark));
    EXPECT_TRUE(AttributesHas(info, ClassFromName(GetCorlib(), "System", "Attribute")));
    Object* a = AttributesGet(info, mark);
    int32_t order = 0;
    GetFieldValue(a, ClassGetFieldFromName(mark, "m_Order"), &order);
    EXPECT_EQ(order, 42);
    Array* all = AttributesConstruct(info);
    EXPECT_EQ(all->maxLength, 1u);
    EXPECT_EQ(AttributesFromClass(mark), -1);
    EXPECT_FALSE(AttributesHas(-1, mark));

    Object* t = ClassGetTypeObject(outer);
    EXPECT_EQ(ClassGetTypeObject(outer), t);
    EXPECT_EQ(ClassFromTypeObject(t), outer);
    EXPECT_EQ(TypeGetName(&outer->nestedClasses[0]->byvalType), "Dyn.Outer+Inner");
}

} // namespace

namespace
{
int32_t SlotFirst(int32_t v) { return v + 1; }
int32_t SlotSecond(int32_t v) { return v + 2; }
using SlotFn = int32_t (*)(int32_t);
SlotFn SlotSiteA() { return QUELT_SCRIPT_ICALL(SlotFn, "TestGame.Slot::Step(System.Int32)"); }
SlotFn SlotSiteB() { return QUELT_SCRIPT_ICALL(SlotFn, "TestGame.Slot::Step(System.Int32)"); }
SlotFn SlotRaceSite() { return QUELT_SCRIPT_ICALL(SlotFn, "TestGame.Slot::Race(System.Int32)"); }
} // namespace

// A miss raises the whole text on every call and keeps nothing; the first hit
// fills the one slot that every call site of the same text reads, so a later
// registration under the name changes nothing for them.
TEST_F(ScriptRuntimeTest, WrapperSlotIsSharedFilledOnceAndNeverKeepsAMiss)
{
    for (int i = 0; i < 2; ++i) {
        try {
            SlotSiteA();
            FAIL() << "an unregistered call resolved";
        } catch (const ManagedException& e) {
            ASSERT_NE(e.Get(), nullptr);
            EXPECT_EQ(e.Get()->klass->name, "MissingMethodException");
            EXPECT_NE(std::string(e.what()).find("TestGame.Slot::Step(System.Int32)"), std::string::npos) << e.what();
        }
    }
    AddInternalCall("TestGame.Slot::Step", reinterpret_cast<const void*>(&SlotFirst));
    EXPECT_EQ(SlotSiteA()(1), 2);
    AddInternalCall("TestGame.Slot::Step", reinterpret_cast<const void*>(&SlotSecond));
    EXPECT_EQ(SlotSiteA()(1), 2) << "the slot is filled once";
    EXPECT_EQ(SlotSiteB()(1), 2) << "a second call site of the same text reads the same slot";
}

TEST_F(ScriptRuntimeTest, WrapperSlotResolvesConsistentlyFromManyThreads)
{
    AddInternalCall("TestGame.Slot::Race", reinterpret_cast<const void*>(&SlotFirst));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                if (SlotRaceSite()(i) != i + 1)
                    ++wrong;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
