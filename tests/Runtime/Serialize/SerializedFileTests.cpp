#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "SerializeTestClasses.h"

namespace
{
// Reads a file image from memory.
class BytesSource : public MemoryCacheReader
{
public:
    explicit BytesSource(const dynamic_array<uint8_t>& bytes) : MemoryCacheReader(m_Copy), m_Copy(bytes) {}

private:
    dynamic_array<uint8_t> m_Copy;
};

int Open(const dynamic_array<uint8_t>& bytes, SerializedFile*& file, uint32_t options = 0)
{
    file = QUELT_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    return file->InitializeReadFromSource(new BytesSource(bytes), core::string("mem.assets"), nullptr, options);
}

void PutBE32(dynamic_array<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

std::string TempDir()
{
    char pattern[] = "/tmp/serializedfileXXXXXX";
    return mkdtemp(pattern);
}

void WriteBytes(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

dynamic_array<uint8_t> TwoObjectFile(bool typeTrees = true)
{
    SerializedFileWriter writer(typeTrees);
    SerializeTestObject* a = Object::Produce<SerializeTestObject>();
    a->m_Count = 42;
    a->m_Text = "hello";
    a->m_Speed = 2.5f;
    SerializeTestLink* b = Object::Produce<SerializeTestLink>();
    writer.AddObject(1, *a);
    writer.AddObject(5, *b);
    Object::Delete(a);
    Object::Delete(b);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteTo(bytes);
    return bytes;
}
} // namespace

TEST(SerializedFileTest, WrittenFileOpensWithItsTables)
{
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(TwoObjectFile(), file), 0);
    EXPECT_TRUE(file->HasObject(1));
    EXPECT_TRUE(file->HasObject(5));
    EXPECT_FALSE(file->HasObject(2));
    EXPECT_EQ(file->GetTypeOfObject(1), SerializeTestObject::GetTypeStatic());
    EXPECT_EQ(file->GetTypeOfObject(5), SerializeTestLink::GetTypeStatic());
    EXPECT_EQ(file->GetHighestPathId(), 5);
    EXPECT_EQ(file->GetTargetPlatform(), 9);
    dynamic_array<int64_t> ids(kMemTempAlloc);
    file->GetLoadableObjectIds(ids);
    EXPECT_EQ(ids.size(), 2u);

    SerializeTestObject* object = Object::Produce<SerializeTestObject>();
    bool converted = true;
    EXPECT_TRUE(file->ReadObject(1, 1, true, nullptr, &converted, *object));
    EXPECT_FALSE(converted);
    EXPECT_EQ(object->m_Count, 42);
    EXPECT_EQ(std::string(object->m_Text.c_str()), "hello");
    EXPECT_TRUE(object->IsPersistent());
    Object::Delete(object);
    file->Release();
}

TEST(SerializedFileTest, HeaderAndMetadataFailuresReportTheirResults)
{
    const dynamic_array<uint8_t> good = TwoObjectFile();
    struct Case
    {
        const char* name;
        void (*edit)(dynamic_array<uint8_t>&);
        int result;
        const char* message;
    } cases[] = {
        {"version 1", [](dynamic_array<uint8_t>& b) { PutBE32(b, 8, 1); }, -1, "Unknown error occurred while loading 'mem.assets'."},
        {"version 21", [](dynamic_array<uint8_t>& b) { PutBE32(b, 8, 21); }, 1,
         "Failed to load 'mem.assets' because it was serialized with a newer version of Quelt. (Has a higher SerializedFile version)"},
        {"short", [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(12); }, -1, nullptr},
        {"metadata past the file", [](dynamic_array<uint8_t>& b) { PutBE32(b, 0, uint32_t(b.size())); }, -1, nullptr},
        {"file size past the end", [](dynamic_array<uint8_t>& b) { PutBE32(b, 4, uint32_t(b.size() + 1)); }, -1, nullptr},
        {"endianness 2", [](dynamic_array<uint8_t>& b) { b[16] = 2; }, -1, nullptr},
        {"metadata size 0", [](dynamic_array<uint8_t>& b) { PutBE32(b, 0, 0); }, -1,
         "Unknown error occurred while loading 'mem.assets'."},
        {"other platform", [](dynamic_array<uint8_t>& b) { b[20 + 12] = 7; }, -1,
         "The file can not be loaded because it was created for another build target that is not compatible with this "
         "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
         "Build target is: 7\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> bytes(good);
        c.edit(bytes);
        CapturedLog().clear();
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(bytes, file), c.result);
        if (c.message)
            EXPECT_NE(FindLog(c.message), nullptr);
        file->Release();
    }
    CapturedLog().clear();
}

TEST(SerializedFileTest, ObjectsPastTheFileAndBadTypeIndexesAreInvalid)
{
    SerializedFileWriter writer;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.resize_initialized(8, 0);
    writer.AddRawObject(3, SerializeTestLink::GetTypeStatic()->persistentTypeID, data, nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteTo(bytes);
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(bytes, file), 0);
    file->Release();

    // The object entry is the last 20 bytes before the counts that follow it:
    // script types (4), externals (4), reference types (4), user string (1).
    const uint32_t metaSize = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    const size_t entry = 20 + metaSize - 13 - 20;
    dynamic_array<uint8_t> pastEnd(bytes);
    std::memcpy(&pastEnd[entry + 12], "\x09\x00\x00\x00", 4); // byte size 9: one byte past the file
    CapturedLog().clear();
    ASSERT_EQ(Open(pastEnd, file), -1);
    EXPECT_EQ(CapturedLog().size(), 1u);
    file->Release();

    dynamic_array<uint8_t> badType(bytes);
    std::memcpy(&badType[entry + 16], "\x01\x00\x00\x00", 4); // type index 1 of 1 type
    ASSERT_EQ(Open(badType, file), -1);
    file->Release();
    CapturedLog().clear();
}

TEST(SerializedFileTest, MissingTypeTreesNeedTheEngineVersion)
{
    struct Case
    {
        const char* version;
        uint32_t options;
        int result;
    } cases[] = {{"4027.1.16e2", 0, 0}, {"4027.1.15", 0, -1}, {"anything\n2", 0, 0}, {"4027.1.15", 0x1000000, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter writer(false);
        writer.engineVersion = core::string(c.version);
        SerializeTestLink* link = Object::Produce<SerializeTestLink>();
        writer.AddObject(1, *link);
        Object::Delete(link);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteTo(bytes);
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(bytes, file, c.options), c.result);
        file->Release();
    }
    CapturedLog().clear();
}

TEST(SerializedFileTest, MutatedFilesOpenOrFailCleanly)
{
    const dynamic_array<uint8_t> seed = TwoObjectFile();
    extern int SerializedFileFuzzOneInput(const uint8_t*, size_t);
    uint32_t state = 99;
    for (int round = 0; round < 1500; ++round)
    {
        dynamic_array<uint8_t> input(seed);
        for (int e = 0; e < 1 + round % 5; ++e)
        {
            state = state * 1664525u + 1013904223u;
            const size_t at = (state >> 8) % input.size();
            input[at] = uint8_t(state >> 3);
        }
        SerializedFileFuzzOneInput(input.data(), input.size());
    }
    CapturedLog().clear();
}

TEST(FileCacherReadTest, BlocksAcrossBoundariesAndFailedReadsGiveNoStaleBytes)
{
    const std::string dir = TempDir();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (int i = 0; i < 100; ++i)
        bytes.push_back(uint8_t(i));
    WriteBytes(dir + "/f.bin", bytes);
    FileCacherRead cache(kMemTempAlloc, core::string((dir + "/f.bin").c_str()), 16, false);
    EXPECT_EQ(cache.GetDataLength(), 100u);
    CachedReader reader;
    reader.InitRead(cache, 14, 80);
    uint32_t v = 0;
    reader.Read(&v, 4);
    EXPECT_EQ(v, 0x11100F0Eu);
    EXPECT_EQ(reader.End(), 18u);

    // Block 7 is past the file: it comes back empty, never as block 0's bytes.
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cache.AcquireBlock(0, &begin, &end);
    cache.ReleaseBlock(0);
    cache.AcquireBlock(7, &begin, &end);
    EXPECT_EQ(begin, end);
    cache.ReleaseBlock(7);
    std::remove((dir + "/f.bin").c_str());
    rmdir(dir.c_str());
}

class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Dir = TempDir();
        m_PM = CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        for (const std::string& f : m_Files)
            std::remove(f.c_str());
        rmdir(m_Dir.c_str());
        CapturedLog().clear();
    }
    std::string Write(const char* name, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = m_Dir + "/" + name;
        WriteBytes(path, bytes);
        m_Files.push_back(path);
        return path;
    }
    std::string m_Dir;
    std::vector<std::string> m_Files;
    PersistentManager* m_PM = nullptr;
};

TEST_F(PersistentManagerTest, StreamIndexesIgnoreCase)
{
    EXPECT_EQ(m_PM->StreamIndexForPath(core::string("never"), 0), -1);
    EXPECT_EQ(m_PM->StreamIndexForPath(core::string("sharedassets0.assets"), 1), 0);
    EXPECT_EQ(m_PM->StreamIndexForPath(core::string("SHAREDASSETS0.ASSETS"), 1), 0);
    EXPECT_EQ(m_PM->StreamIndexForPath(core::string("other"), 1), 1);
    EXPECT_EQ(std::string(m_PM->PathForStreamIndex(0).c_str()), "sharedassets0.assets");
}

TEST_F(PersistentManagerTest, ReferencesLoadOnDereferenceAndMapBack)
{
    const std::string path = Write("level0", TwoObjectFile());
    const core::string p(path.c_str());
    const int32_t id1 = m_PM->GetInstanceIDForFileAndLocalID(p, 1);
    const int32_t id5 = m_PM->GetInstanceIDForFileAndLocalID(p, 5);
    EXPECT_NE(id1, id5);
    EXPECT_EQ(m_PM->GetObjectTypeForInstanceID(id5), SerializeTestLink::GetTypeStatic());

    Object* o = Object::IDToPointer(id1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(static_cast<SerializeTestObject*>(o)->m_Count, 42);
    EXPECT_EQ(Object::IDToPointer(id1), o);
    EXPECT_EQ(m_PM->GetPendingCount(), 0u);

    const int32_t stream = m_PM->StreamIndexForPath(p, 0);
    m_PM->SetActiveWritingStream(stream);
    const LocalIdentifier back = m_PM->MakeFileReferenceForInstance(id1);
    EXPECT_EQ(back.fileID, 0);
    EXPECT_EQ(back.pathID, 1);
    EXPECT_EQ(m_PM->ResolveFileReference(stream, LocalIdentifier{0, 0}), 0);
    EXPECT_EQ(m_PM->ResolveFileReference(stream, LocalIdentifier{2, 5}), 0);
    EXPECT_EQ(m_PM->ResolveFileReference(stream, LocalIdentifier{0, 5}), id5);
    Object::DestroyByInstanceID(id1, false);
}

TEST_F(PersistentManagerTest, WholeFileLoadsAndReportsSuccess)
{
    const std::string path = Write("level1", TwoObjectFile());
    EXPECT_TRUE(m_PM->LoadWholeFileAndFinish(core::string(path.c_str())));
    const int32_t id5 = m_PM->GetInstanceIDForFileAndLocalID(core::string(path.c_str()), 5);
    EXPECT_NE(Object::FindLoadedObject(id5), nullptr);
    EXPECT_FALSE(m_PM->LoadWholeFileAndFinish(core::string((m_Dir + "/missing").c_str())));
    Object::DestroyByInstanceID(id5, false);
    Object::DestroyByInstanceID(m_PM->GetInstanceIDForFileAndLocalID(core::string(path.c_str()), 1), false);
}

TEST_F(PersistentManagerTest, ByteSwappedObjectsWithoutTreesStayAsResetAndAreIntegrated)
{
    SerializedFileWriter writer(false);
    writer.bigEndianMetadata = true;
    SerializeTestLink* link = Object::Produce<SerializeTestLink>();
    writer.AddObject(1, *link);
    Object::Delete(link);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteTo(bytes);
    const std::string path = Write("swapped", bytes);
    const int32_t id = m_PM->GetInstanceIDForFileAndLocalID(core::string(path.c_str()), 1);
    EXPECT_EQ(m_PM->GetObjectTypeForInstanceID(id), SerializeTestLink::GetTypeStatic());
    Object* read = Object::IDToPointer(id);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Is<SerializeTestLink>());
    EXPECT_EQ(m_PM->GetPendingCount(), 0u);
    Object::Delete(read);
}

TEST_F(PersistentManagerTest, LoadStreamAtTwiceIsAnError)
{
    const std::string path = Write("bundle", TwoObjectFile());
    const core::string p(path.c_str());
    EXPECT_TRUE(m_PM->LoadStreamAt(core::string("archive:/b/cab"), p, 0));
    EXPECT_FALSE(m_PM->LoadStreamAt(core::string("archive:/b/cab"), p, 0));
    EXPECT_NE(FindLog("Trying to load a stream which is already loaded."), nullptr);
    EXPECT_TRUE(m_PM->IsStreamNameLoaded(core::string("archive:/b/cab")));
    m_PM->UnloadStream(core::string("archive:/b/cab"), true);
    EXPECT_FALSE(m_PM->IsStreamNameLoaded(core::string("archive:/b/cab")));
}

// Dereferences its reference while it is being read.
class SerializeTestDereferencer : public NamedObject
{
    REGISTER_CLASS(SerializeTestDereferencer);
    DECLARE_OBJECT_SERIALIZE();

public:
    SerializeTestDereferencer(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    PPtr<Object> m_Other;
    Object* m_SeenDuringRead = reinterpret_cast<Object*>(1);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Other, "m_Other");
        if (transfer.IsReading() && m_Other.GetInstanceID() != 0)
            m_SeenDuringRead = LoadObjectFromPersistentManager(m_Other.GetInstanceID());
    }
};
IMPLEMENT_REGISTER_CLASS(SerializeTestDereferencer, 77090, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestDereferencer)

TEST_F(PersistentManagerTest, DereferenceDuringAReadIsTheRecursiveSerializationError)
{
    const std::string path = m_Dir + "/recursive";
    m_Files.push_back(path);
    const core::string p(path.c_str());
    const int32_t stream = m_PM->StreamIndexForPath(p, 1);
    const int32_t targetID = m_PM->GetInstanceIDForFileAndLocalID(p, 2);
    SerializedFileWriter writer;
    m_PM->SetActiveWritingStream(stream, &writer.GetExternals());
    SerializeTestDereferencer* d = Object::Produce<SerializeTestDereferencer>();
    d->m_Other = PPtr<Object>::FromInstanceID(targetID);
    writer.AddObject(1, *d);
    SerializeTestLink* link = Object::Produce<SerializeTestLink>();
    writer.AddObject(2, *link);
    m_PM->SetActiveWritingStream(-1);
    Object::Delete(d);
    Object::Delete(link);
    ASSERT_TRUE(writer.WriteToFile(p));

    const int32_t id = m_PM->GetInstanceIDForFileAndLocalID(p, 1);
    CapturedLog().clear();
    auto* loaded = static_cast<SerializeTestDereferencer*>(Object::IDToPointer(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Other.GetInstanceID(), targetID);
    EXPECT_EQ(loaded->m_SeenDuringRead, nullptr);
    EXPECT_NE(FindLog("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                      "(Constructors of C# classes may not load objects either. See stacktrace.)"),
              nullptr);
    // Outside a read the same reference loads.
    EXPECT_NE(Object::IDToPointer(targetID), nullptr);
    Object::DestroyByInstanceID(id, false);
    Object::DestroyByInstanceID(targetID, false);
}

TEST_F(PersistentManagerTest, SortedLoadListsReadEachFileFrontToBack)
{
    auto write = [&](const char* name) {
        SerializedFileWriter writer;
        for (int64_t pathID : {1, 3, 7})
        {
            SerializeTestLink* link = Object::Produce<SerializeTestLink>();
            writer.AddObject(pathID, *link);
            Object::Delete(link);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteTo(bytes);
        return core::string(Write(name, bytes).c_str());
    };
    const core::string a = write("a.assets"), b = write("b.assets");
    m_PM->StreamIndexForPath(a, 1); // file A is stream 0, B stream 1
    const int32_t ids[3] = {m_PM->GetInstanceIDForFileAndLocalID(b, 7), m_PM->GetInstanceIDForFileAndLocalID(a, 3),
                            m_PM->GetInstanceIDForFileAndLocalID(a, 1)};
    static std::vector<int32_t> s_Order;
    s_Order.clear();
    LoadProgress progress;
    float reported = 0;
    progress.output = &reported;
    progress.total = 3;
    progress.callbacks.push_back(std::make_pair([](Object& o, void*) { s_Order.push_back(o.GetInstanceID()); }, nullptr));
    m_PM->LoadObjectList(ids, 3, &progress, true);
    EXPECT_EQ(s_Order, (std::vector<int32_t>{ids[2], ids[1], ids[0]}));
    EXPECT_FLOAT_EQ(reported, 0.9f);
    m_PM->FinishAllPendingObjects();
    for (int32_t id : ids)
    {
        EXPECT_NE(Object::FindLoadedObject(id), nullptr);
        Object::DestroyByInstanceID(id, false);
    }
    // An id that is already alive is not loaded again.
    SerializeTestLink* live = Object::Produce<SerializeTestLink>();
    const int32_t liveID = live->GetInstanceID();
    s_Order.clear();
    m_PM->LoadObjectList(&liveID, 1, nullptr, false);
    EXPECT_TRUE(s_Order.empty());
    Object::Delete(live);
}

TEST_F(PersistentManagerTest, OlderLayoutsReadThroughTheConverter)
{
    SerializeTestOldObject* old = Object::Produce<SerializeTestOldObject>();
    old->m_Count = 7;
    old->m_Velocity = 3;
    old->m_Text = "old";
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*old, 0x2100, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*old, bytes, kReadWriteFromSerializedFile);
    Object::Delete(old);
    SerializedFileWriter writer;
    writer.AddRawObject(1, SerializeTestObject::GetTypeStatic()->persistentTypeID, bytes, &tree);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    writer.WriteTo(file);
    const core::string p(Write("old.assets", file).c_str());

    const int32_t id = m_PM->GetInstanceIDForFileAndLocalID(p, 1);
    auto* o = static_cast<SerializeTestObject*>(Object::IDToPointer(id));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->m_Count, 7);
    EXPECT_FLOAT_EQ(o->m_Speed, 3.0f);
    EXPECT_EQ(std::string(o->m_Text.c_str()), "old");
    Object::DestroyByInstanceID(id, false);
}

// A failed read keeps what was read and is integrated (objects read before it
// may link to it already); a class that cannot be produced leaves nothing.
TEST_F(PersistentManagerTest, FailedReadsAreIntegratedAndMissingClassesLeaveNoObject)
{
    SerializedFileWriter writer(false);
    dynamic_array<uint8_t> longer(kMemTempAlloc);
    longer.resize_initialized(28, 0); // the class reads 24
    writer.AddRawObject(1, SerializeTestLink::GetTypeStatic()->persistentTypeID, longer, nullptr);
    writer.AddRawObject(2, 987654, longer, nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteTo(bytes);
    const core::string p(Write("bad.assets", bytes).c_str());

    CapturedLog().clear();
    Object* failed = Object::IDToPointer(m_PM->GetInstanceIDForFileAndLocalID(p, 1));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->Is<SerializeTestLink>());
    EXPECT_NE(FindLog("Mismatched serialization in the builtin class 'SerializeTestLink'. (Read 24 bytes but expected 28 "
                      "bytes)"),
              nullptr);
    EXPECT_EQ(Object::IDToPointer(m_PM->GetInstanceIDForFileAndLocalID(p, 2)), nullptr);
    EXPECT_NE(FindLog("Could not produce class with NULL type."), nullptr);
    EXPECT_EQ(m_PM->GetPendingCount(), 0u);
    Object::Delete(failed);
}

TEST_F(PersistentManagerTest, StreamsUnloadWhenUnusedAndPathRemapsKeepTheFirstTarget)
{
    const std::string path = Write("idle.assets", TwoObjectFile());
    const core::string p(path.c_str());
    m_PM->SetStreamPathRemap(core::string("virtual/one"), p);
    m_PM->SetStreamPathRemap(core::string("VIRTUAL/ONE"), core::string("/elsewhere"));
    EXPECT_EQ(std::string(m_PM->ResolveStreamPath(core::string("Virtual/One")).c_str()), path);
    ASSERT_NE(m_PM->GetFileForPath(core::string("virtual/one")), nullptr);
    EXPECT_TRUE(m_PM->IsStreamOpen(core::string("virtual/one")));
    m_PM->UnloadUnusedStreams();
    EXPECT_FALSE(m_PM->IsStreamOpen(core::string("virtual/one")));
    m_PM->SetStreamPathRemap(core::string("virtual/one"), core::string());
    EXPECT_NE(std::string(m_PM->ResolveStreamPath(core::string("virtual/one")).c_str()), path);
}

TEST(SerializedFileTest, MinimalFileLoadsAndASpareMetadataByteIsInvalid)
{
    auto build = [](bool spare) {
        dynamic_array<uint8_t> meta(kMemTempAlloc);
        for (const char* c = "4027.1.16e2"; *c; ++c)
            meta.push_back(uint8_t(*c));
        meta.push_back(0);
        const uint8_t platform[4] = {9, 0, 0, 0};
        meta.insert(meta.end(), platform, platform + 4);
        meta.push_back(0); // no type trees
        for (int i = 0; i < 5 * 4; ++i)
            meta.push_back(0); // types, objects, script types, externals, reference types
        meta.push_back(0);      // user information
        if (spare)
            meta.push_back(0);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        file.resize_initialized(20 + meta.size(), 0);
        PutBE32(file, 0, uint32_t(meta.size()));
        PutBE32(file, 4, uint32_t(file.size()));
        PutBE32(file, 8, 20);
        PutBE32(file, 12, uint32_t(file.size()));
        std::memcpy(&file[20], meta.data(), meta.size());
        return file;
    };
    SerializedFile* file = nullptr;
    EXPECT_EQ(Open(build(false), file), 0);
    EXPECT_EQ(file->GetObjects().size(), 0u);
    file->Release();
    EXPECT_EQ(Open(build(true), file), -1);
    file->Release();
    CapturedLog().clear();
}

TEST(SerializedFileTest, TypeTreeStringOffsetsOutsideTheirBuffersAreInvalid)
{
    const dynamic_array<uint8_t> good = TwoObjectFile();
    // First type record at 20 + 17 (version string, platform, tree flag); its
    // tree follows class id, stripped flag, script index and signature (23 bytes).
    const size_t nameRef = 20 + 17 + 23 + 8 + 8;
    for (uint32_t ref : {0x00FFFFFFu, 0x80FFFFFFu})
    {
        dynamic_array<uint8_t> bytes(good);
        std::memcpy(&bytes[nameRef], &ref, 4);
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(bytes, file), -1);
        file->Release();
    }
    CapturedLog().clear();
}

// A stored tree the converting reader cannot walk is damage, not an older
// layout: an int of another size, an array whose element is not its "data".
TEST(SerializedFileTest, StoredTreesOfAnotherShapeAreInvalid)
{
    const dynamic_array<uint8_t> good = TwoObjectFile();
    // Nodes are found by their string references: an int field's node (type
    // "int", then its name, then byte size 4) and an array element's name.
    auto find = [&](uint32_t ref, size_t from) {
        for (size_t at = from; at + 4 <= good.size(); ++at)
            if (std::memcmp(&good[at], &ref, 4) == 0)
                return at;
        return good.size();
    };
    const uint32_t four = 4;
    size_t intType = find(FindCommonStringReference("int"), 0);
    while (intType + 12 <= good.size() && std::memcmp(&good[intType + 8], &four, 4) != 0)
        intType = find(FindCommonStringReference("int"), intType + 1);
    const size_t dataName = find(FindCommonStringReference("data"), 0);
    ASSERT_LT(intType + 12, good.size());
    ASSERT_LT(dataName, good.size());
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(good, file), 0);
    file->Release();
    const struct
    {
        size_t at;
        uint32_t value;
    } edits[] = {{intType + 8, 17156}, {dataName, FindCommonStringReference("first")}};
    for (const auto& e : edits)
    {
        dynamic_array<uint8_t> bytes(good);
        std::memcpy(&bytes[e.at], &e.value, 4);
        EXPECT_EQ(Open(bytes, file), -1) << e.at;
        file->Release();
    }
    CapturedLog().clear();
}

TEST(FileCacherReadTest, ReadAheadThroughTheAsyncReadManager)
{
    AsyncReadManagerThreaded::Create();
    const std::string dir = TempDir();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(uint8_t(i * 7));
    WriteBytes(dir + "/g.bin", bytes);
    {
        FileCacherRead cache(kMemTempAlloc, core::string((dir + "/g.bin").c_str()), 64, true);
        CachedReader reader;
        reader.InitRead(cache, 0, 1000);
        dynamic_array<uint8_t> out(kMemTempAlloc);
        out.resize_initialized(1000, 0);
        for (size_t i = 0; i < 1000; i += 10)
            reader.Read(&out[i], 10);
        EXPECT_EQ(reader.End(), 1000u);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    }
    AsyncReadManagerThreaded::Destroy();
    std::remove((dir + "/g.bin").c_str());
    rmdir(dir.c_str());
}

namespace
{
// Hand-built files of older format versions, in either byte order.
struct OldFileBuilder
{
    int version;
    bool bigEndian;
    dynamic_array<uint8_t> meta{kMemTempAlloc};

    template<class T>
    void Put(T v)
    {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (bigEndian)
            std::reverse(b, b + sizeof(T));
        meta.insert(meta.end(), b, b + sizeof(T));
    }
    void Align()
    {
        while (meta.size() % 4)
            meta.push_back(0);
    }
    void Begin(int typeCount)
    {
        for (const char* c = "4027.1.16e2"; *c; ++c)
            meta.push_back(uint8_t(*c));
        meta.push_back(0);
        Put<int32_t>(9);
        meta.push_back(1); // type trees present
        Put<int32_t>(typeCount);
    }
    void Type(int32_t classID, bool stripped)
    {
        Put<int32_t>(classID);
        if (version >= 16)
            meta.push_back(stripped ? 1 : 0);
        for (int i = 0; i < 16; ++i)
            meta.push_back(0); // type signature
        Put<uint32_t>(0); // empty tree
    }
    void Object(int64_t pathID, uint32_t typeField, int16_t classID, bool stripped)
    {
        Align();
        Put<int64_t>(pathID);
        Put<uint32_t>(0);
        Put<uint32_t>(0);
        Put<uint32_t>(typeField);
        if (version < 16)
            Put<int16_t>(classID);
        Put<int16_t>(-1);
        meta.push_back(stripped ? 1 : 0);
    }
    dynamic_array<uint8_t> End()
    {
        Put<int32_t>(0); // script types
        Put<int32_t>(0); // externals
        meta.push_back(0);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        file.resize_initialized(20 + meta.size(), 0);
        PutBE32(file, 0, uint32_t(meta.size()));
        PutBE32(file, 4, uint32_t(file.size()));
        PutBE32(file, 8, uint32_t(version));
        PutBE32(file, 12, uint32_t(file.size()));
        file[16] = bigEndian ? 1 : 0;
        std::memcpy(&file[20], meta.data(), meta.size());
        return file;
    }
};
} // namespace

TEST(SerializedFileTest, Version15SplitsTypesSharedByTwoClassesInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        OldFileBuilder b{15, bigEndian};
        b.Begin(1);
        b.Type(kClassID_GameObject, false);
        b.Put<int32_t>(2);
        b.Object(1, kClassID_GameObject, kClassID_GameObject, false);
        b.Object(2, kClassID_GameObject, kClassID_TagManager, false);
        SerializedFile* file = nullptr;
        ASSERT_EQ(Open(b.End(), file), 0);
        EXPECT_EQ(file->IsSwapped(), bigEndian);
        EXPECT_EQ(file->GetTypes().size(), 2u);
        EXPECT_EQ(file->GetTypeOfObject(1), GameObject::GetTypeStatic());
        ASSERT_NE(file->GetTypeOfObject(2), nullptr);
        EXPECT_EQ(file->GetTypeOfObject(2)->persistentTypeID, kClassID_TagManager);
        file->Release();
    }
}

TEST(SerializedFileTest, Version16StrippedFlagsMustAgreeWithinAType)
{
    OldFileBuilder b{16, false};
    b.Begin(1);
    b.Type(kClassID_GameObject, false);
    b.Put<int32_t>(2);
    b.Object(1, 0, 0, false);
    b.Object(2, 0, 0, true);
    CapturedLog().clear();
    SerializedFile* file = nullptr;
    EXPECT_EQ(Open(b.End(), file), -1);
    ASSERT_EQ(CapturedLog().size(), 2u);
    EXPECT_EQ(CapturedLog()[0].message, "Invalid serialized file. File: \"MemoryStream\"");
    EXPECT_EQ(CapturedLog()[1].message, "Unknown error occurred while loading 'mem.assets'.");
    file->Release();
    CapturedLog().clear();
}

TEST(SerializedFileTest, SourcesOver4GBAreRefusedBeforeReading)
{
    struct HugeSource : public CacheReaderBase
    {
        void ReadUncached(void*, size_t, size_t) override { ADD_FAILURE(); }
        void AcquireBlock(size_t, uint8_t**, uint8_t**) override { ADD_FAILURE(); }
        void ReleaseBlock(size_t) override {}
        size_t GetBlockSize() const override { return 256; }
        core::string GetDisplayPath() const override { return core::string("huge"); }
        size_t GetDataLength() const override { return 4294967295u; }
    };
    CapturedLog().clear();
    SerializedFile* file = QUELT_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(file->InitializeReadFromSource(new HugeSource, core::string("huge.assets"), nullptr, 0), 2);
    ASSERT_EQ(CapturedLog().size(), 1u);
    EXPECT_NE(CapturedLog()[0].message.find("exceeds maximum. File name: 'huge.assets'."), std::string::npos);
    file->Release();
    CapturedLog().clear();
}
