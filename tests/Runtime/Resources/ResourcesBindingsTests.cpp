// The script API's resource calls over a catalogue of assets in a file, the
// asynchronous load on the preload manager, and the built-in resources.
#include "ResourcesTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceClasses.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Resources/LoadResourceOperation.h"
#include "Runtime/Resources/ResourcesBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace
{
template<class T>
T* Named(const char* name)
{
    T* o = Object::Produce<T>();
    o->SetName(name);
    return o;
}

std::string NameOf(ScriptingObjectPtr wrapper)
{
    Object* o = static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return o ? o->GetName() : "<null>";
}

std::vector<std::string> Names(ScriptingArrayPtr array)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < int32_t(ScriptingArrayLength(array)); ++i)
        names.push_back(NameOf(ScriptingArrayGetObject(array, i)));
    return names;
}

// The script exception a call raised: its class name and message.
template<class F>
std::string Raised(F&& call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        std::string text = std::string(ScriptingClassGetName(e.Get()->klass)) + ": " + scriptruntime::ExceptionMessage(e.Get());
        if (ScriptingClassIsSubclassOf(e.Get()->klass, GetCorlibScriptingClass("System", "ArgumentException")))
            if (auto* param = static_cast<System::ArgumentException*>(e.Get())->_paramName)
                text += " (" + scriptruntime::StringToUtf8(param) + ")";
        return text;
    }
    return "nothing";
}
} // namespace

class ResourcesCatalogueTest : public ResourcesTest
{
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        m_Path = m_Dir + "/resources.assets";
        auto id = [&](int64_t local) { return PPtr<Object>::FromInstanceID(IdOf(m_Path, local)); };
        m_RM = Object::Produce<ResourceManager>();
        m_RM->AddResource(core::string("Texts/Greeting"), id(2));
        m_RM->AddResource(core::string("Texts/Farewell"), id(3));
        m_RM->AddResource(core::string("Texts/Sub/Deep"), id(4));
        m_RM->AddResource(core::string("TextsMore/Other"), id(5));
        m_RM->AddResource(core::string("Art/Icon"), id(6));
        m_RM->AddResource(core::string("Art/Icon"), id(7));
        m_RM->AddResource(core::string("Missing"), id(99)); // no such object in the file
        ResourceManager_Dependency spriteNeeds;
        spriteNeeds.m_Object = id(7);
        spriteNeeds.m_Dependencies = {id(8), id(6)};
        m_RM->AddDependency(spriteNeeds);
        SetManagerInContext(kResourceManager, m_RM);

        auto text = [](const char* name, const char* contents) {
            TextAsset* t = Named<TextAsset>(name);
            t->SetScript(core::string(contents));
            return t;
        };
        WriteFile("resources.assets", {{2, text("greeting", "hello")}, {3, text("farewell", "bye")},
                                       {4, text("deep", "")}, {5, text("other", "")}, {6, Named<Texture2D>("icon")},
                                       {7, Named<Sprite>("icon sprite")}, {8, text("atlas data", "")}});
    }
    void TearDown() override
    {
        if (PreloadManager* pm = GetPreloadManagerPtr())
            pm->WaitForAllAsyncOperationsToComplete();
        DestroyPreloadManager();
        std::vector<int32_t> ids;
        for (int64_t local = 2; local <= 8; ++local)
            ids.push_back(IdOf(m_Path, local));
        Unload(ids);
        SetManagerInContext(kResourceManager, nullptr);
        Object::Delete(m_RM);
        ResourcesTest::TearDown();
    }

    bool Loaded(int64_t local) { return Object::FindLoadedObject(IdOf(m_Path, local)) != nullptr; }

    std::string m_Path;
    ResourceManager* m_RM = nullptr;
};

TEST_F(ResourcesCatalogueTest, LoadFindsTheFirstEntryOfTheTypeUnderThePathInAnyCase)
{
    ScriptingObjectPtr textType = TypeObject("QueltEngine", "TextAsset");
    ScriptingObjectPtr objectType = TypeObject("QueltEngine", "Object");
    ScriptingObjectPtr greeting = ScriptBindings::QueltEngine::Resources::Load(Str("TEXTS/greeting"), textType);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(NameOf(greeting), "greeting");
    EXPECT_EQ(std::string(static_cast<TextAsset*>(ScriptingObjectGetCachedPtr(greeting))->GetScript().c_str()), "hello");
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::Load(Str("texts/greeting"), objectType), greeting);

    // Two assets under one path: the type picks, the catalogue order breaks ties.
    EXPECT_EQ(NameOf(ScriptBindings::QueltEngine::Resources::Load(Str("Art/Icon"), objectType)), "icon");
    EXPECT_EQ(NameOf(ScriptBindings::QueltEngine::Resources::Load(Str("Art/Icon"), TypeObject("QueltEngine", "Sprite"))), "icon sprite");
    // The sprite's dependencies were loaded with it.
    EXPECT_TRUE(Loaded(8));
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::Load(Str("Art/Icon"), textType), nullptr);

    // Unknown paths, paths that look like files, objects missing from the
    // file and types that are no engine objects: null, nothing else loads.
    for (const char* path : {"texts", "texts/greeting/", "../texts/greeting", "/etc/passwd", "Missing", ""})
        EXPECT_EQ(ScriptBindings::QueltEngine::Resources::Load(Str(path), objectType), nullptr) << path;
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::Load(Str("texts/greeting"), TypeObject("System", "String")), nullptr);
    EXPECT_FALSE(Loaded(5));

    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::Load(nullptr, objectType); }), "ArgumentNullException: Value cannot be null. (path)");
    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::Load(Str("texts/greeting"), nullptr); }),
              "ArgumentNullException: Value cannot be null. (systemTypeInstance)");
}

TEST_F(ResourcesCatalogueTest, LoadAllTakesAFolderAndWhatIsBelowIt)
{
    ScriptingObjectPtr textType = TypeObject("QueltEngine", "TextAsset");
    ScriptingObjectPtr objectType = TypeObject("QueltEngine", "Object");
    const std::vector<std::string> texts = {"farewell", "greeting", "deep"};
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str("Texts"), textType)), texts);
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str("texts/"), objectType)), texts);
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str("texts/sub"), objectType)), std::vector<std::string>{"deep"});
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str("texts/greeting"), objectType)), std::vector<std::string>{"greeting"});
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str("art"), TypeObject("QueltEngine", "Sprite"))),
              std::vector<std::string>{"icon sprite"});
    // The whole catalogue: every loadable object, in path order.
    EXPECT_EQ(Names(ScriptBindings::QueltEngine::Resources::LoadAll(Str(""), objectType)),
              (std::vector<std::string>{"icon", "icon sprite", "farewell", "greeting", "deep", "other"}));
    for (const char* path : {"tex", "texts/sub/deep/more", "../texts", "nowhere"})
        EXPECT_EQ(ScriptingArrayLength(ScriptBindings::QueltEngine::Resources::LoadAll(Str(path), objectType)), 0) << path;
    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::LoadAll(Str("texts"), nullptr); }),
              "ArgumentNullException: Value cannot be null. (systemTypeInstance)");
}

TEST_F(ResourcesCatalogueTest, LoadAsyncLoadsEveryEntryOfThePathWithItsDependencies)
{
    LoadResourceOperation* op = LoadAsync(core::string("ART/icon"));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    // Both entries of the path, and what the sprite needs.
    EXPECT_TRUE(Loaded(6));
    EXPECT_TRUE(Loaded(7));
    EXPECT_TRUE(Loaded(8));
    EXPECT_FALSE(Loaded(2));
    op->Release();

    // An unknown path completes with nothing loaded.
    op = LoadAsync(core::string("nowhere/../texts/greeting"));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(Loaded(2));
    op->Release();

    // An empty path takes the whole catalogue; the object the file lacks is skipped.
    op = LoadAsync(core::string());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    for (int64_t local = 2; local <= 8; ++local)
        EXPECT_TRUE(Loaded(local)) << local;
    op->Release();
}

namespace
{
std::vector<int32_t> g_Listed;
bool g_SortedByFile = false;
} // namespace

TEST_F(ResourcesCatalogueTest, LoadAsyncListsEveryEntryAndDependencyOnceForAFileOrderRead)
{
    LoadOperationHooks hooks;
    hooks.loadObjectsThreaded = [](const int32_t* ids, size_t count, LoadProgressTracker&, bool sortByFile) {
        g_Listed.assign(ids, ids + count);
        g_SortedByFile = sortByFile;
    };
    SetLoadOperationHooks(hooks);
    LoadResourceOperation* op = LoadAsync(core::string("art/ICON"));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SetLoadOperationHooks(LoadOperationHooks());
    // Both entries in catalogue order, then the sprite's needs (the texture once).
    EXPECT_EQ(g_Listed, (std::vector<int32_t>{IdOf(m_Path, 6), IdOf(m_Path, 7), IdOf(m_Path, 8)}));
    EXPECT_TRUE(g_SortedByFile);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    op->Release();
}

TEST_F(ResourcesCatalogueTest, LoadAsyncFromScriptsHandsOutTheQueuedOperation)
{
    ScriptingObjectPtr request = ScriptBindings::QueltEngine::Resources::LoadAsyncInternal(Str("Texts/Farewell"), TypeObject("QueltEngine", "TextAsset"));
    ASSERT_NE(request, nullptr);
    auto* op = static_cast<::AsyncOperation*>(reinterpret_cast<QueltEngine::AsyncOperation*>(request)->m_Ptr);
    ASSERT_NE(op, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(Loaded(3));
    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::LoadAsyncInternal(nullptr, TypeObject("QueltEngine", "Object")); }),
              "ArgumentNullException: Value cannot be null. (path)");
    // The script side's reference.
    op->Release();
}

class BuiltinResourcesTest : public ResourcesTest
{
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        m_File = WriteFile("quelt default resources", {{10001, Named<Texture2D>("Soft")},
                                                       {10403, Named<Texture2D>("Splash")},
                                                       {10404, Named<Sprite>("Splash")},
                                                       {10402, Named<Sprite>("Wrong class")}});
        m_PM->SetStreamPathRemap(core::string("library/quelt default resources"), core::string(m_File.c_str()));
        CreateBuiltinResourceManager();
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        UnloadAllBuiltinResources();
        DestroyBuiltinResourceManager();
        ResourcesTest::TearDown();
    }
    std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (const CapturedLog& log : CapturedLogs())
            if (log.mode & kError)
                errors.push_back(log.message + " @ " + log.file);
        return errors;
    }
    std::string m_File;
};

TEST_F(BuiltinResourcesTest, ResolvedByNameAndExactClassFromTheDefaultResourcesFile)
{
    BuiltinResourceManager& m = *GetBuiltinResourceManager();
    EXPECT_TRUE(AreBuiltinResourcesInitialized());
    Texture2D* soft = GetBuiltinResource<Texture2D>("Soft.psd");
    ASSERT_NE(soft, nullptr);
    EXPECT_STREQ(soft->GetName(), "Soft");
    EXPECT_EQ(soft->GetInstanceID(), m.GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));
    EXPECT_EQ(m.GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"),
              IdOf("library/quelt default resources", 10001));
    // One name, two classes, two objects.
    Texture2D* splash = GetBuiltinResource<Texture2D>("QueltSplash-cube.png");
    Sprite* splashSprite = GetBuiltinResource<Sprite>("QueltSplash-cube.png");
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splashSprite, nullptr);
    EXPECT_NE(static_cast<Object*>(splash), static_cast<Object*>(splashSprite));
    EXPECT_TRUE(Errors().empty());

    // The wrong class, a row the file lacks, an object of another class than
    // its row, a name not in the table: null and the error.
    EXPECT_EQ(GetBuiltinResource<Sprite>("Soft.psd"), nullptr);
    EXPECT_EQ(GetBuiltinResource<Texture2D>("WarningSign.psd"), nullptr);
    EXPECT_EQ(GetBuiltinResource<Texture2D>("EscToExit_text.png"), nullptr);
    EXPECT_EQ(GetBuiltinResource(nullptr, "Soft.psd"), nullptr);
    EXPECT_EQ(GetBuiltinResource<Texture2D>("../Soft.psd"), nullptr);
    const std::string at = " @ ./Runtime/Misc/ResourceManager.cpp";
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "The resource Soft.psd could not be loaded from the resource file!" + at,
                            "The resource WarningSign.psd could not be loaded from the resource file!" + at,
                            "The resource EscToExit_text.png could not be loaded from the resource file!" + at,
                            "The resource Soft.psd could not be loaded from the resource file!" + at,
                            "The resource ../Soft.psd could not be loaded from the resource file!" + at,
                        }));
    Unload({soft->GetInstanceID(), splash->GetInstanceID(), splashSprite->GetInstanceID(),
            IdOf("library/quelt default resources", 10402)});
}

TEST_F(BuiltinResourcesTest, ScriptEntryChecksThePathAndTheScriptType)
{
    ScriptingObjectPtr textureType = TypeObject("QueltEngine", "Texture2D");
    ScriptingObjectPtr soft = ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, Str("Soft.psd"));
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(NameOf(soft), "Soft");
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, Str("Soft.psd")), soft);
    EXPECT_EQ(NameOf(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(TypeObject("QueltEngine", "Sprite"), Str("QueltSplash-cube.png"))),
              "Splash");
    // Built-in rows are found by their own class only, and script types that
    // are no engine objects find nothing.
    CapturedLogs().clear();
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(TypeObject("QueltEngine", "Object"), Str("Soft.psd")), nullptr);
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(TypeObject("System", "String"), Str("Soft.psd")), nullptr);
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, Str("Nope.png")), nullptr);
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_EQ(ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, Scripting::NewStringWithLength("Soft.psd\0x", 10)), nullptr);

    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, Str("")); }), "ArgumentException: Invalid path");
    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::GetBuiltinResource(textureType, nullptr); }), "ArgumentException: Invalid path");
    EXPECT_EQ(Raised([&] { ScriptBindings::QueltEngine::Resources::GetBuiltinResource(nullptr, Str("Soft.psd")); }),
              "ArgumentNullException: Value cannot be null. (type)");
    Unload({IdOf("library/quelt default resources", 10001), IdOf("library/quelt default resources", 10404)});
}
