#include <mutex>

#include "Platform/ScriptRuntime/ClassDecl.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/ObjectLifecycleTestSupport.h"

using namespace lifecycle_test;

namespace
{
std::mutex g_RecordMutex;
std::vector<uint32_t> g_Records;

void ObserveRecord(uint32_t n)
{
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    g_Records.push_back(n);
}

class BatchDeleteTest : public ObjectLifecycleTest
{
protected:
    void SetUp() override
    {
        ObjectLifecycleTest::SetUp();
        g_Records.clear();
        TestAsset::destroyed = 0;
        SetBatchDeleteRecordObserver(&ObserveRecord);
    }
    void TearDown() override
    {
        StopBatchDelete();
        SetBatchDeleteRecordObserver(nullptr);
        ObjectLifecycleTest::TearDown();
    }
};

TestAsset* MakeAsset(Object* reference = nullptr, uint32_t hideFlags = 0)
{
    TestAsset* a = Object::Produce<TestAsset>();
    a->reference = PPtr<Object>(reference);
    if (hideFlags)
        a->SetHideFlags(hideFlags);
    Object::SetIsPersistent(a, true);
    return a;
}

int32_t g_RootToMark = 0;
scriptruntime::Object* g_StaticHeld = nullptr;

struct RefHolder : scriptruntime::Object
{
    void* cachedPtr;
    scriptruntime::Object* target;
};
void MarkRootCallback()
{
    MarkInstanceIdReachable(g_RootToMark);
}

void LoadDuringCollection()
{
    Object::Produce<TestAsset>();
}
} // namespace

TEST_F(BatchDeleteTest, SixHundredObjectsGoInThreeRecordsAndMissingIdsAreSkipped)
{
    StartBatchDelete();
    ASSERT_TRUE(IsBatchDeleteRunning());
    std::vector<int32_t> ids;
    for (int i = 0; i < 599; ++i)
        ids.push_back(Object::Produce<TestAsset>()->GetInstanceID());
    ids.insert(ids.begin() + 300, 999999); // no object has this id: a null slot
    DeleteObjectsByInstanceIds(ids.data(), ids.size());
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr) << "unregistered on the calling thread";
    StopBatchDelete(); // the worker finishes the queued records before it ends
    EXPECT_FALSE(IsBatchDeleteRunning());
    EXPECT_EQ(g_Records, (std::vector<uint32_t>{256, 256, 88}));
    EXPECT_EQ(TestAsset::destroyed.load(), 599);
}

TEST_F(BatchDeleteTest, AddingPastTheCapacityCommitsAndStartsANewRecord)
{
    StartBatchDelete();
    DeleteBatch batch = BeginDeleteBatch(3);
    for (int i = 0; i < 5; ++i)
        AddToDeleteBatch(Object::Produce<TestAsset>(), batch);
    CommitDeleteBatch(batch);
    StopBatchDelete();
    EXPECT_EQ(g_Records, (std::vector<uint32_t>{3, 256}));
    EXPECT_EQ(TestAsset::destroyed.load(), 5);

    // Without the thread the objects are destroyed on the calling thread.
    DeleteBatch local = BeginDeleteBatch(2);
    AddToDeleteBatch(Object::Produce<TestAsset>(), local);
    CommitDeleteBatch(local);
    EXPECT_EQ(TestAsset::destroyed.load(), 6);
}

TEST_F(BatchDeleteTest, CollectionUnloadsUnreferencedChainsAndKeepsRoots)
{
    StartBatchDelete();
    TestAsset* leaf = MakeAsset();
    TestAsset* chainHead = MakeAsset(leaf); // nothing references the head: both go
    TestAsset* keptLeaf = MakeAsset();
    TestAsset* kept = MakeAsset(keptLeaf, 32); // hide-flag 32 keeps it and what it references
    TestAsset* byCallback = MakeAsset();
    TestAsset* byScene = MakeAsset();
    GameObject* go = MakeGO("Holder", {"Transform", "AudioSource"});
    (void)go;
    TestAsset* sceneOwned = MakeAsset(byScene); // a second unreferenced chain
    TestAsset* nonPersistent = Object::Produce<TestAsset>();

    const std::vector<int32_t> gone = {leaf->GetInstanceID(), chainHead->GetInstanceID(), sceneOwned->GetInstanceID(),
                                       byScene->GetInstanceID(), nonPersistent->GetInstanceID()};
    const std::vector<int32_t> stay = {keptLeaf->GetInstanceID(), kept->GetInstanceID(), byCallback->GetInstanceID()};

    g_RootToMark = byCallback->GetInstanceID();
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Register(&MarkRootCallback);
    GarbageCollectSharedAssets(false, false);
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Unregister(&MarkRootCallback);
    for (int32_t id : gone)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr) << id;
    for (int32_t id : stay)
        EXPECT_NE(Object::FindLoadedObject(id), nullptr) << id;
    EXPECT_NE(Object::FindLoadedObject(go->GetInstanceID()), nullptr) << "scene objects are not collected";

    // keepNonPersistent makes every non-persistent object a root.
    TestAsset* target = MakeAsset();
    TestAsset* holder = Object::Produce<TestAsset>();
    holder->reference = PPtr<Object>(target);
    GarbageCollectSharedAssets(false, true);
    EXPECT_NE(Object::FindLoadedObject(target->GetInstanceID()), nullptr);
    EXPECT_NE(Object::FindLoadedObject(holder->GetInstanceID()), nullptr);
    EXPECT_FALSE(Logged("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                        "crashes."));
}

TEST_F(BatchDeleteTest, LoadingDuringTheCollectionIsReportedOnce)
{
    MakeAsset();
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Register(&LoadDuringCollection);
    GarbageCollectSharedAssets(false, false);
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Unregister(&LoadDuringCollection);
    int count = 0;
    for (const LoggedEntry& e : Log())
        count += e.message == "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                              "crashes.";
    EXPECT_EQ(count, 1);
}

namespace
{
std::vector<std::string> g_UnloadSteps;
void RecordSceneUnloaded()
{
    g_UnloadSteps.push_back("unloaded");
}
} // namespace

TEST_F(BatchDeleteTest, UnloadSceneObjectsKeepsDontUnloadObjects)
{
    g_UnloadSteps.clear();
    SceneUnloadHooks hooks;
    hooks.BeginUnload = [] { g_UnloadSteps.push_back("begin"); };
    hooks.FinishUnload = [] { g_UnloadSteps.push_back("finish"); };
    SetSceneUnloadHooks(hooks);
    GetGlobalCallbacks().sceneUnloaded.Register(&RecordSceneUnloaded);
    GameObject* root = MakeGO("Root", {"Transform"});
    GameObject* child = MakeGO("Child", {"Transform", "AudioSource"});
    Parent(child, root);
    GameObject* survivor = MakeGO("Survivor", {"Transform"});
    survivor->SetHideFlags(kDontUnloadUnusedAsset);
    const int32_t childID = child->GetInstanceID();
    UnloadSceneObjects();
    EXPECT_EQ(Object::FindLoadedObject(childID), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(survivor->GetInstanceID()), survivor);
    EXPECT_EQ(g_UnloadSteps, (std::vector<std::string>{"begin", "finish", "unloaded"}));
    GetGlobalCallbacks().sceneUnloaded.Unregister(&RecordSceneUnloaded);
    SetSceneUnloadHooks(SceneUnloadHooks());
}

TEST_F(BatchDeleteTest, ScriptObjectsKeepTheAssetsTheyReference)
{
    scriptruntime::CreateRootDomain("collection");
    std::vector<scriptruntime::ClassDecl> decls;
    decls.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    decls.back().Field("m_CachedPtr", scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::I));
    decls.push_back(scriptruntime::ClassDecl::For<RefHolder>("Assembly-CSharp.dll", "Game", "RefHolder"));
    decls.back().Parent("QueltEngine", "Object").Field<&RefHolder::target>("target");
    decls.emplace_back("Assembly-CSharp.dll", "Game", "Cache");
    decls.back().StaticField("held", &g_StaticHeld);
    auto classes = scriptruntime::DeclareClasses(std::move(decls));
    auto wrap = [&](Object* native, scriptruntime::Class* klass) {
        ScriptingObjectPtr w = scriptruntime::NewObject(klass);
        ScriptingObjectSetCachedPtr(w, native);
        return w;
    };

    TestAsset* heldByStatic = MakeAsset();
    TestAsset* heldByScriptOfRoot = MakeAsset();
    TestAsset* root = MakeAsset(nullptr, 32);
    TestAsset* dropped = MakeAsset();
    g_StaticHeld = wrap(heldByStatic, classes[0]);
    auto* holder = static_cast<RefHolder*>(wrap(root, classes[1]));
    holder->target = wrap(heldByScriptOfRoot, classes[0]);
    ObjectWrapperHandle& handle = root->GetScriptingHandle();
    handle.handle = 1;
    handle.kind = 2;
    handle.cachedWrapper = holder;
    ScriptingObjectPtr unreferenced = wrap(dropped, classes[0]);
    (void)unreferenced;

    const int32_t ids[] = {heldByStatic->GetInstanceID(), heldByScriptOfRoot->GetInstanceID(), dropped->GetInstanceID()};
    GarbageCollectSharedAssets(false, false);
    EXPECT_NE(Object::FindLoadedObject(ids[0]), nullptr) << "referenced from a script static";
    EXPECT_NE(Object::FindLoadedObject(ids[1]), nullptr) << "referenced from the script object of a kept asset";
    EXPECT_EQ(Object::FindLoadedObject(ids[2]), nullptr);

    handle = ObjectWrapperHandle();
    g_StaticHeld = nullptr;
    scriptruntime::Shutdown();
}
