#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "ScriptComponentsTestSupport.h"

// Engine messages the tests send to scripts.
MessageIdentifier kOnPoke("OnPoke", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnTouched("OnTouched", MessageIdentifier::kSendToScripts, &Component::s_TypeRecord);

// Script methods declared as returning System.Collections.IEnumerator.
struct EnumeratorResult : scriptruntime::Object
{
};
template<>
struct scriptruntime::ClassOf<EnumeratorResult>
{
    static Class*& Slot()
    {
        static Class* k = nullptr;
        return k;
    }
    static Class* Get() { return FindClassAnywhere("System.Collections", "IEnumerator"); }
};

namespace TestScripts
{
using QueltEngine::MonoBehaviour;
using scriptruntime::Object;

struct BadUpdate : MonoBehaviour
{
    void Update(int32_t) { Log().push_back("Update"); }
};
struct CoUpdate : MonoBehaviour
{
    EnumeratorResult* Update() { Log().push_back("Update"); return nullptr; }
    EnumeratorResult* Start() { Log().push_back("Start"); return nullptr; }
};
struct BaseAwake : MonoBehaviour
{
    void Awake() { Log().push_back("Base.Awake"); }
    void OnDestroy() { Log().push_back("Base.OnDestroy"); }
};
struct DerivedAwake : BaseAwake
{
    void Awake() { Log().push_back("Derived.Awake"); }
    void OnGUI() { Log().push_back("OnGUI()"); }
    void OnGUI2(int32_t) { Log().push_back("OnGUI(int)"); }
};
struct OneParamImage : MonoBehaviour
{
    void OnRenderImage(QueltEngine::Object*) {}
};
struct WrongParamImage : MonoBehaviour
{
    void OnRenderImage(int32_t, QueltEngine::Object*) {}
};
struct GoodImage : MonoBehaviour
{
    void OnRenderImage(QueltEngine::Object*, QueltEngine::Object*) {}
};
struct Messages : MonoBehaviour
{
    int32_t tag;
    void OnPoke() { Log().push_back("OnPoke:" + std::to_string(tag)); }
    void OnTouched(QueltEngine::Component* c) { Log().push_back(std::string("OnTouched:") + (c ? "component" : "null")); }
};
struct BadMessages : MonoBehaviour
{
    void OnPoke(int32_t) { Log().push_back("bad OnPoke"); }
    void OnTouched(QueltEngine::Component*&) { Log().push_back("bad OnTouched"); }
};
struct NarrowMessages : MonoBehaviour
{
    void OnTouched(QueltEngine::Behaviour*) { Log().push_back("narrow OnTouched"); }
    void OnPoke(int32_t, int32_t) {}
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::BadUpdate, "Assembly-CSharp.dll", "Game", "BadUpdate") { decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::BadUpdate::Update>("Update"); }
QUELT_SCRIPT_CLASS(TestScripts::CoUpdate, "Assembly-CSharp.dll", "Game", "CoUpdate")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::CoUpdate::Update>("Update").Method<&TestScripts::CoUpdate::Start>("Start");
}
QUELT_SCRIPT_CLASS(TestScripts::BaseAwake, "Assembly-CSharp.dll", "Game", "BaseAwake")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::BaseAwake::Awake>("Awake").Method<&TestScripts::BaseAwake::OnDestroy>("OnDestroy");
}
QUELT_SCRIPT_CLASS(TestScripts::DerivedAwake, "Assembly-CSharp.dll", "Game", "DerivedAwake")
{
    decl.Parent<TestScripts::BaseAwake>().Method<&TestScripts::DerivedAwake::Awake>("Awake").Method<&TestScripts::DerivedAwake::OnGUI>("OnGUI").Method<&TestScripts::DerivedAwake::OnGUI2>("OnGUI");
}
QUELT_SCRIPT_CLASS(TestScripts::OneParamImage, "Assembly-CSharp.dll", "Game", "OneParamImage")
{
    decl.Parent<QueltEngine::MonoBehaviour>().RawMethod("OnRenderImage", {scriptruntime::TypeRef::Named("QueltEngine", "RenderTexture")},
                                           scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), nullptr);
}
QUELT_SCRIPT_CLASS(TestScripts::WrongParamImage, "Assembly-CSharp.dll", "Game", "WrongParamImage")
{
    decl.Parent<QueltEngine::MonoBehaviour>().RawMethod(
        "OnRenderImage",
        {scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::I4), scriptruntime::TypeRef::Named("QueltEngine", "RenderTexture")},
        scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), nullptr);
}
QUELT_SCRIPT_CLASS(TestScripts::GoodImage, "Assembly-CSharp.dll", "Game", "GoodImage")
{
    decl.Parent<QueltEngine::MonoBehaviour>().RawMethod(
        "OnRenderImage", {scriptruntime::TypeRef::Named("QueltEngine", "Texture"), scriptruntime::TypeRef::Named("QueltEngine", "RenderTexture")},
        scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), nullptr);
}
QUELT_SCRIPT_CLASS(TestScripts::Messages, "Assembly-CSharp.dll", "Game", "Messages")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Field<&TestScripts::Messages::tag>("tag").Method<&TestScripts::Messages::OnPoke>("OnPoke").Method<&TestScripts::Messages::OnTouched>("OnTouched");
}
QUELT_SCRIPT_CLASS(TestScripts::BadMessages, "Assembly-CSharp.dll", "Game", "BadMessages")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::BadMessages::OnPoke>("OnPoke").Method<&TestScripts::BadMessages::OnTouched>("OnTouched");
}
QUELT_SCRIPT_CLASS(TestScripts::NarrowMessages, "Assembly-CSharp.dll", "Game", "NarrowMessages")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::NarrowMessages::OnTouched>("OnTouched").Method<&TestScripts::NarrowMessages::OnPoke>("OnPoke");
}
QUELT_SCRIPT_METADATA_CLASS("Assembly-CSharp.dll", "Game", "AbstractScript")
{
    decl.Parent("QueltEngine", "MonoBehaviour").Abstract();
}
QUELT_SCRIPT_METADATA_CLASS("Assembly-CSharp.dll", "Game", "PlainClass") {}

namespace
{
using Strings = std::vector<std::string>;

class ScriptCacheTest : public ScriptComponentsTest
{
protected:
    MonoScriptCache* CacheOf(const char* className)
    {
        MonoScript* script = MonoScript::FindByClass(GetRuntimeScriptList(), GameClass(className));
        if (script == nullptr)
            script = MonoScript::CreateForClass(GameClass(className));
        return script->GetScriptCache();
    }
};

TEST_F(ScriptCacheTest, MethodTableRejectsWrongSignaturesWithTheExactTexts)
{
    MonoScriptCache* bad = CacheOf("BadUpdate");
    EXPECT_EQ(bad->GetMethod(kMethodUpdate), nullptr);
    EXPECT_EQ(CountEngineLog("Script error (BadUpdate): Update() can not take parameters."), 1);

    MonoScriptCache* co = CacheOf("CoUpdate");
    EXPECT_EQ(co->GetMethod(kMethodUpdate), nullptr);
    EXPECT_EQ(co->GetMethod(kMethodStart), nullptr);
    EXPECT_NE(co->GetMethod(kMethodCoroutineStart), nullptr);
    EXPECT_EQ(CountEngineLog("Script error (CoUpdate): Update() can not be a coroutine."), 1);
    EXPECT_FALSE(EngineLogContains("Start() can not be a coroutine."));

    const auto& e = EngineLog().front();
    EXPECT_EQ(e.mode, 0x804u);
    EXPECT_EQ(e.instanceID, MonoScript::FindByClass(GetRuntimeScriptList(), GameClass("BadUpdate"))->GetInstanceID());

    // Never called from the player loop.
    GameObject* go = MakeGameObject("hero");
    AddScript(go, "BadUpdate");
    AddScript(go, "CoUpdate");
    Frame();
    Frame();
    EXPECT_EQ(TestScripts::Log(), (Strings{"Start"}));
    // Built once per class: a second script component reports nothing new.
    AddScript(go, "BadUpdate");
    EXPECT_EQ(CountEngineLog("Script error (BadUpdate): Update() can not take parameters."), 1);
}

TEST_F(ScriptCacheTest, MostDerivedFirstDeclaredMethodWins)
{
    MonoScriptCache* cache = CacheOf("DerivedAwake");
    ScriptingMethodPtr awake = cache->GetMethod(kMethodAwake);
    ASSERT_NE(awake, nullptr);
    EXPECT_EQ(ScriptingMethodGetClass(awake), GameClass("DerivedAwake"));
    ScriptingMethodPtr gui = cache->GetMethod(kMethodOnGUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(ScriptingMethodGetParameterCount(gui), 0);
    EXPECT_NE(cache->GetMethod(kMethodOnDestroy), nullptr) << "inherited";

    GameObject* go = MakeGameObject("hero");
    AddScript(go, "DerivedAwake");
    EXPECT_EQ(TestScripts::Log(), (Strings{"Derived.Awake"}));
    // Without a GUI module the component says so once and joins no GUI list.
}

TEST_F(ScriptCacheTest, ParameterValidatorsOfImageEffects)
{
    EXPECT_EQ(CacheOf("OneParamImage")->GetMethod(kMethodOnRenderImage), nullptr);
    EXPECT_EQ(CountEngineLog("Script error (OneParamImage): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."),
              1);
    EXPECT_EQ(CacheOf("WrongParamImage")->GetMethod(kMethodOnRenderImage), nullptr);
    EXPECT_EQ(CountEngineLog("Script error(WrongParamImage): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
                             "RenderTexture.\nThe function will be ignored."),
              1);
    EXPECT_NE(CacheOf("GoodImage")->GetMethod(kMethodOnRenderImage), nullptr) << "RenderTexture derives from Texture";
}

TEST_F(ScriptCacheTest, StatusOfUnusableClasses)
{
    EXPECT_EQ(CacheOf("AbstractScript")->scriptType, kScriptTypeClassIsAbstract);
    EXPECT_EQ(CacheOf("PlainClass")->scriptType, kScriptTypeClassNotDerived);
    EXPECT_EQ(CacheOf("Messages")->scriptType, kScriptTypeMonoBehaviourDerived);
    EXPECT_EQ(CacheOf("PlainClass")->methods.size(), 0u);

    MonoBehaviour* b = Object::Produce<MonoBehaviour>();
    MonoScript* plain = MonoScript::FindByClass(GetRuntimeScriptList(), GameClass("PlainClass"));
    b->SetScript(plain);
    EXPECT_EQ(b->GetInstance(), nullptr);
    EXPECT_TRUE(EngineLogContains("Instance of PlainClass couldn't be created. The the script class needs to derive from ScriptableObject."));
    EXPECT_EQ(std::string(b->GetManagedReference().GetScriptFailureMessage().c_str()),
              "The class named 'PlainClass' is not derived from MonoBehaviour or ScriptableObject!");
    Scripting::DestroyObjectChecked(b);
}

TEST_F(ScriptCacheTest, MessagesAreCheckedOnceAndDeliveredToAcceptedMethods)
{
    MonoScriptCache* good = CacheOf("Messages");
    EXPECT_NE(good->GetMethod(kMethodCommonCount + kOnPoke.messageID), nullptr);
    EXPECT_NE(good->GetMethod(kMethodCommonCount + kOnTouched.messageID), nullptr);

    MonoScriptCache* bad = CacheOf("BadMessages");
    EXPECT_EQ(bad->GetMethod(kMethodCommonCount + kOnPoke.messageID), nullptr);
    EXPECT_EQ(bad->GetMethod(kMethodCommonCount + kOnTouched.messageID), nullptr);
    EXPECT_EQ(CountEngineLog("Script error: OnPoke\nThe message may not have any parameters.\nThe message will be ignored."), 1);
    EXPECT_EQ(CountEngineLog("Script error: OnTouched\nref keyword is not allowed in Component parameter.\nThe message will be ignored."), 1);

    MonoScriptCache* narrow = CacheOf("NarrowMessages");
    EXPECT_EQ(narrow->GetMethod(kMethodCommonCount + kOnTouched.messageID), nullptr);
    EXPECT_EQ(CountEngineLog("Script error: OnTouched\nThis message parameter has to be of type: Component\nThe message will be ignored."), 1);
    EXPECT_EQ(CountEngineLog("Script error: OnPoke\nThe message must have 0 or 1 parameters.\nThe message will be ignored."), 1);

    GameObject* go = MakeGameObject("hero");
    AddScript(go, "Messages", 1);
    MonoBehaviour* disabled = AddScript(go, "Messages", 2);
    AddScript(go, "BadMessages");
    disabled->SetEnabled(false);
    TestScripts::Log().clear();
    MessageData none;
    go->SendMessage(kOnPoke, none);
    EXPECT_EQ(TestScripts::Log(), (Strings{"OnPoke:1", "OnPoke:2"})) << "this message also reaches disabled receivers";
    TestScripts::Log().clear();
    MessageData touched = MessageData::FromObject(&Component::s_TypeRecord, go->GetComponentAtIndex(0));
    go->SendMessage(kOnTouched, touched);
    EXPECT_EQ(TestScripts::Log(), (Strings{"OnTouched:component", "OnTouched:component"}));
}

TEST_F(ScriptCacheTest, FindByNameSplitsAtTheLastDot)
{
    MonoScript* nested = Object::Produce<MonoScript>();
    nested->Init(core::string(), core::string("C"), core::string("A.B"), core::string("Assembly-CSharp"));
    MonoScript* plain = Object::Produce<MonoScript>();
    plain->Init(core::string(), core::string("C"), core::string(), core::string("Assembly-CSharp"));
    std::vector<int32_t> list{plain->GetInstanceID(), nested->GetInstanceID()};
    EXPECT_EQ(MonoScript::FindByName(list, "A.B.C"), nested);
    EXPECT_EQ(MonoScript::FindByName(list, "C"), plain);
    EXPECT_EQ(MonoScript::FindByName(list, "B.C"), nullptr);
    EXPECT_EQ(std::string(nested->GetScriptFullName().c_str()), "A.B.C");
    Object::Delete(nested);
    Object::Delete(plain);
}

TEST_F(ScriptCacheTest, ExecutionOrderOfTheScriptOverridesTheCachedOne)
{
    MonoScriptCache* cache = CacheOf("Messages");
    EXPECT_EQ(cache->executionOrder, 0);
    MonoScript* ordered = Object::Produce<MonoScript>();
    ordered->Init(core::string(), core::string("Messages"), core::string("Game"), core::string("Assembly-CSharp"));
    ordered->SetExecutionOrder(-100);
    ordered->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(ordered->GetScriptCache(), cache) << "one cache per class";
    EXPECT_EQ(cache->executionOrder, -100);
    ordered->MainThreadCleanup();
    Object::Delete(ordered);
    cache->executionOrder = 0;
}

TEST_F(ScriptCacheTest, LazyCacheKeepsNamesApart)
{
    ScriptingClassPtr klass = GameClass("Messages");
    ScriptingMethodPtr poke = LazyScriptCache::GetMethod(klass, "OnPoke");
    ScriptingMethodPtr touched = LazyScriptCache::GetMethod(klass, "OnTouched");
    ASSERT_NE(poke, nullptr);
    EXPECT_NE(poke, touched);
    EXPECT_EQ(LazyScriptCache::GetMethod(klass, "OnPoke"), poke);
    EXPECT_EQ(LazyScriptCache::GetMethod(klass, "Missing"), nullptr);
    const size_t entries = LazyScriptCache::GetEntryCount();
    EXPECT_EQ(LazyScriptCache::GetMethod(klass, "Missing"), nullptr);
    EXPECT_EQ(LazyScriptCache::GetEntryCount(), entries) << "misses are remembered too";
}

// ---------------------------------------------------------------------------
// Text assets and script assets in their stored layouts.

template<class T>
dynamic_array<uint8_t> Write(T& object)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

template<class T>
void Read(T& object, const dynamic_array<uint8_t>& buffer)
{
    MemoryCacheReader cache(buffer);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().End();
}

TEST_F(ScriptCacheTest, TextAssetKeepsEveryByteAndPadsToFour)
{
    TextAsset* asset = Object::Produce<TextAsset>();
    asset->SetScript("a\0b\0c", 5);
    dynamic_array<uint8_t> bytes = Write(*asset);
    // empty name (length 0), then length 5, the bytes, 3 padding bytes
    const std::vector<uint8_t> expected{0, 0, 0, 0, 5, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    TextAsset* copy = Object::Produce<TextAsset>();
    Read(*copy, bytes);
    ASSERT_EQ(copy->GetScript().size(), 5u);
    EXPECT_EQ(std::memcmp(copy->GetScript().c_str(), "a\0b\0c", 5), 0);
    ScriptingArrayPtr array = copy->GetBytesAsArray();
    ASSERT_EQ(ScriptingArrayLength(array), 5);
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(array, 0, 1), "a\0b\0c", 5), 0);
    Object::Delete(asset);
    Object::Delete(copy);

    // Made from script with an empty text.
    QueltEngine::TextAsset* managed = QueltEngine::TextAsset::New(QueltString(""));
    ASSERT_NE(managed->m_CachedPtr, nullptr);
    EXPECT_EQ(ScriptingArrayLength(managed->get_bytes()), 0);
    Object::Delete(static_cast<Object*>(managed->m_CachedPtr));
    EXPECT_EQ(managed->m_CachedPtr, nullptr);
}

TEST_F(ScriptCacheTest, MonoScriptStoresItsNamesWithTheAssemblyName)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->Init(core::string("ignored"), core::string("Player"), core::string("Game"), core::string("Core"));
    script->SetExecutionOrder(-5);
    dynamic_array<uint8_t> bytes = Write(*script);
    // name, order, 16 hash bytes, "Player" (4+6+2 pad), "Game" (4+4), "Core" (4+4); no text
    EXPECT_EQ(bytes.size(), 4u + 4u + 16u + 12u + 8u + 8u);
    MonoScript* copy = Object::Produce<MonoScript>();
    Read(*copy, bytes);
    EXPECT_EQ(copy->GetExecutionOrder(), -5);
    EXPECT_EQ(std::string(copy->GetScriptClassName().c_str()), "Player");
    EXPECT_EQ(std::string(copy->GetNameSpace().c_str()), "Game");
    EXPECT_EQ(std::string(copy->GetAssemblyName().c_str()), "Core");
    EXPECT_TRUE(copy->GetScript().empty());
    Object::Delete(script);
    Object::Delete(copy);
}

TEST_F(ScriptCacheTest, ScriptComponentStoresItsObjectEnabledFlagScriptAndName)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "Messages", 4);
    b->SetEnabled(false);
    MonoScript* script = b->GetScript();
    dynamic_array<uint8_t> bytes = Write(*b);
    // game object (12), enabled + 3 padding, script (12), name: length 0 (the
    // component's own name is empty), then the script's public field "tag"
    ASSERT_EQ(bytes.size(), 12u + 4u + 12u + 4u + 4u);
    int32_t storedTag = 0;
    std::memcpy(&storedTag, bytes.data() + 32, 4);
    EXPECT_EQ(storedTag, 4);
    int32_t goID = 0, scriptID = 0;
    std::memcpy(&goID, bytes.data(), 4);
    std::memcpy(&scriptID, bytes.data() + 16, 4);
    EXPECT_EQ(goID, go->GetInstanceID());
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(scriptID, script->GetInstanceID());

    MonoBehaviour* copy = Object::Produce<MonoBehaviour>();
    Read(*copy, bytes);
    EXPECT_EQ(copy->GetScript(), script);
    ASSERT_NE(copy->GetInstance(), nullptr) << "reading the script makes the instance";
    EXPECT_EQ(ScriptingObjectGetClassFast(copy->GetInstance()), GameClass("Messages"));
    ScriptingFieldPtr tag = ScriptingClassGetField(GameClass("Messages"), "tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(copy->GetInstance()) + ScriptingFieldGetOffset(tag)), 4)
        << "the script's field is read into the new instance";
    EXPECT_FALSE(copy->GetEnabled());
    copy->SetGameObjectInternal(nullptr);
    Scripting::DestroyObjectChecked(copy);
}
} // namespace
