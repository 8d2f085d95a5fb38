// Bundles read from script streams, cancelled conversions, and recompression
// of bundle files through a temporary file.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sched.h>
#include <thread>

#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleRecompressOperation.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

using ScriptBundle = QueltEngine::AssetBundle;
namespace sr = scriptruntime;

// A script stream over a byte array, with the members the engine's stream file calls.
namespace TestStreams
{
struct ByteStream : sr::Object
{
    sr::Array* m_Data;
    int64_t m_Position;
    int32_t m_Reads;

    int32_t Read(sr::Array* buffer, int32_t offset, int32_t count)
    {
        ++m_Reads;
        const int64_t length = int64_t(m_Data->maxLength);
        const int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(count, length - m_Position)));
        if (n > 0)
            memcpy(reinterpret_cast<char*>(buffer) + 32 + offset, reinterpret_cast<char*>(m_Data) + 32 + m_Position, size_t(n));
        m_Position += n;
        return n;
    }
    int64_t Seek(int64_t offset, int32_t origin)
    {
        m_Position = (origin == 0 ? 0 : origin == 1 ? m_Position : int64_t(m_Data->maxLength)) + offset;
        return m_Position;
    }
    int64_t get_Length() { return int64_t(m_Data->maxLength); }
};
} // namespace TestStreams
QUELT_SCRIPT_CLASS(TestStreams::ByteStream, "Assembly-CSharp.dll", "TestStreams", "ByteStream")
{
    using S = TestStreams::ByteStream;
    decl.Field<&S::m_Data>("m_Data")
        .Field<&S::m_Position>("m_Position")
        .Field<&S::m_Reads>("m_Reads")
        .Method<&S::Read>("Read", {"buffer", "offset", "count"})
        .Method<&S::Seek>("Seek", {"offset", "origin"})
        .ReadOnlyProperty<&S::get_Length>("Length");
}

namespace
{
::AssetBundle* Native(ScriptBundle* bundle) { return bundle ? static_cast<::AssetBundle*>(bundle->m_CachedPtr) : nullptr; }

BundleDesc Potions(BundleLayout layout)
{
    BundleDesc d;
    d.cab = "CAB-potions";
    d.name = "potions";
    d.layout = layout;
    d.assets = {{"assets/potions/red.txt", "health", {}}, {"assets/potions/blue.txt", "mana", {}}};
    return d;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the recompression from script code and waits for its background job.
AssetBundleRecompressOperation* Recompress(const std::string& in, const std::string& out, int32_t compression, uint32_t crc,
                                           QueltEngine::AssetBundleRecompressOperation*& request)
{
    request = ScriptBundle::RecompressAssetBundleAsync(Scripting::NewStringUTF8(in.c_str()), Scripting::NewStringUTF8(out.c_str()),
                                                       QueltEngine::BuildCompression{compression, 5, 131072}, crc);
    auto* op = static_cast<AssetBundleRecompressOperation*>(static_cast<AsyncOperation*>(request->m_Ptr));
    for (int i = 0; i < 2000000 && !op->IsDone(); ++i)
        sched_yield();
    // The completion event comes from the main-thread job step, once the job gave up its reference.
    for (int i = 0; i < 2000 && op->GetRefCount() > 1; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        sched_yield();
    }
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    return op;
}
} // namespace

TEST_F(BundleTest, LoadsFromAScriptStreamSynchronouslyAndAsynchronously)
{
    for (BundleLayout layout : {BundleLayout::kStored, BundleLayout::kLzmaStreamed})
    {
        const std::vector<uint8_t> bytes = BuildBundle(Potions(layout));
        auto* stream = static_cast<TestStreams::ByteStream*>(sr::NewObject(sr::ClassOf<TestStreams::ByteStream>::Get()));
        stream->m_Data = ByteArray(bytes);
        ScriptBundle* bundle = ScriptBundle::LoadFromStream(stream, LastCRC(), 4096);
        ASSERT_NE(Native(bundle), nullptr) << int(layout);
        EXPECT_GT(stream->m_Reads, 0);
        EXPECT_EQ(TextOf(bundle->LoadAsset(Str("blue"), TextAssetType())), "mana");
        bundle->Unload(true);

        stream->m_Position = 0;
        QueltEngine::AssetBundleCreateRequest* request = ScriptBundle::LoadFromStreamAsync(stream, 0, 0);
        ScriptBundle* later = request->get_assetBundle();
        ASSERT_NE(Native(later), nullptr) << int(layout);
        EXPECT_EQ(TextOf(later->LoadAsset(Str("red"), TextAssetType())), "health");
        later->Unload(true);
        DestroyRequest(request);
    }
    // An empty stream: "Failed to read data", once.
    auto* empty = static_cast<TestStreams::ByteStream*>(sr::NewObject(sr::ClassOf<TestStreams::ByteStream>::Get()));
    empty->m_Data = ByteArray({});
    BundleLogs().clear();
    EXPECT_EQ(ScriptBundle::LoadFromStream(empty), nullptr);
    EXPECT_LE(CountLogs("Failed to read data for the AssetBundle 'IO.Stream'."), 1);
}

TEST_F(BundleTest, CancelWhileAJobFeedsTheConverterReleasesEachReferenceOnce)
{
    BundleDesc big = Potions(BundleLayout::kLzmaStreamed);
    big.padding = 600000;
    const std::vector<uint8_t> bytes = BuildBundle(big);
    for (int round = 0; round < 20; ++round)
    {
        auto* op = AsyncOperation::Create<AssetBundleLoadFromMemoryAsyncOperation>(kMemDefault);
        ASSERT_EQ(op->GetRefCount(), 2);
        std::thread feeder([&] {
            for (size_t at = 0; at < bytes.size(); at += 8192)
                if (!op->FeedConverter(bytes.data() + at, std::min<size_t>(8192, bytes.size() - at)))
                    break;
            op->FinishConversion();
            op->QueueAndRelease();
        });
        for (int spin = 0; spin < round * 50; ++spin)
            sched_yield();
        op->Cancel();
        feeder.join();
        ASSERT_TRUE(Complete(*op));
        for (int i = 0; i < 100000 && op->GetStatus() != PreloadManagerOperation::kCompleted; ++i)
        {
            GetPreloadManager().UpdatePreloading();
            sched_yield();
        }
        // Only the creator's reference is left, whatever the interleaving was.
        EXPECT_EQ(op->GetRefCount(), 1);
        EXPECT_TRUE(op->GetResult() == kAssetBundleLoadCancelled || op->GetBundleInstanceID() != 0);
        if (AssetBundle* bundle = op->GetAssetBundle())
            UnloadAssetBundle(*bundle, true);
        op->Release();
    }
    // Cancelled loads are not reported.
    EXPECT_EQ(CountLogs("Cancelled loading"), 0);
}

TEST_F(BundleTest, RecompressionReplacesTheOutputInOneStepAndRefusesBundlesInUse)
{
    // An unknown compression is an argument error and makes no operation.
    try
    {
        ScriptBundle::RecompressAssetBundleAsync(Str("a"), Str("b"), QueltEngine::BuildCompression{1, 5, 131072});
        ADD_FAILURE() << "no exception";
    }
    catch (const sr::ManagedException& e)
    {
        EXPECT_EQ(std::string(e.what()), "System.ArgumentException: The selected Compression Method 1 cannot be used for Recompression");
    }

    // A download-layout bundle becomes an LZ4 file that opens in place; its CRC is checked on the way.
    const std::string download = WriteBundle("download.bundle", Potions(BundleLayout::kLzmaStreamed));
    const uint32_t crc = LastCRC();
    const std::string output = Path("cached.bundle");
    QueltEngine::AssetBundleRecompressOperation* request = nullptr;
    AssetBundleRecompressOperation* op = Recompress(download, output, 2, crc, request);
    EXPECT_EQ(op->GetResult(), 0) << op->GetResultMessage().c_str();
    EXPECT_EQ(op->GetProgress(), 1.0f);
    EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
    ScriptBundle* cached = ScriptBundle::LoadFromFile(Str(output), crc);
    ASSERT_NE(Native(cached), nullptr);
    EXPECT_TRUE(Native(cached)->m_ConversionFolder.empty()); // opened in place
    EXPECT_EQ(TextOf(cached->LoadAsset(Str("red"), TextAssetType())), "health");
    DestroyRequest(request);

    // While loaded it is refused (code 12) and stays as it was.
    const std::vector<uint8_t> before = ReadBytes(output);
    op = Recompress(output, output, 0, 0, request);
    EXPECT_EQ(op->GetResult(), kAssetBundleRecompressionInUse);
    EXPECT_EQ(ReadBytes(output), before);
    DestroyRequest(request);
    cached->Unload(true);

    // Output equal to input: read completely first, then replaced.
    op = Recompress(output, output, 0, crc, request);
    EXPECT_EQ(op->GetResult(), 0) << op->GetResultMessage().c_str();
    DestroyRequest(request);
    ScriptBundle* inPlace = ScriptBundle::LoadFromFile(Str(output), crc);
    ASSERT_NE(Native(inPlace), nullptr);
    for (const ArchiveStorageBlock& block : Native(inPlace)->m_Archive->GetBlocksInfo().blocks)
        EXPECT_EQ(block.flags & 0x3F, kCompressionNone);
    inPlace->Unload(true);

    // A wrong CRC over blocks copied unchanged is still caught; the old output is untouched.
    const std::vector<uint8_t> stored = ReadBytes(output);
    const std::string copyTarget = Path("copy.bundle");
    std::filesystem::copy_file(download, copyTarget);
    op = Recompress(output, copyTarget, 0, crc ^ 0x10, request);
    EXPECT_EQ(op->GetResult(), kAssetBundleLoadInvalidCRC);
    EXPECT_EQ(ReadBytes(copyTarget), ReadBytes(download));
    EXPECT_FALSE(std::filesystem::exists(copyTarget + ".tmp"));
    DestroyRequest(request);

    // Not an archive: the header cannot be read (13); no input at all: read failure (8).
    std::ofstream(Path("junk.bundle")) << "this is not a bundle";
    op = Recompress(Path("junk.bundle"), Path("out1.bundle"), 2, 0, request);
    EXPECT_EQ(op->GetResult(), kAssetBundleRecompressionHeaderUnreadable);
    DestroyRequest(request);
    op = Recompress(Path("missing.bundle"), Path("out2.bundle"), 2, 0, request);
    EXPECT_EQ(op->GetResult(), kAssetBundleLoadFailedRead);
    DestroyRequest(request);
    EXPECT_FALSE(std::filesystem::exists(Path("out1.bundle")));
}
