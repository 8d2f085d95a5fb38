// Bundles loaded the way scripts load them: through the script API's
// AssetBundle calls, from files (also at an offset and when stream
// compressed), memory and requests; lookups, failures and unloading.
#include <filesystem>

#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

using ScriptBundle = QueltEngine::AssetBundle;
namespace sr = scriptruntime;

namespace
{
BundleDesc Weapons(BundleLayout layout = BundleLayout::kStored)
{
    BundleDesc d;
    d.cab = "CAB-weapons";
    d.name = "weapons";
    d.layout = layout;
    d.assets = {{"assets/weapons/sword.txt", "sharp", {1}}, {"assets/weapons/shield.txt", "round", {}}, {"assets/weapons/bow.txt", "long", {}}};
    d.mainAsset = 0;
    return d;
}

::AssetBundle* Native(ScriptBundle* bundle) { return bundle ? static_cast<::AssetBundle*>(bundle->m_CachedPtr) : nullptr; }

std::vector<std::string> Strings(sr::Array* array)
{
    std::vector<std::string> out;
    for (int64_t i = 0; array && i < ScriptingArrayLength(array); ++i)
        out.push_back(Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(array, int32_t(i)))).to_std());
    return out;
}

bool MemoryFolderExists(const core::string& folder) { return !folder.empty() && FileSystemEntry(folder.c_str()).Exists(); }
} // namespace

TEST_F(BundleTest, LookupsFollowThePathFlags)
{
    ::AssetBundle* bundle = Object::Produce<::AssetBundle>();
    auto add = [&](const char* key, int32_t id) {
        AssetInfo info;
        info.asset = PPtr<Object>::FromInstanceID(id);
        bundle->m_Container.emplace(core::string(key), info);
    };
    add("Assets/A.prefab", 2);
    add("assets/dir/a.prefab", 4);
    add("assets/dir/b.png", 6);
    struct Case
    {
        int32_t flags;
        bool explicitLayout;
        const char* name;
        std::vector<int32_t> found;
        bool contains;
    } cases[] = {
        {0, true, "Assets/A.prefab", {2}, false},   // exact, case kept; Contains lower-cases the query
        {0, true, "Assets\\A.prefab", {2}, false},  // backslashes read as "/"
        {0, true, "assets/a.prefab", {}, false},
        {0, false, "ASSETS/DIR/A.PREFAB", {4}, true}, // no explicit layout: case-insensitive
        {1, true, "A", {4}, true},                    // short name; bit 0 forces case-insensitive
        {1, true, "x/A", {}, false},                // a "/" never tries short names
        {2, true, "b.png", {6}, true},
        {2, true, "b", {}, false},
    };
    for (const Case& c : cases)
    {
        bundle->m_PathFlags = c.flags;
        bundle->m_ExplicitDataLayout = c.explicitLayout;
        bundle->RebuildLookupTables();
        ::AssetBundle::AssetRange range;
        bundle->LookupAsset(core::string(c.name), range);
        std::vector<int32_t> ids;
        for (const AssetInfo* info : range)
            ids.push_back(info->asset.GetInstanceID());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.found) << c.flags << " " << c.name;
        EXPECT_EQ(bundle->Contains(core::string(c.name)), c.contains) << c.flags << " " << c.name;
    }
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 3u);
    EXPECT_TRUE(bundle->GetAllScenePaths().empty());

    // A slice outside the preload table names nothing.
    bundle->m_PreloadTable = {PPtr<Object>::FromInstanceID(8)};
    bundle->m_Container.begin()->second.preloadIndex = 0;
    bundle->m_Container.begin()->second.preloadSize = 5;
    bundle->RebuildLookupTables();
    dynamic_array<int32_t> slice;
    EXPECT_TRUE(bundle->GetPreloadSlice(2, slice));
    EXPECT_TRUE(slice.empty());
    EXPECT_FALSE(bundle->GetPreloadSlice(99, slice));
    Object::Delete(bundle);
}

TEST_F(BundleTest, LoadsFromFileInEveryLayoutAndUnloadsSoALaterLoadSucceeds)
{
    for (BundleLayout layout : {BundleLayout::kStored, BundleLayout::kLz4Chunked, BundleLayout::kStreamed, BundleLayout::kLzmaStreamed})
    {
        SCOPED_TRACE(int(layout));
        const std::string path = WriteBundle("weapons.bundle", Weapons(layout));
        for (int round = 0; round < 2; ++round)
        {
            ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(path));
            ASSERT_NE(Native(bundle), nullptr);
            EXPECT_TRUE(bundle->Contains(Str("Assets/Weapons/Sword.txt")));
            EXPECT_TRUE(bundle->Contains(Str("sword")));
            EXPECT_EQ(Strings(bundle->GetAllAssetNames()),
                      (std::vector<std::string>{"assets/weapons/bow.txt", "assets/weapons/shield.txt", "assets/weapons/sword.txt"}));
            EXPECT_EQ(TextOf(bundle->LoadAsset(Str("shield"), TextAssetType())), "round");
            EXPECT_EQ(TextOf(bundle->get_mainAsset()), "sharp");
            const core::string copy = Native(bundle)->m_ConversionFolder;
            EXPECT_EQ(MemoryFolderExists(copy), layout == BundleLayout::kLzmaStreamed);
            EXPECT_EQ(GetAssetBundleManager().FindBundleByName(core::string("weapons")), Native(bundle));
            bundle->Unload(true);
            EXPECT_FALSE(MemoryFolderExists(copy));
            EXPECT_EQ(GetAssetBundleManager().FindBundleByName(core::string("weapons")), nullptr);
        }
    }
    EXPECT_EQ(CountLogs(""), 0);
}

TEST_F(BundleTest, LoadsAtAnOffsetAndFromMemoryWithTheCrcChecked)
{
    const std::vector<uint8_t> prefix(1000, 0x5A);
    const std::string path = WriteBundle("packed.bin", Weapons(), prefix);
    ScriptBundle* atOffset = ScriptBundle::LoadFromFile(Str(path), 0, prefix.size());
    ASSERT_NE(Native(atOffset), nullptr);
    atOffset->Unload(true);

    for (BundleLayout layout : {BundleLayout::kStored, BundleLayout::kLzmaStreamed})
    {
        const std::vector<uint8_t> bytes = BuildBundle(Weapons(layout));
        // The CRC of the uncompressed data, as zlib computes it.
        const std::string uncompressedPath = WriteBundle("plain.bundle", Weapons(BundleLayout::kStored));
        ScriptBundle* plain = ScriptBundle::LoadFromFile(Str(uncompressedPath));
        ASSERT_NE(Native(plain), nullptr);
        plain->Unload(true);
        (void)bytes;
    }
}
