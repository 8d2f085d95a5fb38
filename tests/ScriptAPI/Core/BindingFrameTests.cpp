// The frame every internal call stands on: resolution by signature text then
// name, the null-reference form, one wrapper per native object, string
// conversion, exceptions raised after the engine call, scratch scopes, value
// array marshalling and the table of registered names.
#include "ScriptApiTestSupport.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace
{
int32_t Twice(int32_t v) { return 2 * v; }
int32_t Thrice(int32_t v) { return 3 * v; }
} // namespace

TEST_F(ScriptApiTest, CallsResolveBySignatureTextThenByNameAndAMissIsNotKept)
{
    sr::AddInternalCall("ScriptApiTests.Probe::Scale", reinterpret_cast<const void*>(&Twice));
    sr::AddInternalCall("ScriptApiTests.Probe::Scale(System.Single)", reinterpret_cast<const void*>(&Thrice));
    EXPECT_EQ(sr::ResolveInternalCall("ScriptApiTests.Probe::Scale(System.Int32)"), reinterpret_cast<const void*>(&Twice));
    EXPECT_EQ(sr::ResolveInternalCall("ScriptApiTests.Probe::Scale(System.Single)"), reinterpret_cast<const void*>(&Thrice));

    const char* missing = "ScriptApiTests.Probe::Later(QueltEngine.Object,System.Single)";
    EXPECT_EQ(Raised([&] { sr::ResolveInternalCall(missing); }),
              std::make_pair(std::string("System.MissingMethodException"), std::string(missing)));
    sr::AddInternalCall("ScriptApiTests.Probe::Later", reinterpret_cast<const void*>(&Twice));
    EXPECT_EQ(sr::ResolveInternalCall(missing), reinterpret_cast<const void*>(&Twice)) << "a miss leaves nothing behind";
}

TEST_F(ScriptApiTest, NullAndDestroyedSelfRaiseTheSameEmptyNullReference)
{
    QE::GameObject* go = NewGameObject("doomed");
    QE::Transform* t = go->get_transform();
    QueltEngine::Object::DestroyImmediate(go);
    ASSERT_TRUE(QueltEngine::Object::IsNull(go));
    const std::pair<std::string, std::string> expected{"System.NullReferenceException", ""};
    auto getName = QUELT_SCRIPT_ICALL(sr::String* (*)(sr::Object*), "QueltEngine.Object::GetName(QueltEngine.Object)");
    auto getLayer = QUELT_SCRIPT_ICALL(int32_t (*)(sr::Object*), "QueltEngine.GameObject::get_layer()");
    auto getPosition = QUELT_SCRIPT_ICALL(void (*)(sr::Object*, QueltEngine::Vector3*), "QueltEngine.Transform::get_position_Injected(QueltEngine.Vector3&)");
    auto getChild = QUELT_SCRIPT_ICALL(sr::Object* (*)(sr::Object*, int32_t), "QueltEngine.Transform::GetChild(System.Int32)");
    for (bool destroyed : {true, false})
    {
        sr::Object* g = destroyed ? go : nullptr;
        sr::Object* tr = destroyed ? t : nullptr;
        QueltEngine::Vector3 v{};
        EXPECT_EQ(Raised([&] { getName(g); }), expected);
        EXPECT_EQ(Raised([&] { getLayer(g); }), expected);
        EXPECT_EQ(Raised([&] { getPosition(tr, &v); }), expected);
        EXPECT_EQ(Raised([&] { getChild(tr, 0); }), expected);
    }
    // The calls that make no self check answer even for a destroyed transform.
    EXPECT_EQ(QUELT_SCRIPT_ICALL(int32_t (*)(QE::Transform*), "QueltEngine.Transform::GetRotationOrderInternal()")(t), 0);
    EXPECT_FALSE(QUELT_SCRIPT_ICALL(bool (*)(QE::Transform*), "QueltEngine.Transform::IsNonUniformScaleTransform()")(t));
}

TEST_F(ScriptApiTest, EveryReturnOfANativeObjectGivesItsOneWrapperAlsoFromTwoThreads)
{
    QE::GameObject* go = NewGameObject("shared");
    ::GameObject* native = static_cast<::GameObject*>(go->m_CachedPtr);
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(native), go);
    EXPECT_EQ(go->get_transform(), go->get_transform());

    // A component that has no wrapper yet, bound by two threads at once.
    for (int round = 0; round < 20; ++round)
    {
        ::Transform* t = native->QueryComponent<::Transform>();
        t->SetCachedScriptingObject(nullptr);
        std::atomic<int> ready{0};
        ScriptingObjectPtr seen[2] = {nullptr, nullptr};
        auto bind = [&](int i) {
            sr::ThreadAttach(sr::GetDomain());
            ++ready;
            while (ready.load() < 2)
            {
            }
            seen[i] = Scripting::GetOrCreateScriptingWrapper(t);
        };
        std::thread a(bind, 0), b(bind, 1);
        a.join();
        b.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(seen[0]), t);
    }
}

TEST_F(ScriptApiTest, StringArgumentsConvertOnTheStackAndTheHeapAndNullIsEmpty)
{
    QE::GameObject* go = NewGameObject("named");
    for (size_t length : {size_t(1), size_t(499), size_t(500), size_t(4000)})
    {
        std::u16string units(length, u'\u00e9'); // two UTF-8 bytes each
        units[length - 1] = u'\u4e2d';           // three
        sr::String* name = sr::NewStringUtf16(units.data(), units.size());
        go->set_name(name);
        EXPECT_EQ(sr::StringView(go->get_name()), std::u16string_view(units)) << length;
    }
    go->set_name(nullptr);
    EXPECT_EQ(Utf8(go->get_name()), "");
}

TEST_F(ScriptApiTest, AnEngineFailureRaisesAfterTheCallReturned)
{
    QE::GameObject* parent = NewGameObject("parent");
    NewGameObject("child", parent->get_transform());
    const std::pair<std::string, std::string> outOfBounds{"QueltEngine.QueltException", "Transform child out of bounds"};
    EXPECT_EQ(Raised([&] { parent->get_transform()->GetChild(-1); }), outOfBounds);
    EXPECT_EQ(Raised([&] { parent->get_transform()->GetChild(1); }), outOfBounds);
    EXPECT_EQ(Utf8(parent->get_transform()->GetChild(0)->get_name()), "child");
}

TEST(ManagedTempMemScopeTest, ScopesNestPerThreadAndBlocksAreReused)
{
    EXPECT_EQ(ManagedTempMemScope::Current(), nullptr);
    {
        ManagedTempMemScope outer;
        void* a = outer.Allocate(100);
        EXPECT_TRUE(outer.GetAllocator().InBuffer(a));
        void* big = outer.Allocate(ManagedTempMemScope::kBlockSize * 2); // beyond the block: the fallback, freed at close
        EXPECT_FALSE(outer.GetAllocator().InBuffer(big));
        {
            ManagedTempMemScope inner;
            EXPECT_EQ(ManagedTempMemScope::Current(), &inner);
            EXPECT_EQ(ManagedTempMemScope::Depth(), 2);
            EXPECT_NE(&inner.GetAllocator(), &outer.GetAllocator());
            std::thread([] { EXPECT_EQ(ManagedTempMemScope::Current(), nullptr) << "each thread has its own"; }).join();
        }
        EXPECT_EQ(ManagedTempMemScope::Current(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::Current(), nullptr);
    const size_t created = ManagedTempMemScope::CreatedBlockCount();
    for (int i = 0; i < 100; ++i)
    {
        ManagedTempMemScope s;
        EXPECT_EQ(s.GetAllocator().GetTop(), nullptr) << "a reused block comes back empty";
        s.Allocate(64);
    }
    EXPECT_EQ(ManagedTempMemScope::CreatedBlockCount(), created);
}

namespace
{
sr::Array* ScriptArray(const char* nameSpace, const char* name, uint32_t length)
{
    return sr::NewArray(sr::FindClassAnywhere(nameSpace, name), length);
}
} // namespace

TEST_F(ScriptApiTest, ValueArraysAreBorrowedAndResultsCopiedBitForBit)
{
    // Arguments: views of the script storage; null and empty read as empty.
    EXPECT_EQ(Marshalling::ArrayArgument<float>(nullptr).ToNative().size(), 0u);
    EXPECT_EQ(Marshalling::ArrayArgument<float>(ScriptArray("System", "Single", 0)).ToNative().data(), nullptr);
    sr::Array* floats = ScriptArray("System", "Single", 3);
    dynamic_array<float> view = Marshalling::ArrayArgument<float>(floats).ToNative();
    EXPECT_EQ(view.data(), sr::ArrayElements(floats));
    EXPECT_EQ(view.size(), 3u);
    EXPECT_FALSE(view.owns_data());

    // Results: a new array of the element class, empty never null.
    sr::Array* none = Marshalling::ArrayResult<int32_t>::ToScript(dynamic_array<int32_t>());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(none->maxLength), 0u);
    const ColorRGBAf colours[3] = {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {-0.0f, 0, 1, 0.25f}};
    sr::Array* result = Marshalling::ArrayResult<ColorRGBAf>::ToScript(colours, 3);
    EXPECT_EQ(result->klass->elementClass, sr::FindClassAnywhere("QueltEngine", "Color"));
    EXPECT_EQ(std::memcmp(sr::ArrayElements(result), colours, sizeof(colours)), 0);

    // Strings: a null element reaches the engine as "".
    sr::Array* texts = ScriptArray("System", "String", 2);
    ScriptingArraySetObject(texts, 1, Text("b"));
    const std::vector<core::string> strings = Marshalling::StringArrayArgument(texts).ToNative();
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0], core::string(""));
    EXPECT_EQ(strings[1], core::string("b"));
    sr::Array* back = Marshalling::StringArrayResult::ToScript(strings);
    EXPECT_EQ(Utf8(static_cast<sr::String*>(ScriptingArrayGetObject(back, 1))), "b");
}

TEST_F(ScriptApiTest, FilledArraysAreWrittenBackOnlyFromReplacedStorageAndNeverPastTheScriptArray)
{
    sr::Array* target = ScriptArray("System", "Int32", 3);
    int32_t* elements = static_cast<int32_t*>(sr::ArrayElements(target));
    {
        Marshalling::ArrayOutArgument<int32_t> out(target);
        dynamic_array<int32_t>* native = out.ToNative();
        (*native)[0] = 7; // in place
        EXPECT_EQ(native->data(), elements);
    }
    EXPECT_EQ(elements[0], 7);
    {
        // The engine moved the array to storage of its own, longer than the script array.
        Marshalling::ArrayOutArgument<int32_t> out(target);
        dynamic_array<int32_t>* native = out.ToNative();
        native->clear_and_free();
        for (int32_t v : {1, 2, 3, 4, 5, 6})
            native->push_back(v);
        EXPECT_TRUE(native->owns_data());
    }
    EXPECT_EQ(std::vector<int32_t>(elements, elements + 3), (std::vector<int32_t>{1, 2, 3}));
    {
        // A call that fails before asking for the native array allocates nothing.
        Marshalling::ArrayOutArgument<int32_t> untouched(nullptr);
    }
}

namespace
{
struct Undeclared
{
    float a;
};
} // namespace
namespace Marshalling
{
QUELT_MARSHAL_ELEMENT(Undeclared, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Undeclared");
}

TEST_F(ScriptApiTest, AMissingElementClassIsLoggedAndRaised)
{
    const std::pair<std::string, std::string> expected{"System.ArgumentException", "Cannot unmarshal. No scripting class type for element!"};
    EXPECT_EQ(Raised([] { Marshalling::ArrayResult<Undeclared>::ToScript(nullptr, 0); }), expected);
    EXPECT_EQ(CountLogged("Unable to find type [QueltEngine.CoreModule.dll]QueltEngine.Undeclared"), 1);
    EXPECT_EQ(Raised([] { Marshalling::GetElementClass<Vector2f>(); }), expected) << "argument-only elements have no class";
    // The write-back looks the class up before it copies anything.
    sr::Array* target = sr::NewArray(sr::FindClassAnywhere("System", "Single"), 1);
    EXPECT_EQ(Raised([&] {
                  Marshalling::ArrayOutArgument<Undeclared> out(target);
                  out.ToNative()->clear_and_free();
                  out.ToNative()->push_back(Undeclared{5.0f});
              }),
              expected);
    EXPECT_EQ(*static_cast<float*>(sr::ArrayElements(target)), 0.0f);
}

TEST_F(ScriptApiTest, TheCoreClassesRegisterExactlyTheirTableOfInternalCalls)
{
    static const char* const kTable[][2] = {
        {"QueltEngine.Object", "CurrentThreadIsMainThread Destroy DestroyImmediate DoesObjectWithInstanceIDExist DontDestroyOnLoad "
                               "FindObjectFromInstanceID FindObjectsOfType FindObjectsOfTypeIncludingAssets FindSceneObjectsOfType GetName "
                               "GetOffsetOfInstanceIDInCPlusPlusObject Internal_CloneSingle Internal_CloneSingleWithParent "
                               "Internal_InstantiateSingleWithParent_Injected Internal_InstantiateSingle_Injected SetName ToString "
                               "get_hideFlags set_hideFlags"},
        {"QueltEngine.Resources", "FindObjectsOfTypeAll GetBuiltinResource Load LoadAll LoadAsyncInternal UnloadAsset UnloadUnusedAssets"},
        {"QueltEngine.GameObject",
         "AddComponentInternal BroadcastMessage CompareTag CreatePrimitive Find FindGameObjectWithTag FindGameObjectsWithTag GetComponent "
         "GetComponentByName GetComponentFastPath GetComponentInChildren GetComponentInParent GetComponentsInternal "
         "Internal_AddComponentWithType Internal_CreateGameObject SendMessage SendMessageUpwards SetActive SetActiveRecursively "
         "TryGetComponentFastPath TryGetComponentInternal get_active get_activeInHierarchy get_activeSelf get_isStatic "
         "get_isStaticBatchable get_layer get_scene_Injected get_tag get_transform set_active set_isStatic set_layer set_tag"},
        {"QueltEngine.Component", "BroadcastMessage GetComponent GetComponentFastPath GetComponentsForListInternal SendMessage "
                                  "SendMessageUpwards get_gameObject get_transform"},
        {"QueltEngine.Behaviour", "get_enabled get_isActiveAndEnabled set_enabled"},
        {"QueltEngine.MonoBehaviour", "CancelInvoke GetScriptClassName Internal_CancelInvokeAll Internal_IsInvokingAll InvokeDelayed "
                                      "IsInvoking IsObjectMonoBehaviour StartCoroutineManaged StartCoroutineManaged2 StopAllCoroutines "
                                      "StopCoroutine StopCoroutineFromEnumeratorManaged StopCoroutineManaged get_useGUILayout "
                                      "set_useGUILayout"},
        {"QueltEngine.ScriptableObject", "CreateScriptableObject CreateScriptableObjectInstanceFromType"},
        {"QueltEngine.Coroutine", "ReleaseCoroutine"},
        {"QueltEngine.PlayerPrefs", "DeleteAll DeleteKey GetFloat GetInt GetString HasKey Save TrySetFloat TrySetInt TrySetSetString"},
        {"QueltEngine.Caching", "ClearCache"},
        {"QueltEngine.TextAsset", "Internal_CreateInstance get_bytes get_text"},
        {"QueltEngine.Rendering.SplashScreen", "get_isFinished"},
        {"Quelt.Jobs.LowLevel.Unsafe.JobsUtility", "CreateJobReflectionData"},
        {"QueltEngine.NoAllocHelpers", "ExtractArrayFromList Internal_ResizeList"},
        {"QueltEngine.Transform",
         "DetachChildren FindRelativeTransformWithPath GetChild GetChildCount GetLocalEulerAngles_Injected GetParent GetRoot "
         "GetRotationOrderInternal GetSiblingIndex Internal_LookAt_Injected InverseTransformDirection_Injected "
         "InverseTransformPoint_Injected InverseTransformVector_Injected IsChildOf IsNonUniformScaleTransform "
         "RotateAroundInternal_Injected RotateAroundLocal_Injected RotateAround_Injected SendTransformChangedScale SetAsFirstSibling "
         "SetAsLastSibling SetLocalEulerAngles_Injected SetLocalEulerHint_Injected SetParent SetPositionAndRotation_Injected "
         "SetRotationOrderInternal SetSiblingIndex TransformDirection_Injected TransformPoint_Injected TransformVector_Injected "
         "get_childCount get_hasChanged get_localPosition_Injected get_localRotation_Injected get_localScale_Injected "
         "get_localToWorldMatrix_Injected get_lossyScale_Injected get_position_Injected get_rotation_Injected "
         "get_worldToLocalMatrix_Injected internal_getHierarchyCapacity internal_getHierarchyCount internal_setHierarchyCapacity "
         "set_hasChanged set_localPosition_Injected set_localRotation_Injected set_localScale_Injected set_position_Injected "
         "set_rotation_Injected"},
        {"QueltEngine.RectTransform",
         "ForceUpdateRectTransforms get_anchorMax_Injected get_anchorMin_Injected get_anchoredPosition_Injected get_drivenByObject "
         "get_drivenProperties get_pivot_Injected get_rect_Injected get_sizeDelta_Injected set_anchorMax_Injected "
         "set_anchorMin_Injected set_anchoredPosition_Injected set_drivenByObject set_drivenProperties set_pivot_Injected "
         "set_sizeDelta_Injected"},
    };
    std::multiset<std::string> expected;
    std::set<std::string> classes;
    for (const auto& row : kTable)
    {
        classes.insert(row[0]);
        std::string methods = row[1];
        size_t start = 0;
        while (start < methods.size())
        {
            size_t end = methods.find(' ', start);
            if (end == std::string::npos)
                end = methods.size();
            expected.insert(std::string(row[0]) + "::" + methods.substr(start, end - start));
            start = end + 1;
        }
    }
    ASSERT_EQ(expected.size(), 172u);
    std::multiset<std::string> registered;
    for (const std::string& name : RegisteredNames())
        if (classes.count(name.substr(0, name.find("::"))) != 0)
            registered.insert(name);
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), registered.begin(), registered.end(), std::back_inserter(missing));
    std::set_difference(registered.begin(), registered.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "outside the table or twice: " << ::testing::PrintToString(extra);
}

TEST_F(ScriptApiTest, AJobReflectionErrorIsRaisedAsTextNeverAsAFormat)
{
    sr::ClassDecl decl("Assembly-CSharp.dll", "ScriptApiTests", "Job%s%n%x");
    decl.ValueType();
    decl.Field("label", sr::TypeRef::Primitive(sr::ElementType::String), sr::kFieldAttrPublic);
    sr::Object* type = sr::ClassGetTypeObject(sr::DeclareClass(std::move(decl)));
    auto create = QUELT_SCRIPT_ICALL(void* (*)(sr::Object*, sr::Object*, int32_t, sr::Object*, sr::Object*, sr::Object*),
                                     "Quelt.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData");
    const auto raised = Raised([&] { create(type, type, 0, nullptr, nullptr, nullptr); });
    EXPECT_EQ(raised.first, "System.InvalidOperationException");
    EXPECT_NE(raised.second.find("Job%s%n%x"), std::string::npos) << raised.second;
}

namespace
{
struct ScriptHit
{
    float distance;
    sr::Object* collider;
    int32_t face;
};
struct NativeHit
{
    float distance;
    ::Object* collider;
    int32_t face;
};
} // namespace

TEST_F(ScriptApiTest, StructuresWithObjectFieldsAndObjectArraysCrossAsWrappers)
{
    QE::GameObject* go = NewGameObject("hit");
    ::GameObject* native = static_cast<::GameObject*>(go->m_CachedPtr);
    ::Transform* t = native->QueryComponent<::Transform>();
    ScriptHit hit{1.5f, go, 3};
    {
        Marshalling::ByRefStructArgument<ScriptHit, NativeHit> arg(&hit, {offsetof(ScriptHit, collider)});
        NativeHit* n = arg.ToNative();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->collider, native);
        EXPECT_EQ(n->distance, 1.5f);
        n->collider = t;
        n->face = 4;
    }
    EXPECT_EQ(hit.collider, go->get_transform());
    EXPECT_EQ(hit.face, 4);

    ::Object* objects[3] = {native, nullptr, t};
    sr::Array* array = Marshalling::ObjectArrayResult::ToScript(objects, 3, sr::ClassOf<QE::Object>::Get());
    ASSERT_EQ(static_cast<uint32_t>(array->maxLength), 3u);
    EXPECT_EQ(ScriptingArrayGetObject(array, 0), go);
    EXPECT_EQ(ScriptingArrayGetObject(array, 1), nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(array, 2), go->get_transform());
}
