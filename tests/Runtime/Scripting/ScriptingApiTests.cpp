#include <cstring>
#include <string>
#include <thread>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "ScriptingTestSupport.h"

namespace
{
using scriptruntime::ElementType;
using scriptruntime::TypeRef;

class ScriptingApiTest : public ScriptingTest
{
};

ScriptingStringPtr Utf16(const std::u16string& text)
{
    return scriptruntime::NewStringUtf16(text.data(), text.size());
}

TEST_F(ScriptingApiTest, StringToCoreConvertsEveryForm)
{
    struct Case
    {
        const char* name;
        std::u16string input;
        std::string expected;
    };
    const std::u16string long499(499, u'\u00e9');
    const std::u16string long500(500, u'\u00e9');
    std::string e499, e500;
    for (int i = 0; i < 499; ++i) e499 += "\xC3\xA9";
    e500 = e499 + "\xC3\xA9";
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"hello", "hello"},
        {"surrogate pair", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        // An unpaired high surrogate does not swallow the next unit.
        {"high then letter", std::u16string{0xD83D, u'A'}, "\xEF\xBF\xBD" "A"},
        {"high last", std::u16string{u'x', 0xD83D}, "x\xEF\xBF\xBD"},
        {"lone low", std::u16string{0xDE00, u'y'}, "\xEF\xBF\xBDy"},
        {"499 units on the stack", long499, e499},
        {"500 units from the heap", long500, e500},
    };
    for (const Case& c : cases)
    {
        core::string s = Scripting::StringToCore(Utf16(c.input));
        EXPECT_EQ(std::string(s.c_str(), s.size()), c.expected) << c.name;
    }
    EXPECT_TRUE(Scripting::StringToCore(nullptr).empty());
    ScriptingStringPtr field = Utf16(u"in a slot");
    EXPECT_STREQ(Scripting::StringFieldToCore(&field).c_str(), "in a slot");
    EXPECT_EQ(ScriptingStringGetLength(Scripting::NewStringWithLength("abcdef", 3)), 3);
}

TEST_F(ScriptingApiTest, MethodSearchByNameCountAndFlags)
{
    std::vector<scriptruntime::ClassDecl> decls;
    decls.emplace_back("Search.dll", "S", "Base");
    decls.back().RawMethod("OnlyInBase", {}, TypeRef::Primitive(ElementType::Void), nullptr);
    decls.emplace_back("Search.dll", "S", "Derived");
    decls.back()
        .Parent("S", "Base")
        .RawMethod("Run", {TypeRef::Primitive(ElementType::I4)}, TypeRef::Primitive(ElementType::Void), nullptr)
        .GenericMethod()
        .RawMethod("Run", {TypeRef::Primitive(ElementType::I4)}, TypeRef::Primitive(ElementType::Void), nullptr,
            scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic)
        .RawMethod("Run", {}, TypeRef::Primitive(ElementType::Void), nullptr);
    auto classes = scriptruntime::DeclareClasses(std::move(decls));
    ScriptingClassPtr derived = classes[1];
    ScriptingMethodPtr staticRun = derived->methods[1];
    ScriptingMethodPtr plainRun = derived->methods[2];

    struct Case
    {
        const char* name;
        int count;
        int flags;
        ScriptingMethodPtr expected;
    } cases[] = {
        {"Run", -1, 0, staticRun},                            // open generic skipped
        {"Run", 0, 0, plainRun},
        {"Run", -1, kScriptingMethodInstanceOnly, plainRun},
        {"Run", -1, kScriptingMethodNoParameters, plainRun},
        {"Run", 1, kScriptingMethodInstanceOnly, nullptr},
        {"OnlyInBase", -1, 0, classes[0]->methods[0]},
        {"OnlyInBase", -1, kScriptingMethodThisClassOnly, nullptr},
        {"run", -1, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scripting::GetMethodByName(derived, c.name, c.count, c.flags), c.expected) << c.name << " " << c.count << " " << c.flags;
}

TEST_F(ScriptingApiTest, GCHandlesHoldOrLoseTheirTargets)
{
    ScriptingClassPtr object = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object");
    ScriptingGCHandle none;
    none.Acquire(nullptr, ScriptingGCHandle::kStrong);
    EXPECT_EQ(none.m_Handle, -1);
    EXPECT_EQ(none.GetKind(), ScriptingGCHandle::kStrong);
    none.Release();
    EXPECT_EQ(none.GetKind(), ScriptingGCHandle::kNone);

    ScriptingGCHandle strong, weak, weakOnKept;
    ScriptingObjectPtr kept = Scripting::NewObject(object);
    strong.AcquireStrong(kept);
    weak.AcquireWeak(Scripting::NewObject(object));
    weakOnKept.AcquireWeak(kept);
    EXPECT_EQ(weak.m_Object, nullptr);
    ScriptingGCCollect();
    EXPECT_EQ(strong.Resolve(), kept);
    EXPECT_EQ(weakOnKept.Resolve(), kept);
    EXPECT_EQ(weak.Resolve(), nullptr);
    strong.Release();
    ScriptingGCCollect();
    EXPECT_EQ(weakOnKept.Resolve(), nullptr);
    weak.Release();
    weakOnKept.Release();
}

TEST_F(ScriptingApiTest, ArraysAndObjectLayout)
{
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
    EXPECT_EQ(ScriptingArrayLengthU32(nullptr), 0u);
    ScriptingClassPtr object = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object");
    ScriptingArrayPtr array = Scripting::NewArray(object, 8, 3);
    EXPECT_EQ(ScriptingArrayLength(array), 3);
    ScriptingObjectPtr element = Scripting::NewObject(object);
    ScriptingArraySetObject(array, 2, element);
    EXPECT_EQ(ScriptingArrayGetObject(array, 2), element);
    EXPECT_EQ(ScriptingArrayElementAddress(array, 2, 8), reinterpret_cast<char*>(array) + 32 + 16);
    EXPECT_EQ(ScriptingArrayClassElementSize(ScriptingObjectGetClassFast(array)), 8);

    ScriptingClassPtr engineObject = ScriptingClassFromName(coreModule, "QueltEngine", "Object");
    ScriptingObjectPtr wrapper = Scripting::NewObject(engineObject);
    int native = 0;
    ScriptingObjectSetCachedPtr(wrapper, &native);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), &native);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetField(engineObject, "m_CachedPtr")), 16);
}

TEST_F(ScriptingApiTest, CachedPtrOrThrowRaisesForNullAndUnboundObjects)
{
    ScriptingClassPtr engineObject = ScriptingClassFromName(coreModule, "QueltEngine", "Object");
    ScriptingObjectPtr bound = Scripting::NewObject(engineObject);
    int native = 0;
    ScriptingObjectSetCachedPtr(bound, &native);
    EXPECT_EQ(ScriptingObjectGetCachedPtrOrThrow(&bound), &native);

    ScriptingObjectPtr destroyed = Scripting::NewObject(engineObject); // its native pointer cleared
    ScriptingObjectPtr none = nullptr;
    for (const ScriptingObjectPtr* slot : std::initializer_list<const ScriptingObjectPtr*>{&none, &destroyed, nullptr})
    {
        bool raised = false;
        try
        {
            ScriptingObjectGetCachedPtrOrThrow(slot);
        }
        catch (const scriptruntime::ManagedException& caught)
        {
            raised = true;
            EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClassFast(caught.Get())), "NullReferenceException");
            EXPECT_EQ(scriptruntime::ExceptionMessage(caught.Get()), "");
        }
        EXPECT_TRUE(raised);
    }
}

TEST_F(ScriptingApiTest, ExceptionsCarryTheirMessages)
{
    std::string longText(6000, 'x');
    ScriptingExceptionPtr e = Scripting::CreateSystemException("System", "InvalidOperationException", "%s", longText.c_str());
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClassFast(e)), "InvalidOperationException");
    EXPECT_EQ(scriptruntime::ExceptionMessage(e).size(), 5119u);
    EXPECT_EQ(scriptruntime::ExceptionMessage(Scripting::CreateArgumentException("bad %d", 7)), "bad 7");
    EXPECT_EQ(scriptruntime::ExceptionMessage(Scripting::CreateNullReferenceException()), "");
    ScriptingExceptionPtr argNull = Scripting::CreateArgumentNullException("target");
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClassFast(argNull)), "ArgumentNullException");

    // Raising unwinds native frames, running their clean-up.
    bool cleaned = false;
    try
    {
        struct Guard { bool& flag; ~Guard() { flag = true; } } guard{cleaned};
        Scripting::RaiseIndexOutOfRangeException("index %d", 4);
    }
    catch (const scriptruntime::ManagedException& caught)
    {
        EXPECT_EQ(scriptruntime::ExceptionMessage(caught.Get()), "index 4");
    }
    EXPECT_TRUE(cleaned);
}

TEST_F(ScriptingApiTest, IncrementalCollectionBudget)
{
    scriptruntime::GCSetIncremental(false);
    EXPECT_FALSE(ScriptingGCCollectIncremental(1000000));
    scriptruntime::GCSetIncremental(true);
    const size_t before = scriptruntime::GCCollectionCount();
    EXPECT_TRUE(ScriptingGCCollectIncremental(0));
    EXPECT_EQ(scriptruntime::GCCollectionCount(), before);
    const int64_t slice = ScriptingGCGetTimeSlice();
    EXPECT_FALSE(ScriptingGCCollectIncremental(1000000));
    EXPECT_EQ(ScriptingGCGetTimeSlice(), slice);
    scriptruntime::GCSetIncremental(false);
}

TEST_F(ScriptingApiTest, ExecutionScopeAttachesForeignThreads)
{
    bool attachedBefore = true, attachedAfter = false;
    int depthInside = 0;
    std::thread worker([&] {
        attachedBefore = ScriptingThreadIsAttached();
        {
            ScriptingExecutionScope scope(Scripting::GetCurrentDomain());
            depthInside = ManagedTempMemScope::Depth();
        }
        attachedAfter = ScriptingThreadIsAttached();
    });
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_EQ(depthInside, 1);
    EXPECT_TRUE(attachedAfter);
}
} // namespace
