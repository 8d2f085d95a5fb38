// Bundle objects stored with the older layouts (versions 1 and 2) read
// through their stored type trees.
#include <fstream>

#include "BundleTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

// The first layout: references only, no preload slices.
class StoredBundleV1 : public NamedObject
{
    REGISTER_CLASS(StoredBundleV1);
    DECLARE_OBJECT_SERIALIZE();

public:
    StoredBundleV1(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    std::vector<std::pair<core::string, PPtr<Object>>> container;
    PPtr<Object> mainAsset;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        NamedObject::Transfer(transfer);
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

// The second layout: today's fields without the runtime stamp.
class StoredBundleV2 : public NamedObject
{
    REGISTER_CLASS(StoredBundleV2);
    DECLARE_OBJECT_SERIALIZE();

public:
    StoredBundleV2(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    std::vector<PPtr<Object>> preloadTable;
    std::vector<std::pair<core::string, AssetInfo>> container;
    AssetInfo mainAsset;
    core::string name;
    std::vector<core::string> dependencies;
    bool streamedScene = false;
    int32_t explicitLayout = 0;
    int32_t pathFlags = 0;
    std::vector<std::pair<core::string, core::string>> sceneHashes;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        NamedObject::Transfer(transfer);
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(name, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(streamedScene, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
        transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
        transfer.Transfer(pathFlags, "m_PathFlags");
        transfer.TransferWithTypeString(sceneHashes, "m_SceneHashes", "map");
    }
};

IMPLEMENT_REGISTER_CLASS(StoredBundleV1, 991421, NamedObject, ClassRegistrationOptions().Module("Test"));
IMPLEMENT_OBJECT_SERIALIZE(StoredBundleV1)
IMPLEMENT_REGISTER_CLASS(StoredBundleV2, 991422, NamedObject, ClassRegistrationOptions().Module("Test"));
IMPLEMENT_OBJECT_SERIALIZE(StoredBundleV2)

namespace
{
// A serialized file for `path` whose object 1 is stored as a bundle object
// (class 142) in another layout; the stored object is deleted.
std::vector<uint8_t> StoredBundleFile(PersistentManager& pm, const core::string& path, Object& stored)
{
    SerializedFileWriter writer;
    pm.SetActiveWritingStream(pm.StreamIndexForPath(path, 1), &writer.GetExternals());
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(stored, kSerializedFileAlwaysOption | 0x2000, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes, kReadWriteFromSerializedFile);
    writer.AddRawObject(1, 142, bytes, &tree);
    pm.SetActiveWritingStream(-1);
    Object::Delete(&stored);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    writer.WriteTo(file);
    return std::vector<uint8_t>(file.begin(), file.end());
}
} // namespace

TEST_F(BundleTest, OlderStoredLayoutsReadThroughTheirTypeTrees)
{
    const core::string v1Path(Path("v1.assets").c_str());
    const int32_t target = m_PM->GetInstanceIDForFileAndLocalID(v1Path, 7);
    StoredBundleV1* v1 = Object::Produce<StoredBundleV1>();
    v1->SetName("old");
    v1->container = {{core::string("assets/a.txt"), PPtr<Object>::FromInstanceID(target)}};
    v1->mainAsset = PPtr<Object>::FromInstanceID(target);
    const std::vector<uint8_t> v1File = StoredBundleFile(*m_PM, v1Path, *v1);
    std::ofstream(v1Path.c_str(), std::ios::binary).write(reinterpret_cast<const char*>(v1File.data()), std::streamsize(v1File.size()));
    auto* read = dynamic_cast<::AssetBundle*>(LoadObjectFromPersistentManager(m_PM->GetInstanceIDForFileAndLocalID(v1Path, 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_RuntimeCompatibility, 0u);
    EXPECT_EQ(read->m_PathFlags, 7);
    ASSERT_EQ(read->m_Container.size(), 1u);
    EXPECT_EQ(read->m_Container.begin()->second.asset.GetInstanceID(), target);
    EXPECT_EQ(read->m_Container.begin()->second.preloadSize, 0);
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), target);
    EXPECT_TRUE(read->Contains(core::string("A"))); // lookup tables rebuilt
    Object::Delete(read);

    // Version 2 leaves the runtime stamp at 0: the loader rejects the bundle.
    BundleDesc d;
    d.cab = "CAB-v2";
    d.assets = {{"assets/b.txt", "beta", {}}};
    BuildBundle(d); // maps the asset ids of "archive:/CAB-v2/CAB-v2"
    const core::string v2Path("archive:/CAB-v2/CAB-v2");
    StoredBundleV2* v2 = Object::Produce<StoredBundleV2>();
    v2->name = core::string("second");
    AssetInfo info;
    info.asset = PPtr<Object>::FromInstanceID(m_PM->GetInstanceIDForFileAndLocalID(v2Path, 2));
    v2->container = {{core::string("assets/b.txt"), info}};
    const std::vector<uint8_t> v2File = StoredBundleFile(*m_PM, v2Path, *v2);
    const std::vector<uint8_t> archive = PackArchive(v2File.data(), v2File.size(), d);
    BundleLogs().clear();
    EXPECT_EQ(QueltEngine::AssetBundle::LoadFromMemory(ByteArray(archive)), nullptr);
    EXPECT_EQ(CountLogs("The AssetBundle 'Memory' could not be loaded because it is not compatible with this newer version of the Quelt "
                        "runtime. Rebuild the AssetBundle to fix this error."),
              1);
}
