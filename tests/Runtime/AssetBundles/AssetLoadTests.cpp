// Assets loaded out of bundles by name and script type, directly and through
// requests, with dependencies across bundles; scene bundles and the bundle
// registry's scene lookups.
#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include <functional>
#include "Runtime/AssetBundles/IAssetBundle.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

using ScriptBundle = QueltEngine::AssetBundle;
namespace sr = scriptruntime;

namespace
{
::AssetBundle* Native(ScriptBundle* bundle) { return bundle ? static_cast<::AssetBundle*>(bundle->m_CachedPtr) : nullptr; }

std::vector<std::string> Texts(sr::Array* array)
{
    std::vector<std::string> out;
    for (int64_t i = 0; array && i < ScriptingArrayLength(array); ++i)
    {
        auto* text = static_cast<TextAsset*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(array, int32_t(i))));
        out.push_back(text ? text->GetScript().to_std() : "<null>");
    }
    return out;
}

std::string CaughtException(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const sr::ManagedException& e)
    {
        ScriptingClassPtr klass = ScriptingObjectGetClassFast(e.Get());
        return std::string(ScriptingClassGetName(klass));
    }
    return "";
}

BundleDesc Armory()
{
    BundleDesc d;
    d.cab = "CAB-armory";
    d.name = "armory";
    // Two entries share a key: the single form answers the first, the sub-assets form both.
    d.assets = {{"assets/armor/helm.txt", "iron", {2}}, {"assets/armor/helm.txt", "visor", {}}, {"assets/armor/plate.txt", "steel", {}}};
    d.mainAsset = 2;
    return d;
}
} // namespace

TEST_F(BundleTest, AssetsLoadByNameAndTypeDirectlyAndThroughRequests)
{
    const std::string path = WriteBundle("armory.bundle", Armory());
    ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(path));
    ASSERT_NE(Native(bundle), nullptr);

    EXPECT_EQ(TextOf(bundle->LoadAsset(Str("helm"), TextAssetType())), "iron");
    EXPECT_EQ(Texts(bundle->LoadAssetWithSubAssets(Str("helm"), ObjectType())), (std::vector<std::string>{"iron", "visor"}));
    EXPECT_EQ(Texts(bundle->LoadAllAssets(TextAssetType())), (std::vector<std::string>{"iron", "visor", "steel"}));
    EXPECT_EQ(TextOf(bundle->get_mainAsset()), "steel");
    // A type nothing matches, and a name that selects nothing: null and empty, no message.
    ScriptingObjectPtr bundleType = TypeObject("QueltEngine.AssetBundleModule.dll", "QueltEngine", "AssetBundle");
    EXPECT_EQ(bundle->LoadAsset(Str("helm"), bundleType), nullptr);
    EXPECT_EQ(ScriptingArrayLength(bundle->LoadAssetWithSubAssets(Str("nothing"), ObjectType())), 0);

    // Requests: the getters finish the load at once when asked early.
    QueltEngine::AssetBundleRequest* single = bundle->LoadAssetAsync(Str("assets/armor/plate.txt"), TextAssetType());
    EXPECT_EQ(TextOf(single->get_asset()), "steel");
    QueltEngine::AssetBundleRequest* all = bundle->LoadAssetWithSubAssetsAsync(Str("helm"), TextAssetType());
    ASSERT_TRUE(Complete(*static_cast<AsyncOperation*>(all->m_Ptr)));
    EXPECT_EQ(Texts(all->get_allAssets()), (std::vector<std::string>{"iron", "visor"}));
    // The pending requests keep their preload ids visible to the unused-asset collection.
    dynamic_array<int32_t> pending;
    GetIAssetBundle()->CollectPendingLoadIDs(pending);
    EXPECT_FALSE(pending.empty());
    DestroyRequest(single);
    DestroyRequest(all);
    pending.clear();
    GetIAssetBundle()->CollectPendingLoadIDs(pending);
    EXPECT_TRUE(pending.empty());

    // A request on a bundle unloaded before it ran completes empty with one warning.
    ::AssetBundle* native = Native(bundle);
    const int32_t id = native->GetInstanceID();
    AssetBundleLoadAssetOperation* orphan = AssetBundleAssets::LoadAssetAsync(nullptr, id, core::string("armory"), core::string("helm"), TextAssetType(), true);
    bundle->Unload(true);
    EXPECT_EQ(orphan->GetLoadedAsset(), nullptr);
    EXPECT_EQ(CountLogs("AssetBundleRequest won't complete. Asset bundle armory was already unloaded."), 1);
    orphan->Release();

    // Calls on an unloaded bundle raise NullReferenceException; requests without operation ArgumentNullException.
    EXPECT_EQ(CaughtException([&] { bundle->Contains(Str("helm")); }), "NullReferenceException");
    EXPECT_EQ(CaughtException([&] { single->get_asset(); }), "ArgumentNullException");
    try
    {
        single->get_asset();
    }
    catch (const sr::ManagedException& e)
    {
        ScriptingFieldPtr parameter = ScriptingClassGetField(ScriptingObjectGetClassFast(e.Get()), "_paramName");
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(Scripting::StringFieldToCore(reinterpret_cast<char*>(e.Get()) + ScriptingFieldGetOffset(parameter)), "_quelt_self");
    }
}

// An unload while the bundle's asset requests run on the loading thread: the
// request's dependency walk holds the registry lock and asks for the object
// lock, while deleting the bundle holds the object lock, so the registry lets
// go of the bundle before it is deleted. Every request completes, in every
// interleaving the rounds reach.
TEST_F(BundleTest, UnloadingWhileAssetRequestsRunLetsEveryRequestComplete)
{
    const std::string path = WriteBundle("armory.bundle", Armory());
    for (int round = 0; round < 30; ++round)
    {
        ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(path));
        ASSERT_NE(Native(bundle), nullptr);
        QueltEngine::AssetBundleRequest* request = bundle->LoadAssetWithSubAssetsAsync(Str("helm"), TextAssetType());
        bundle->Unload(true);
        ASSERT_TRUE(Complete(*static_cast<AsyncOperation*>(request->m_Ptr))) << "round " << round;
        DestroyRequest(request);
    }
    // A request that was already loading when its bundle went can still bring
    // the bundle's objects, untied to any file; they are the test's to destroy.
    std::vector<Object*> orphans;
    Object::FindObjectsOfType(TextAsset::GetTypeStatic(), orphans);
    for (Object* o : orphans)
        Object::DestroyByInstanceID(o->GetInstanceID(), false);
}

TEST_F(BundleTest, UnloadingWithoutObjectsKeepsThemAndAReloadMakesNewOnes)
{
    const std::string path = WriteBundle("armory.bundle", Armory());
    ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(path));
    ASSERT_NE(Native(bundle), nullptr);
    ScriptingObjectPtr kept = bundle->LoadAsset(Str("plate"), TextAssetType());
    bundle->Unload(false);
    EXPECT_EQ(TextOf(kept), "steel");
    ScriptBundle* again = ScriptBundle::LoadFromFile(Str(path));
    ASSERT_NE(Native(again), nullptr);
    ScriptingObjectPtr fresh = again->LoadAsset(Str("plate"), TextAssetType());
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(TextOf(fresh), "steel");
    again->Unload(true);
    EXPECT_EQ(TextOf(fresh), "<null>");
    EXPECT_EQ(TextOf(kept), "steel");
    Object::DestroyByInstanceID(static_cast<Object*>(ScriptingObjectGetCachedPtr(kept))->GetInstanceID(), false);
}

TEST_F(BundleTest, DependenciesCloseAcrossBundlesAndScenesResolveByNameAndPath)
{
    // The dependency closure through in-memory bundles: "b" needs an id only "a" can provide.
    ::AssetBundle* a = Object::Produce<::AssetBundle>();
    ::AssetBundle* b = Object::Produce<::AssetBundle>();
    a->m_AssetBundleName = core::string("a");
    b->m_AssetBundleName = core::string("b");
    b->m_Dependencies = {core::string("a")};
    AssetInfo inA;
    inA.asset = PPtr<Object>::FromInstanceID(1000);
    inA.preloadSize = 2;
    a->m_PreloadTable = {PPtr<Object>::FromInstanceID(1000), PPtr<Object>::FromInstanceID(1002)};
    a->m_Container.emplace(core::string("x"), inA);
    AssetInfo inB;
    inB.asset = PPtr<Object>::FromInstanceID(2000);
    inB.preloadSize = 2;
    b->m_PreloadTable = {PPtr<Object>::FromInstanceID(2000), PPtr<Object>::FromInstanceID(1000)};
    b->m_Container.emplace(core::string("y"), inB);
    a->RebuildLookupTables();
    b->RebuildLookupTables();
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.RegisterAssetBundle(*a);
    manager.RegisterAssetBundle(*b);
    dynamic_array<int32_t> ids;
    ids.push_back(2000);
    manager.CollectDependencies(b, b->m_Dependencies, ids, false);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{1000, 1002, 2000}));
    // A bundle id that names no live bundle: a warning, the list as it was.
    manager.CollectDependenciesForBundleID(0, ids, false);
    EXPECT_EQ(CountLogs("Asset bundle was already unloaded."), 1);
    EXPECT_EQ(ids.size(), 3u);

    // Scene bundles: registered by path and name, the first keeps a shared scene.
    ::AssetBundle* scenes1 = Object::Produce<::AssetBundle>();
    ::AssetBundle* scenes2 = Object::Produce<::AssetBundle>();
    for (::AssetBundle* s : {scenes1, scenes2})
    {
        s->m_IsStreamedSceneAssetBundle = true;
        s->m_Container.emplace(core::string("Assets/S.quelt"), AssetInfo());
    }
    scenes1->SetName("first");
    scenes2->SetName("second");
    manager.RegisterAssetBundle(*scenes1);
    manager.RegisterAssetBundle(*scenes2);
    EXPECT_EQ(CountLogs("Scene 'Assets/S.quelt' from AssetBundle 'second' is already registered with another AssetBundle 'first'."), 1);
    std::vector<AssetBundle*> listed;
    manager.GetAllAssetBundles(listed);
    EXPECT_EQ(listed.size(), 2u); // scene bundles are not in the name registry
    manager.UnregisterAssetBundle(*scenes2);
    manager.UnregisterAssetBundle(*scenes1);
    manager.UnregisterAssetBundle(*b);
    manager.UnregisterAssetBundle(*a);
    for (::AssetBundle* o : {a, b, scenes1, scenes2})
        Object::Delete(o);

    // A loaded scene bundle answers the scene manager's lookup and refuses name-based loads.
    BundleDesc sceneBundle;
    sceneBundle.cab = "CAB-scenes";
    sceneBundle.name = "scenes";
    sceneBundle.streamedScene = true;
    sceneBundle.assets = {{"Assets/Levels/Forest.quelt", "", {}}};
    ScriptBundle* loaded = ScriptBundle::LoadFromFile(Str(WriteBundle("scenes.bundle", sceneBundle)));
    ASSERT_NE(Native(loaded), nullptr);
    EXPECT_TRUE(loaded->get_isStreamedSceneAssetBundle());
    EXPECT_EQ(ScriptingArrayLength(loaded->GetAllAssetNames()), 0);
    EXPECT_EQ(ScriptingArrayLength(loaded->GetAllScenePaths()), 1);
    EXPECT_EQ(CaughtException([&] { loaded->LoadAsset(Str("Forest"), ObjectType()); }), "InvalidOperationException");
    for (const char* query : {"Forest", "Levels/Forest", "Assets/Levels/Forest.quelt"})
    {
        core::string scenePath, levelFile, shared;
        ASSERT_TRUE(GetSceneModuleHooks().findBundleScene(core::string(query), scenePath, levelFile, shared)) << query;
        EXPECT_EQ(scenePath, "Assets/Levels/Forest.quelt");
        EXPECT_EQ(levelFile, "archive:/CAB-scenes/BuildPlayer-Forest");
        EXPECT_EQ(shared, "archive:/CAB-scenes/BuildPlayer-Forest.sharedAssets");
    }
    // UnloadAllAssetBundles leaves scene bundles loaded.
    ScriptBundle::UnloadAllAssetBundles(true);
    EXPECT_TRUE(loaded->get_isStreamedSceneAssetBundle());
    loaded->Unload(true);
}

TEST_F(BundleTest, AnAssetLoadBringsWhatItNeedsFromTheBundlesItDependsOn)
{
    BundleDesc base;
    base.cab = "CAB-base";
    base.name = "base";
    // The cloth needs its thread; only the base bundle knows that.
    base.assets = {{"assets/base/cloth.txt", "linen", {1}}, {"assets/base/thread.txt", "silk", {}}};
    const std::string basePath = WriteBundle("base.bundle", base);
    BundleDesc outfit;
    outfit.cab = "CAB-outfit";
    outfit.name = "outfit";
    outfit.dependencies = {"base"};
    outfit.assets = {{"assets/outfit/coat.txt", "warm", {}, {{"CAB-base", 2}}}};
    const std::string outfitPath = WriteBundle("outfit.bundle", outfit);

    // Without the base bundle the needed object stays unresolved; nothing fails.
    ScriptBundle* coats = ScriptBundle::LoadFromFile(Str(outfitPath));
    ASSERT_NE(Native(coats), nullptr);
    EXPECT_EQ(TextOf(coats->LoadAsset(Str("coat"), TextAssetType())), "warm");
    coats->Unload(true);

    ScriptBundle* cloth = ScriptBundle::LoadFromFile(Str(basePath));
    coats = ScriptBundle::LoadFromFile(Str(outfitPath));
    ASSERT_NE(Native(cloth), nullptr);
    ASSERT_NE(Native(coats), nullptr);
    const int32_t linen = m_PM->GetInstanceIDForFileAndLocalID(core::string("archive:/CAB-base/CAB-base"), 2);
    const int32_t silk = m_PM->GetInstanceIDForFileAndLocalID(core::string("archive:/CAB-base/CAB-base"), 3);
    EXPECT_EQ(Object::FindLoadedObject(linen), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(silk), nullptr);
    QueltEngine::AssetBundleRequest* request = coats->LoadAssetAsync(Str("coat"), TextAssetType());
    EXPECT_EQ(TextOf(request->get_asset()), "warm");
    ASSERT_NE(Object::FindLoadedObject(linen), nullptr); // loaded through the dependency
    EXPECT_EQ(static_cast<TextAsset*>(Object::FindLoadedObject(linen))->GetScript().to_std(), "linen");
    ASSERT_NE(Object::FindLoadedObject(silk), nullptr); // found through the base bundle's own preload slice
    DestroyRequest(request);
}

TEST_F(BundleTest, ScriptAssetsOfABundleResolveOnlyInTheLoadedAssemblies)
{
    BundleDesc scripts;
    scripts.cab = "CAB-scripts";
    scripts.name = "scripts";
    scripts.assets = {{"assets/scripts/known.cs", "", {}, {}, {"QueltEngine.CoreModule", "QueltEngine", "MonoBehaviour"}},
                      {"assets/scripts/foreign.cs", "", {}, {}, {"Outside.Plugin", "QueltEngine", "MonoBehaviour"}}};
    ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(WriteBundle("scripts.bundle", scripts)));
    ASSERT_NE(Native(bundle), nullptr);
    sr::Array* loaded = bundle->LoadAssetWithSubAssets(Str(""), ObjectType());
    ASSERT_EQ(ScriptingArrayLength(loaded), 2);
    // In container order: "foreign" sorts before "known".
    auto* foreign = static_cast<MonoScript*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(loaded, 0)));
    auto* known = static_cast<MonoScript*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(loaded, 1)));
    ASSERT_TRUE(known && foreign);
    EXPECT_NE(known->GetClass(), nullptr);
    EXPECT_EQ(foreign->GetClass(), nullptr); // an assembly the player has not loaded names nothing
    bundle->Unload(true);
}
