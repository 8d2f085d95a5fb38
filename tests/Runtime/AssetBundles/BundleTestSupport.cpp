#include "BundleTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PreloadManager/AsyncOperationBindings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

extern "C" {
#include <LzmaEnc.h>
}
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "tests/Runtime/Mono/ScriptedObjectModel.h"

#include <zlib.h>

std::vector<BundleLog>& BundleLogs()
{
    static std::vector<BundleLog> logs;
    return logs;
}

int CountLogs(const std::string& text)
{
    int n = 0;
    for (const BundleLog& log : BundleLogs())
        if (log.message.find(text) != std::string::npos)
            ++n;
    return n;
}

namespace
{
std::mutex g_LogMutex;
void Capture(const LogEntry& entry, LogType, bool)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    BundleLogs().push_back({entry.message ? entry.message : "", entry.mode});
}

class BundleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Model.Start(&Capture,
                      {"QueltEngine.dll", "QueltEngine.CoreModule.dll", "QueltEngine.AssetBundleModule.dll",
                       "QueltEngine.QueltWebRequestModule.dll", "QueltEngine.QueltWebRequestTextureModule.dll",
                       "QueltEngine.QueltWebRequestAssetBundleModule.dll"},
                      {0, 2, 2, 2, 2, 2});
        RegisterInternalCalls();
        InitializeJobSystem();
        InitializeAssetBundleModule();
    }
    void TearDown() override
    {
        CleanupAssetBundleModule();
        DestroyPreloadManager();
        ShutdownJobSystem();
        m_Model.Stop();
    }

private:
    ScriptedObjectModel m_Model;
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BundleEnvironment());

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

void BundleTest::SetUp()
{
    m_PM = CreatePathNamePersistentManager();
    std::string pattern = (std::filesystem::temp_directory_path() / "bundlesXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Dir = pattern;
    std::lock_guard<std::mutex> lock(g_LogMutex);
    BundleLogs().clear();
}

void BundleTest::TearDown()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    GetAssetBundleManager().UnloadAllAssetBundles(true);
    DestroyPersistentManager();
    std::filesystem::remove_all(m_Dir);
}

std::vector<uint8_t> BundleTest::BuildBundle(const BundleDesc& desc)
{
    const core::string path(("archive:/" + desc.cab + "/" + desc.cab).c_str());
    std::vector<int32_t> ids;
    for (size_t i = 0; i < desc.assets.size(); ++i)
        ids.push_back(m_PM->GetInstanceIDForFileAndLocalID(path, int64_t(i) + 2));

    SerializedFileWriter writer;
    m_PM->SetActiveWritingStream(m_PM->StreamIndexForPath(path, 1), &writer.GetExternals());
    std::vector<Object*> written;
    if (desc.withBundleObject)
    {
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetName(desc.name.c_str());
        bundle->m_AssetBundleName = core::string(desc.name.c_str());
        for (const std::string& d : desc.dependencies)
            bundle->m_Dependencies.push_back(core::string(d.c_str()));
        for (size_t i = 0; i < desc.assets.size(); ++i)
        {
            AssetInfo info;
            info.preloadIndex = int32_t(bundle->m_PreloadTable.size());
            bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(ids[i]));
            for (int p : desc.assets[i].preload)
                bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(ids[size_t(p)]));
            for (const auto& external : desc.assets[i].externalPreload)
            {
                const core::string other(("archive:/" + external.first + "/" + external.first).c_str());
                bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(m_PM->GetInstanceIDForFileAndLocalID(other, external.second)));
            }
            info.preloadSize = int32_t(bundle->m_PreloadTable.size()) - info.preloadIndex;
            info.asset = PPtr<Object>::FromInstanceID(ids[i]);
            bundle->m_Container.emplace(core::string(desc.assets[i].path.c_str()), info);
            if (int(i) == desc.mainAsset)
                bundle->m_MainAsset = info;
        }
        bundle->m_RuntimeCompatibility = desc.runtimeCompatibility;
        bundle->m_PathFlags = desc.pathFlags;
        bundle->m_ExplicitDataLayout = desc.explicitLayout;
        bundle->m_IsStreamedSceneAssetBundle = desc.streamedScene;
        writer.AddObject(1, *bundle);
        written.push_back(bundle);
    }
    for (size_t i = 0; i < desc.assets.size(); ++i)
    {
        if (desc.assets[i].scriptClass.size() == 3)
        {
            const std::vector<std::string>& c = desc.assets[i].scriptClass;
            MonoScript* script = Object::Produce<MonoScript>();
            script->Init(core::string(), core::string(c[2].c_str()), core::string(c[1].c_str()), core::string(c[0].c_str()));
            AddMonoScriptToFile(writer, int64_t(i) + 2, *script);
            written.push_back(script);
            continue;
        }
        TextAsset* text = Object::Produce<TextAsset>();
        const std::string& key = desc.assets[i].path;
        const std::string fileName = key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
        text->SetName(fileName.c_str());
        std::string content = desc.assets[i].text + std::string(desc.padding, 'x');
        text->SetScript(content.data(), content.size());
        writer.AddObject(int64_t(i) + 2, *text);
        written.push_back(text);
    }
    m_PM->SetActiveWritingStream(-1);
    for (Object* o : written)
        Object::Delete(o);
    dynamic_array<uint8_t> serialized(kMemTempAlloc);
    writer.WriteTo(serialized);

    m_LastData.assign(serialized.begin(), serialized.end());
    return PackArchive(serialized.data(), serialized.size(), desc);
}

std::vector<uint8_t> BundleTest::PackArchive(const uint8_t* data, size_t size, const BundleDesc& desc)
{
    const uint32_t nodeFlags = desc.serializedFileFlag ? kArchiveNodeSerializedFile : 0;
    if (desc.layout == BundleLayout::kLzmaStreamed)
    {
        // The download layout: one LZMA block marked stream-compressed,
        // written with the container format's own primitives.
        ArchiveStorageBlocksInfo info;
        std::vector<std::vector<uint8_t>> stored(1);
        {
            CLzmaEncProps props;
            LzmaEncProps_Init(&props);
            props.level = 5;
            props.dictSize = 1 << 20;
            props.numThreads = 1;
            std::vector<uint8_t>& out = stored[0];
            out.resize(size + size / 2 + 1024 + LZMA_PROPS_SIZE);
            SizeT outSize = out.size() - LZMA_PROPS_SIZE;
            SizeT propsSize = LZMA_PROPS_SIZE;
            ISzAlloc alloc = {[](void*, size_t n) { return malloc(n); }, [](void*, void* p) { free(p); }};
            EXPECT_EQ(SZ_OK, LzmaEncode(out.data() + LZMA_PROPS_SIZE, &outSize, data, size, &props, out.data(), &propsSize, 0, nullptr, &alloc, &alloc));
            out.resize(outSize + LZMA_PROPS_SIZE);
            ArchiveStorageBlock block;
            block.uncompressedSize = uint32_t(size);
            block.compressedSize = uint32_t(out.size());
            block.flags = uint16_t(kCompressionLzma | kArchiveBlockStreamed);
            info.blocks.push_back(block);
        }
        ArchiveStorageNodes nodes(1);
        nodes[0].path = desc.cab;
        nodes[0].flags = nodeFlags;
        nodes[0].size = size;
        uint64_t dataSize = 0;
        for (const auto& b : stored)
            dataSize += b.size();
        const uint64_t infoSize = GetBlocksInfoAndDirectorySize(info.blocks.size(), nodes);
        ArchiveStorageHeader header;
        InitArchiveHeader(header);
        header.flags = kArchiveBlocksAndDirectoryInfoCombined;
        header.compressedBlocksInfoSize = header.uncompressedBlocksInfoSize = uint32_t(infoSize);
        header.size = GetArchiveHeaderLength(header) + infoSize + dataSize;
        FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, nullptr, 0, true);
        FileAccessor accessor;
        EXPECT_TRUE(accessor.Open(entry, kFileOpenReadWrite));
        EXPECT_TRUE(WriteArchiveHeader(accessor, header));
        EXPECT_TRUE(WriteArchiveBlocksInfo(accessor, info));
        EXPECT_TRUE(WriteArchiveDirectory(accessor, nodes));
        for (const auto& b : stored)
        {
            uint64_t written = 0;
            accessor.Write(b.size(), b.data(), &written);
        }
        std::vector<uint8_t> bytes(size_t(accessor.Size()));
        uint64_t got = 0;
        accessor.ReadAt(0, bytes.size(), bytes.data(), &got);
        return bytes;
    }
    const std::string archivePath = Path("build.tmp.bundle");
    ArchiveStorageCreator creator;
    EXPECT_TRUE(creator.Initialize(archivePath.c_str(), true));
    switch (desc.layout)
    {
    case BundleLayout::kStored: EXPECT_TRUE(creator.BeginBlock(false, kCompressionNone, 0, 131072)); break;
    case BundleLayout::kLz4Chunked: EXPECT_TRUE(creator.BeginBlock(false, kCompressionLz4, 1, 131072)); break;
    default: EXPECT_TRUE(creator.BeginBlock(true, kCompressionNone, 0, 4294967295ULL)); break;
    }
    EXPECT_TRUE(creator.AddData(data, size));
    EXPECT_TRUE(creator.AddNode(desc.cab.c_str(), nodeFlags, 0, size));
    uint32_t crc = 0;
    EXPECT_TRUE(creator.Finalize(&crc));
    std::vector<uint8_t> bytes = ReadAll(archivePath);
    std::filesystem::remove(archivePath);
    return bytes;
}

std::string BundleTest::WriteBundle(const std::string& fileName, const BundleDesc& desc, const std::vector<uint8_t>& prefix)
{
    std::vector<uint8_t> bytes = prefix;
    const std::vector<uint8_t> bundle = BuildBundle(desc);
    bytes.insert(bytes.end(), bundle.begin(), bundle.end());
    const std::string path = Path(fileName);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

bool BundleTest::Complete(AsyncOperation& operation)
{
    for (int i = 0; i < 200000 && !operation.IsDone(); ++i)
    {
        GetPreloadManager().UpdatePreloading();
        sched_yield();
    }
    GetPreloadManager().UpdatePreloading();
    return operation.IsDone();
}

ScriptingObjectPtr BundleTest::TypeObject(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, name);
    EXPECT_NE(klass, nullptr) << name;
    return klass ? ScriptingClassGetSystemTypeObject(klass) : nullptr;
}

std::string BundleTest::TextOf(ScriptingObjectPtr textAsset)
{
    auto* text = static_cast<TextAsset*>(ScriptingObjectGetCachedPtr(textAsset));
    return text ? text->GetScript().to_std() : std::string("<null>");
}

ScriptingArrayPtr BundleTest::ByteArray(const std::vector<uint8_t>& bytes)
{
    ScriptingArrayPtr array = Scripting::NewArray(GetScriptingCommonClasses().byte, 1, bytes.size());
    if (!bytes.empty())
        memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

void BundleTest::DestroyRequest(ScriptingObjectPtr request)
{
    if (request == nullptr)
        return;
    auto* op = reinterpret_cast<QueltEngine::AsyncOperation*>(request);
    AsyncOperationBindings::QueltEngine::AsyncOperation::InternalDestroy(op->m_Ptr);
    op->m_Ptr = nullptr;
}

uint32_t BundleTest::LastCRC() const { return uint32_t(crc32(0, m_LastData.data(), uInt(m_LastData.size()))); }
