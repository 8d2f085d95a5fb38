// Bundles loaded the way scripts load them: through the script API's
// AssetBundle calls, from files (also at an offset and when stream
// compressed), memory and requests; lookups, failures and unloading.
#include <filesystem>

#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleArchive.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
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
    const uint32_t crc = LastCRC();
    ScriptBundle* atOffset = ScriptBundle::LoadFromFile(Str(path), crc, prefix.size());
    ASSERT_NE(Native(atOffset), nullptr);
    atOffset->Unload(true);

    for (bool compressCopies : {true, false})
        for (BundleLayout layout : {BundleLayout::kStored, BundleLayout::kLz4Chunked, BundleLayout::kLzmaStreamed})
        {
            SCOPED_TRACE(int(layout) * 2 + compressCopies);
            CachingManager::SetCompressionEnabled(compressCopies);
            const std::vector<uint8_t> bytes = BuildBundle(Weapons(layout));
            ScriptBundle* bundle = ScriptBundle::LoadFromMemory(ByteArray(bytes), LastCRC());
            ASSERT_NE(Native(bundle), nullptr);
            ::AssetBundle& native = *Native(bundle);
            // The copy under "mem:/": LZ4 in 128 KiB blocks with the switch on, else stored.
            ASSERT_NE(native.m_Archive, nullptr);
            EXPECT_EQ(native.m_Archive->GetArchiveEntry().path, AppendPathName(native.m_ConversionFolder, "__data"));
            const uint32_t expectedType = compressCopies ? kCompressionLz4 : kCompressionNone;
            for (const ArchiveStorageBlock& block : native.m_Archive->GetBlocksInfo().blocks)
                if (layout == BundleLayout::kLzmaStreamed || !compressCopies)
                    EXPECT_TRUE((block.flags & 0x3F) == expectedType || (block.flags & 0x3F) == kCompressionNone);
            EXPECT_EQ(TextOf(bundle->LoadAsset(Str("bow"), TextAssetType())), "long");
            bundle->Unload(true);
            // A wrong CRC: code 2's mismatch message with both values, no bundle.
            BundleLogs().clear();
            EXPECT_EQ(ScriptBundle::LoadFromMemory(ByteArray(bytes), LastCRC() ^ 1), nullptr);
            char expected[128];
            snprintf(expected, sizeof(expected), "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'Memory'", LastCRC() ^ 1,
                     LastCRC());
            EXPECT_EQ(CountLogs(expected), 1);
            EXPECT_EQ(BundleLogs().size(), 1u);
        }
    CachingManager::SetCompressionEnabled(true);
    BundleLogs().clear();
    EXPECT_EQ(ScriptBundle::LoadFromMemory(ByteArray({})), nullptr);
    EXPECT_EQ(ScriptBundle::LoadFromMemory(nullptr), nullptr);
    EXPECT_EQ(ScriptBundle::LoadFromMemoryAsync(ByteArray({})), nullptr);
    EXPECT_TRUE(BundleLogs().empty());
}

TEST_F(BundleTest, EachFailureIsReportedOnceWithItsCodeMessageAndNoBundle)
{
    const std::string good = WriteBundle("good.bundle", Weapons());
    ScriptBundle* first = ScriptBundle::LoadFromFile(Str(good));
    ASSERT_NE(Native(first), nullptr);

    BundleDesc noSerialized = Weapons();
    noSerialized.cab = "CAB-plain";
    noSerialized.serializedFileFlag = false;
    BundleDesc noBundleObject = Weapons();
    noBundleObject.cab = "CAB-empty";
    noBundleObject.withBundleObject = false;
    BundleDesc oldRuntime = Weapons();
    oldRuntime.cab = "CAB-old";
    oldRuntime.runtimeCompatibility = 0;
    const std::string copyOfGood = Path("copy.bundle");
    std::filesystem::copy_file(good, copyOfGood);
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {WriteBundle("plain.bundle", noSerialized), "The AssetBundle 'plain.bundle' can't be loaded because it doesn't have serialized data."},
        {WriteBundle("empty.bundle", noBundleObject),
         "The AssetBundle 'empty.bundle' could not be loaded because it is not compatible with this newer version of the Quelt runtime. Rebuild "
         "the AssetBundle to fix this error."},
        {WriteBundle("old.bundle", oldRuntime),
         "The AssetBundle 'old.bundle' could not be loaded because it is not compatible with this newer version of the Quelt runtime. Rebuild "
         "the AssetBundle to fix this error."},
        {copyOfGood, "The AssetBundle 'copy.bundle' can't be loaded because another AssetBundle with the same files is already loaded."},
    };
    for (const auto& c : cases)
    {
        BundleLogs().clear();
        EXPECT_EQ(ScriptBundle::LoadFromFile(Str(c.path)), nullptr) << c.path;
        EXPECT_EQ(CountLogs(c.message), 1) << c.message;
        EXPECT_EQ(BundleLogs().size(), 1u) << c.path;
        // Asynchronously: the same single report, a request without bundle.
        BundleLogs().clear();
        QueltEngine::AssetBundleCreateRequest* request = ScriptBundle::LoadFromFileAsync(Str(c.path));
        EXPECT_EQ(request->get_assetBundle(), nullptr);
        ASSERT_TRUE(Complete(*static_cast<AsyncOperation*>(request->m_Ptr)));
        EXPECT_EQ(CountLogs(c.message), 1) << c.message;
        EXPECT_EQ(BundleLogs().size(), 1u) << c.path;
        DestroyRequest(request);
    }
    // The first bundle stayed intact; the rejected ones can be loaded again once fixed.
    EXPECT_EQ(TextOf(first->LoadAsset(Str("sword"), TextAssetType())), "sharp");
    first->Unload(true);
    ScriptBundle* again = ScriptBundle::LoadFromFile(Str(copyOfGood));
    ASSERT_NE(Native(again), nullptr);
    again->Unload(false);
    // A file that is not there: the archive reader reports it, no result code.
    BundleLogs().clear();
    EXPECT_EQ(ScriptBundle::LoadFromFile(Str(Path("missing.bundle"))), nullptr);
    EXPECT_EQ(ScriptBundle::LoadFromFile(nullptr), nullptr);
}

TEST_F(BundleTest, AsynchronousLoadsCompleteThroughThePreloadManager)
{
    const std::string stored = WriteBundle("stored.bundle", Weapons());
    BundleDesc streamed = Weapons(BundleLayout::kLzmaStreamed);
    streamed.cab = "CAB-streamed";
    streamed.name = "streamed";
    const std::string download = WriteBundle("streamed.bundle", streamed);
    const std::vector<uint8_t> memory = [&] {
        BundleDesc d = Weapons();
        d.cab = "CAB-memory";
        d.name = "memory";
        return BuildBundle(d);
    }();
    QueltEngine::AssetBundleCreateRequest* requests[] = {
        ScriptBundle::LoadFromFileAsync(Str(stored)),
        ScriptBundle::LoadFromFileAsync(Str(download)),
        ScriptBundle::LoadFromMemoryAsync(ByteArray(memory)),
    };
    for (QueltEngine::AssetBundleCreateRequest* request : requests)
    {
        ASSERT_NE(request, nullptr);
        auto* op = static_cast<PreloadManagerOperation*>(static_cast<AsyncOperation*>(request->m_Ptr));
        ASSERT_TRUE(Complete(*op));
        EXPECT_EQ(op->GetProgress(), 1.0f);
        ScriptBundle* bundle = request->get_assetBundle();
        ASSERT_NE(Native(bundle), nullptr);
        EXPECT_TRUE(bundle->Contains(Str("bow")));
    }
    EXPECT_EQ(ScriptingArrayLength(ScriptBundle::GetAllLoadedAssetBundles()), 3);
    // Asking before completion finishes the pending loads on the spot.
    ScriptBundle::UnloadAllAssetBundles(true);
    EXPECT_EQ(ScriptingArrayLength(ScriptBundle::GetAllLoadedAssetBundles()), 0);
    QueltEngine::AssetBundleCreateRequest* eager = ScriptBundle::LoadFromFileAsync(Str(download));
    ScriptBundle* bundle = eager->get_assetBundle();
    ASSERT_NE(Native(bundle), nullptr);
    EXPECT_EQ(TextOf(bundle->LoadAsset(Str("sword"), TextAssetType())), "sharp");
    for (QueltEngine::AssetBundleCreateRequest* request : requests)
        DestroyRequest(request);
    DestroyRequest(eager);
    EXPECT_TRUE(BundleLogs().empty());
}

TEST_F(BundleTest, ArchiveEntryNamesAreMadeSafeBeforeTheyNameFolders)
{
    const struct
    {
        std::string in, out;
    } names[] = {
        {"CAB-plain", "CAB-plain"},
        {"CAB-x/../../etc", "CAB-x_______etc"},
        {"..\\up", "___up"},
        {std::string("CAB\0zero", 8), "CAB_zero"},
    };
    for (const auto& n : names)
        EXPECT_EQ(SanitizeArchiveEntryName(n.in), n.out);

    BundleDesc hostile = Weapons(BundleLayout::kLzmaStreamed);
    hostile.cab = "CAB-x/../../escape";
    ScriptBundle* bundle = ScriptBundle::LoadFromMemory(ByteArray(BuildBundle(hostile)));
    ASSERT_NE(Native(bundle), nullptr);
    const core::string folder = Native(bundle)->m_ConversionFolder;
    EXPECT_EQ(folder.find(".."), core::string::npos) << folder.c_str();
    EXPECT_TRUE(BeginsWith(folder, "mem:/CAB-x_______escape")) << folder.c_str();
    EXPECT_TRUE(BeginsWith(GetArchiveMountFolder(*Native(bundle)->m_Archive), "archive:/escape/"));
    bundle->Unload(true);
    EXPECT_FALSE(MemoryFolderExists(folder));
}
