#pragma once
// Shared by the bundle tests: the object model, the script runtime with the
// core and bundle modules, a persistent manager per test, the bundle module
// set up as the engine does, log capture, and bundles written with the
// engine's own writers (serialized-file writer, archive creator).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Serialize/PersistentManager.h"

struct BundleLog
{
    std::string message;
    uint32_t mode;
};
std::vector<BundleLog>& BundleLogs();
// The captured lines that contain the text.
int CountLogs(const std::string& text);

struct TestAsset
{
    std::string path;  // container key
    std::string text;  // the TextAsset's text (its name is the file name)
    std::vector<int> preload; // indices of other assets of the bundle
    // Objects of other bundles it needs: (first entry name, local id).
    std::vector<std::pair<std::string, int64_t>> externalPreload = {};
    // When set, the asset is a script asset naming this class: assembly, namespace, class.
    std::vector<std::string> scriptClass = {};
};

enum class BundleLayout
{
    kStored,     // uncompressed blocks
    kLz4Chunked, // LZ4 blocks of 128 KiB, readable in place
    kStreamed,   // one streamed uncompressed block, readable in place
    kLzmaStreamed // one stream-compressed LZMA block (the download layout): needs a readable copy
};

struct BundleDesc
{
    std::string cab = "CAB-test";
    std::string name = "test";
    std::vector<TestAsset> assets;
    std::vector<std::string> dependencies;
    uint32_t runtimeCompatibility = 1;
    int32_t pathFlags = 7;
    bool explicitLayout = false;
    bool streamedScene = false;
    int mainAsset = -1;
    bool withBundleObject = true;
    bool serializedFileFlag = true;
    BundleLayout layout = BundleLayout::kStored;
    // Extra bytes appended to every asset's text, to make large bundles.
    size_t padding = 0;
};

class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The bundle archive's bytes (its serialized file written for "archive:/<cab>/<cab>").
    std::vector<uint8_t> BuildBundle(const BundleDesc& desc);
    // The archive around one serialized file's bytes, in the layout the description asks for.
    std::vector<uint8_t> PackArchive(const uint8_t* data, size_t size, const BundleDesc& desc);
    // Writes it to a file in the test folder; the path.
    std::string WriteBundle(const std::string& fileName, const BundleDesc& desc, const std::vector<uint8_t>& prefix = {});
    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }
    // Runs the preload manager until the operation is done.
    static bool Complete(class AsyncOperation& operation);

    static ScriptingObjectPtr TypeObject(const char* assembly, const char* nameSpace, const char* name);
    static ScriptingObjectPtr TextAssetType() { return TypeObject("QueltEngine.CoreModule.dll", "QueltEngine", "TextAsset"); }
    static ScriptingObjectPtr ObjectType() { return TypeObject("QueltEngine.CoreModule.dll", "QueltEngine", "Object"); }
    static ScriptingStringPtr Str(const std::string& text) { return Scripting::NewStringUTF8(text.c_str()); }
    static std::string TextOf(ScriptingObjectPtr textAsset);
    static ScriptingArrayPtr ByteArray(const std::vector<uint8_t>& bytes);
    // Releases the native operation of a script-side operation object.
    static void DestroyRequest(ScriptingObjectPtr request);

    // The uncompressed data of the last bundle built (its CRC is the bundle's CRC).
    std::vector<uint8_t> m_LastData;
    uint32_t LastCRC() const;
    PersistentManager* m_PM = nullptr;
    std::string m_Dir;
};
