// The array conversions the internal calls share: arrays of engine-object
// wrappers and the borrowed byte view of a script byte array.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Scripting/BindingConversions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptingTestSupport.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/TypeManager.h"

// A native engine object class with a script class of the same name.
class ConversionWidget : public Object
{
    REGISTER_CLASS(ConversionWidget);

public:
    ConversionWidget(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
IMPLEMENT_REGISTER_CLASS(ConversionWidget, 990002, Object, ClassRegistrationOptions().Module("Core"));

namespace
{
class BindingConversionsTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        static bool objectModel = (InitializeObjectModel(), true);
        (void)objectModel;
        ScriptingTest::SetUp();
        static bool declared = false;
        if (!declared)
        {
            declared = true;
            std::vector<scriptruntime::ClassDecl> d;
            d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "ConversionWidget");
            d.back().Parent("QueltEngine", "Object");
            scriptruntime::DeclareClasses(std::move(d));
        }
        ClearCommonScriptingClasses(manager->GetCommonClasses());
        BuildCommonScriptingClasses(manager->GetCommonClasses(), nullptr);
        manager->BuildNativeClassMap();
    }
    static ScriptingArrayPtr NewBytes(std::initializer_list<uint8_t> bytes)
    {
        ScriptingArrayPtr array = Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Byte"), 1, bytes.size());
        if (bytes.size() != 0)
            std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes.begin(), bytes.size());
        return array;
    }
};

TEST_F(BindingConversionsTest, WrapperArrayHoldsEachObjectsOwnWrapperAndOwnsNoObject)
{
    const Type* type = ConversionWidget::GetTypeStatic();
    ScriptingClassPtr mapped = manager->GetScriptClassForNativeType(type->runtimeTypeIndex);
    ASSERT_NE(mapped, nullptr);
    ConversionWidget* first = Object::Produce<ConversionWidget>();
    ConversionWidget* second = Object::Produce<ConversionWidget>();

    dynamic_array<::Object*> objects;
    objects.push_back(first);
    objects.push_back(nullptr);
    objects.push_back(second);
    ScriptingArrayPtr array = Scripting::NewWrapperArray(objects, type);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingArrayLength(array), 3);
    EXPECT_EQ(ScriptingObjectGetClassFast(reinterpret_cast<ScriptingObjectPtr>(array)), ScriptingArrayClassOf(mapped, 1));
    EXPECT_EQ(ScriptingArrayGetObject(array, 0), first->GetCachedScriptingObject());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(array, 0)), first);
    EXPECT_EQ(ScriptingArrayGetObject(array, 1), nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(array, 2)), second);
    // A second conversion reuses the same wrappers.
    ScriptingArrayPtr again = Scripting::NewWrapperArray(objects, type);
    EXPECT_EQ(ScriptingArrayGetObject(again, 2), ScriptingArrayGetObject(array, 2));

    // Destroying an object leaves the array with a destroyed wrapper, not a dangling one.
    ScriptingGCHandle held;
    held.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
    Object::Delete(second);
    ScriptingGCCollect();
    EXPECT_EQ(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(array, 2)), nullptr);
    held.Release();
    // Collecting the array leaves the objects alive.
    ScriptingGCCollect();
    EXPECT_NE(Object::IDToPointer(first->GetInstanceID()), nullptr);
    Object::Delete(first);

    EXPECT_EQ(ScriptingArrayLength(Scripting::NewWrapperArray(dynamic_array<::Object*>(), type)), 0);
    EXPECT_EQ(Scripting::NewWrapperArray(objects, nullptr), nullptr) << "no script class: no array, and nothing written";
}

TEST_F(BindingConversionsTest, ByteViewBorrowsTheArrayAndKeepsItThroughACollection)
{
    ScriptingGCHandle watch;
    {
        ScriptingArrayPtr array = NewBytes({1, 2, 250, 0, 7});
        watch.AcquireWeak(reinterpret_cast<ScriptingObjectPtr>(array));
        ScriptingByteArrayView view(array);
        EXPECT_EQ(view.size(), 5u);
        EXPECT_EQ(view.data(), ScriptingArrayElementAddress(array, 0, 1)) << "no copy";
        EXPECT_FALSE(view.Get().owns_data());
        EXPECT_EQ(view.Get().get_memory_label(), kMemDynamicArray);

        // Nothing else refers to the array now; the view keeps it through a collection.
        ScriptingGCCollect();
        EXPECT_EQ(watch.Resolve(), reinterpret_cast<ScriptingObjectPtr>(array));
        EXPECT_EQ(view.data()[2], 250);
        // What leaves the call is a copy that owns its bytes.
        dynamic_array<uint8_t> copy = view.Get();
        EXPECT_TRUE(copy.owns_data());
        EXPECT_NE(copy.data(), view.data());
        EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.end()), (std::vector<uint8_t>{1, 2, 250, 0, 7}));
    }
    // The view let go and freed nothing of the array's: the collector takes it.
    ScriptingGCCollect();
    EXPECT_EQ(watch.Resolve(), nullptr);
    watch.Release();

    for (ScriptingArrayPtr array : {static_cast<ScriptingArrayPtr>(nullptr), NewBytes({})})
    {
        ScriptingByteArrayView view(array);
        EXPECT_TRUE(view.empty());
        EXPECT_EQ(view.data(), nullptr);
    }
}
} // namespace
