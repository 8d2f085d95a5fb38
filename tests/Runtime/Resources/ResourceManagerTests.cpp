// The "Resources" catalogue: path lookups, the dependency walks, its stored
// form and its loads of what an asset depends on.
#include "ResourcesTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BuiltinResourceClasses.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace
{
PPtr<Object> Ref(int32_t id)
{
    return PPtr<Object>::FromInstanceID(id);
}

std::vector<int32_t> Ids(ResourceManager::range r)
{
    std::vector<int32_t> ids;
    for (auto it = r.first; it != r.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

ResourceManager_Dependency Dep(int32_t object, std::initializer_list<int32_t> dependencies)
{
    ResourceManager_Dependency d;
    d.m_Object = Ref(object);
    for (int32_t id : dependencies)
        d.m_Dependencies.push_back(Ref(id));
    return d;
}

TextAsset* Text(const char* name, const char* text)
{
    TextAsset* t = Object::Produce<TextAsset>();
    t->SetName(name);
    t->SetScript(core::string(text));
    return t;
}

std::vector<int32_t> g_Created;

// A script asset whose stored form is only its name.
class TestScriptAsset : public MonoScript
{
    REGISTER_CLASS(TestScriptAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    TestScriptAsset(MemLabelIdentifier label, ObjectCreationMode mode) : MonoScript(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }
};
// An older stored layout of the catalogue: dependency entries had a weight
// before the object, and paths were stored as typed.
struct OldDependency
{
    int32_t m_Weight = 5;
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Weight, "m_Weight");
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
    }
};

class OldResourceManager : public GlobalGameManager
{
    REGISTER_CLASS(OldResourceManager);
    DECLARE_OBJECT_SERIALIZE();

public:
    OldResourceManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    std::vector<std::pair<core::string, PPtr<Object>>> container;
    std::vector<OldDependency> dependencies;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        GlobalGameManager::Transfer(transfer);
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Align();
        transfer.Transfer(dependencies, "m_DependentAssets");
        transfer.Align();
    }
};
} // namespace

IMPLEMENT_REGISTER_CLASS(OldResourceManager, 77502, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(OldResourceManager)
IMPLEMENT_REGISTER_CLASS(TestScriptAsset, 77501, MonoScript, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(TestScriptAsset)

TEST_F(ResourcesTest, PathRangesIgnoreAsciiCaseKeepAddedOrderAndAreOnlyKeys)
{
    ResourceManager* rm = Object::Produce<ResourceManager>();
    rm->AddResource(core::string("Items/Sword"), Ref(10));
    rm->AddResource(core::string("Items/Shield"), Ref(12));
    rm->AddResource(core::string("items/SWORD"), Ref(14));
    rm->AddResource(core::string("\xC3\x84pfel"), Ref(16)); // "Äpfel": only A-Z are lowered

    EXPECT_EQ(Ids(rm->GetPathRange(core::string("ITEMS/sword"))), (std::vector<int32_t>{10, 14}));
    EXPECT_EQ(Ids(rm->GetPathRange(core::string("\xC3\x84PFEL"))), (std::vector<int32_t>{16}));
    EXPECT_EQ(Ids(rm->GetPathRange(core::string("\xC3\xA4pfel"))), std::vector<int32_t>{});
    // A path is a key, not a file name: nothing resolves it against folders.
    for (const char* other : {"", "items", "items/", "items/sword/", "./items/sword", "items/../items/sword",
                              "/items/sword"})
        EXPECT_TRUE(Ids(rm->GetPathRange(core::string(other))).empty()) << other;
    EXPECT_TRUE(Ids(rm->GetPathRange(core::string("items/sword\0x", 13))).empty());
    // The whole catalogue in path order.
    EXPECT_EQ(Ids(rm->GetAllResources()), (std::vector<int32_t>{12, 10, 14, 16}));
    Object::Delete(rm);
}

TEST_F(ResourcesTest, DependencyWalksStopAtCyclesAndDuplicatesAndSurviveLongChains)
{
    ResourceManager* rm = Object::Produce<ResourceManager>();
    rm->AddDependency(Dep(30, {20, 0, 40}));
    rm->AddDependency(Dep(10, {30, 20}));
    rm->AddDependency(Dep(20, {10, 50}));
    // Sorted by the object's id for the lookups.
    ASSERT_EQ(rm->GetDependentAssets().size(), 3u);
    EXPECT_EQ(rm->GetDependentAssets()[0].m_Object.GetInstanceID(), 10);
    EXPECT_EQ(rm->GetDependentAssets()[2].m_Object.GetInstanceID(), 30);

    dynamic_array<int32_t> list(kMemTempAlloc);
    rm->CollectDependencies(10, list);
    // Depth first in dependency order; null references are skipped.
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{10, 30, 20, 50, 40}));
    rm->CollectDependencies(20, list);
    rm->CollectDependencies(60, list);
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{10, 30, 20, 50, 40, 60}));

    // A chain far deeper than any thread stack could recurse through.
    rm->ClearResources();
    const int kDepth = 200000;
    for (int i = 1; i <= kDepth; ++i)
        rm->AddDependency(Dep(i * 2, {i * 2 + 2}));
    list.clear();
    rm->CollectDependencies(2, list);
    EXPECT_EQ(list.size(), size_t(kDepth + 1));
    rm->PreloadDependencies(2); // ids no file holds: nothing loads, nothing breaks
    Object::Delete(rm);
}

TEST_F(ResourcesTest, StoredFormIsTheMapAndDependencyTableAndReadsBackSorted)
{
    ResourceManager* rm = Object::Produce<ResourceManager>();
    rm->AddResource(core::string("a"), Ref(0));
    rm->AddDependency(Dep(0, {0}));
    TypeTree tree;
    ASSERT_TRUE(GenerateTypeTree(*rm, 0, tree));
    std::vector<std::string> nodes;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, tree.GetData(), i);
        nodes.push_back(std::string(size_t(it.GetNode()->m_Level), ' ') + it.Type() + " " + it.Name() +
                        ((it.GetNode()->m_MetaFlag & 0x4000) ? " (aligned)" : ""));
    }
    const std::vector<std::string> expected = {
        "ResourceManager Base",
        " map m_Container (aligned)",
        "  Array Array",
        "   int size",
        "   pair data",
        "    string first",
        "     Array Array (aligned)",
        "      int size",
        "      char data",
        "    PPtr<Object> second",
        "     int m_FileID",
        "     SInt64 m_PathID",
        " vector m_DependentAssets (aligned)",
        "  Array Array",
        "   int size",
        "   ResourceManager_Dependency data",
        "    PPtr<Object> m_Object",
        "     int m_FileID",
        "     SInt64 m_PathID",
        "    vector m_Dependencies (aligned)",
        "     Array Array",
        "      int size",
        "      PPtr<Object> data",
        "       int m_FileID",
        "       SInt64 m_PathID",
    };
    EXPECT_EQ(nodes, expected);
    Object::Delete(rm);

    // Written with references into its own file, read back through the persistent manager.
    const std::string path = m_Dir + "/globalgamemanagers";
    const int32_t sword = IdOf(path, 2), shield = IdOf(path, 3), gem = IdOf(path, 4);
    rm = Object::Produce<ResourceManager>();
    rm->AddResource(core::string("Items/Sword"), Ref(sword));
    rm->AddResource(core::string("Items/Sword"), Ref(shield));
    rm->AddResource(core::string("Items/Gem"), Ref(gem));
    rm->AddDependency(Dep(sword, {gem}));
    rm->AddDependency(Dep(shield, {sword, gem}));
    WriteFile("globalgamemanagers", {{1, rm}, {2, Text("sword", "S")}, {3, Text("shield", "H")}, {4, Text("gem", "G")}});

    auto* loaded = dynamic_cast<ResourceManager*>(Object::IDToPointer(IdOf(path, 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Ids(loaded->GetPathRange(core::string("items/sword"))), (std::vector<int32_t>{sword, shield}));
    EXPECT_EQ(Ids(loaded->GetPathRange(core::string("items/gem"))), (std::vector<int32_t>{gem}));
    const auto& deps = loaded->GetDependentAssets();
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_LT(deps[0].m_Object.GetInstanceID(), deps[1].m_Object.GetInstanceID());
    // Found in manager slot 12 once registered there.
    SetManagerInContext(kResourceManager, loaded);
    EXPECT_EQ(GetResourceManagerPtr(), loaded);
    SetManagerInContext(kResourceManager, nullptr);
    Unload({IdOf(path, 1)});
}

TEST_F(ResourcesTest, PreloadLoadsScriptAssetsOfTheWholeTreeFirst)
{
    const std::string path = m_Dir + "/sharedassets0.assets";
    const int32_t root = IdOf(path, 10), text = IdOf(path, 11), scriptA = IdOf(path, 12), scriptB = IdOf(path, 13);
    std::vector<std::pair<int64_t, Object*>> objects = {{10, Text("root", "")}, {11, Text("text", "")}};
    for (int64_t id : {12, 13})
        objects.push_back({id, Object::Produce<TestScriptAsset>()});
    WriteFile("sharedassets0.assets", objects);

    ResourceManager* rm = Object::Produce<ResourceManager>();
    rm->AddDependency(Dep(root, {text, scriptA}));
    rm->AddDependency(Dep(text, {scriptB, root}));
    g_Created.clear();
    m_PM->SetObjectCreationCallback(
        [](void*, int32_t id, const Type*, Object*) -> void* {
            g_Created.push_back(id);
            return nullptr;
        },
        nullptr);
    rm->PreloadDependencies(root);
    m_PM->SetObjectCreationCallback(nullptr, nullptr);
    // First every script asset below the root (depth first), then the rest
    // (the root too, as its text asset names it).
    EXPECT_EQ(g_Created, (std::vector<int32_t>{scriptB, scriptA, text, root}));
    Object::Delete(rm);
    Unload({root, text, scriptA, scriptB});
}

TEST_F(ResourcesTest, OlderStoredLayoutsReadThroughTheConverterLowerCasedAndSorted)
{
    const std::string path = m_Dir + "/old.assets";
    const core::string p(path.c_str());
    const int32_t a = IdOf(path, 2), b = IdOf(path, 3), c = IdOf(path, 4);
    OldResourceManager* old = Object::Produce<OldResourceManager>();
    old->container = {{core::string("Zeta/Item"), Ref(a)}, {core::string("ALPHA/Item"), Ref(b)}, {core::string("alpha/item"), Ref(c)}};
    OldDependency later, earlier;
    later.m_Object = Ref(std::max(a, c));
    later.m_Dependencies = {Ref(b)};
    earlier.m_Object = Ref(std::min(a, c));
    earlier.m_Dependencies = {Ref(b), Ref(std::max(a, c))};
    old->dependencies = {later, earlier};

    TypeTree tree(kMemTypeTree);
    ASSERT_TRUE(GenerateTypeTree(*old, 0, tree));
    tree.Root().SetType("ResourceManager");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializedFileWriter writer;
    m_PM->SetActiveWritingStream(m_PM->StreamIndexForPath(p, 1), &writer.GetExternals());
    WriteObjectToVector(*old, bytes, kReadWriteFromSerializedFile);
    m_PM->SetActiveWritingStream(-1);
    Object::Delete(old);
    writer.AddRawObject(1, ResourceManager::GetTypeStatic()->persistentTypeID, bytes, &tree);
    ASSERT_TRUE(writer.WriteToFile(p));

    auto* rm = dynamic_cast<ResourceManager*>(Object::IDToPointer(IdOf(path, 1)));
    ASSERT_NE(rm, nullptr);
    std::vector<std::string> keys;
    for (auto it = rm->GetAllResources().first; it != rm->GetAllResources().second; ++it)
        keys.push_back(it->first.c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha/item", "alpha/item", "zeta/item"}));
    EXPECT_EQ(Ids(rm->GetPathRange(core::string("Alpha/Item"))), (std::vector<int32_t>{b, c}));
    const auto& deps = rm->GetDependentAssets();
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0].m_Object.GetInstanceID(), std::min(a, c));
    ASSERT_EQ(deps[0].m_Dependencies.size(), 2u);
    EXPECT_EQ(deps[0].m_Dependencies[1].GetInstanceID(), std::max(a, c));
    EXPECT_EQ(deps[1].m_Object.GetInstanceID(), std::max(a, c));
    dynamic_array<int32_t> list(kMemTempAlloc);
    rm->CollectDependencies(std::min(a, c), list);
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{std::min(a, c), b, std::max(a, c)}));
    Unload({IdOf(path, 1)});
}
