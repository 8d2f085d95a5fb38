#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace vfstest;

namespace
{
struct ReaderRef
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ~ReaderRef() { reader->Release(); }
    ArchiveStorageReader* operator->() { return reader; }
};

ArchiveStorageNode Node(const char* path, uint64_t offset, uint64_t size, uint32_t flags = 0)
{
    ArchiveStorageNode node;
    node.path = path;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    return node;
}

std::vector<uint8_t> ReadAll(ArchiveStorageReader* reader, uint64_t offset, uint64_t size)
{
    std::vector<uint8_t> out(static_cast<size_t>(size));
    uint64_t got = 0;
    EXPECT_TRUE(reader->Read(offset, size, out.data(), &got));
    out.resize(static_cast<size_t>(got));
    return out;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t start, size_t size)
{
    return std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(start), v.begin() + static_cast<ptrdiff_t>(start + size));
}
}

TEST(Compression, FactoriesAndMessages)
{
    LogCapture log;
    EXPECT_EQ(nullptr, CreateCompressor(0));
    EXPECT_EQ(nullptr, CreateDecompressor(0));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(nullptr, CreateCompressor(1));
    EXPECT_TRUE(log.HasError("Compressing this format (1) is not supported on this platform."));
    EXPECT_EQ(nullptr, CreateDecompressor(4));
    EXPECT_TRUE(log.HasError("Decompressing this format (4) is not supported on this platform."));
    std::unique_ptr<ICompressor> lz4(CreateCompressor(2));
    ASSERT_TRUE(lz4);
    EXPECT_EQ(272u, lz4->GetMaxCompressedSize(255));
    EXPECT_EQ(0u, lz4->GetMaxCompressedSize(2113929217ULL));
    std::unique_ptr<IDecompressor> hc(CreateDecompressor(3));
    ASSERT_TRUE(hc);
    EXPECT_EQ(kCompressionLz4, hc->GetCompressionType());
}

TEST(Compression, Lz4RoundTripAndRefusals)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    std::vector<uint8_t> text = TextLikeBytes(100000);
    std::vector<uint8_t> packed(static_cast<size_t>(compressor.GetMaxCompressedSize(text.size())));
    uint64_t packedSize = packed.size();
    ASSERT_TRUE(compressor.Compress(text.data(), text.size(), packed.data(), &packedSize, 1));
    std::vector<uint8_t> back(text.size());
    uint64_t sourceSize = packedSize, backSize = back.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, back.data(), &backSize));
    EXPECT_EQ(text, back);

    std::vector<uint8_t> noise = RandomBytes(4096);
    std::vector<uint8_t> room(noise.size());
    uint64_t roomSize = room.size();
    EXPECT_FALSE(compressor.Compress(noise.data(), noise.size(), room.data(), &roomSize, 1));

    uint64_t huge = 2147483647ULL, small = 16;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &huge, back.data(), &small));
    // Damaged input never writes beyond the capacity.
    std::vector<uint8_t> damaged = RandomBytes(64, 3);
    uint64_t damagedSize = damaged.size(), outSize = 8;
    decompressor.Decompress(damaged.data(), &damagedSize, back.data(), &outSize);
}

TEST(Compression, LzmaOneShotAndStreamingAgree)
{
    LzmaDecompressor decompressor;
    std::vector<uint8_t> text = TextLikeBytes(300000, 5);
    std::vector<uint8_t> block = LzmaCompressBlock(text);

    std::vector<uint8_t> four(block.begin(), block.begin() + 4);
    uint64_t fourSize = 4, outSize = text.size();
    std::vector<uint8_t> out(text.size());
    EXPECT_FALSE(decompressor.Decompress(four.data(), &fourSize, out.data(), &outSize));

    uint64_t sourceSize = block.size();
    outSize = out.size();
    ASSERT_TRUE(decompressor.Decompress(block.data(), &sourceSize, out.data(), &outSize));
    EXPECT_EQ(text, out);
    EXPECT_EQ(block.size(), sourceSize);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    std::vector<uint8_t> streamed(text.size());
    uint64_t consumed = 0, produced = 0;
    bool first = true;
    while (produced < text.size())
    {
        uint64_t in = std::min<uint64_t>(block.size() - consumed, 7000);
        uint64_t outRoom = std::min<uint64_t>(text.size() - produced, 50000);
        bool last = consumed + in == block.size();
        ASSERT_TRUE(decompressor.DecompressStream(state, block.data() + consumed, &in, streamed.data() + produced, &outRoom, last));
        if (first)
        {
            EXPECT_GE(in, 5u);
        }
        first = false;
        ASSERT_TRUE(in > 0 || outRoom > 0);
        consumed += in;
        produced += outRoom;
    }
    EXPECT_EQ(text, streamed);
    // A reset state reads a new properties header.
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    uint64_t in = 4, room = 10;
    EXPECT_FALSE(decompressor.DecompressStream(state, block.data(), &in, streamed.data(), &room, false));
    decompressor.DestroyStreamState(state);

    // A dictionary size that would make the decoder allocate gigabytes is refused.
    std::vector<uint8_t> hostile = block;
    hostile[1] = hostile[2] = hostile[3] = 0xFF;
    hostile[4] = 0xFF;
    uint64_t hostileSize = hostile.size();
    outSize = out.size();
    EXPECT_FALSE(decompressor.Decompress(hostile.data(), &hostileSize, out.data(), &outSize));
}

TEST(ArchiveFormat, HeaderAndBlocksInfoSizes)
{
    ArchiveStorageHeader header;
    InitArchiveHeader(header);
    FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, nullptr, 0, true);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenReadWrite));
    ASSERT_TRUE(WriteArchiveHeader(accessor, header));
    EXPECT_EQ(50u, accessor.Size());
    EXPECT_EQ(50u, GetBlocksInfoOffset(header));

    ArchiveStorageNodes nodes{Node("a", 0, 1), Node("bb", 1, 1)};
    EXPECT_EQ(89u, GetBlocksInfoAndDirectorySize(2, nodes));

    ASSERT_TRUE(accessor.Seek(0, kFileSeekBegin));
    ArchiveStorageHeader back;
    ASSERT_EQ(0, ReadArchiveSignature(accessor, back));
    ASSERT_EQ(0, ReadArchiveHeader(accessor, back));
    EXPECT_EQ("QueltFS", back.signature);
    EXPECT_EQ(6u, back.version);
    EXPECT_EQ("5.x.x", back.playerVersion);
    EXPECT_EQ("4027.1.16e2", back.engineVersion);
}

TEST(ArchiveFormat, VersionsSignaturesAndStrings)
{
    struct Case
    {
        uint32_t version;
        int expected;
    } cases[] = {{0, 0}, {6, 0}, {7, -1}};
    for (const Case& c : cases)
    {
        ArchiveStorageHeader header;
        InitArchiveHeader(header);
        header.version = c.version;
        FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, nullptr, 0, true);
        FileAccessor accessor;
        accessor.Open(entry, kFileOpenReadWrite);
        WriteArchiveHeader(accessor, header);
        accessor.Seek(0, kFileSeekBegin);
        ArchiveStorageHeader back;
        ASSERT_EQ(0, ReadArchiveSignature(accessor, back));
        EXPECT_EQ(c.expected, ReadArchiveHeader(accessor, back)) << c.version;
    }

    const char unknown[] = "NotAnArchive\0rest";
    FileSystemEntry u = CreateMemoryFileEntry(kFileOpenRead, const_cast<char*>(unknown), sizeof(unknown), false);
    FileAccessor ua;
    ua.Open(u, kFileOpenRead);
    ArchiveStorageHeader h;
    EXPECT_EQ(-1, ReadArchiveSignature(ua, h));

    // A string at the very end without its zero byte is accepted; nothing at all is not.
    char tail[] = {'a', 'b', 'c'};
    FileSystemEntry t = CreateMemoryFileEntry(kFileOpenRead, tail, sizeof(tail), false);
    FileAccessor ta;
    ta.Open(t, kFileOpenRead);
    std::string s;
    EXPECT_TRUE(ReadArchiveString(ta, s));
    EXPECT_EQ("abc", s);
    EXPECT_FALSE(ReadArchiveString(ta, s));
}

TEST(ArchiveFormat, LegacyWebVersion6ReadsAsCurrentLayout)
{
    std::vector<uint8_t> bytes{'Q', 'u', 'e', 'l', 't', 'W', 'e', 'b', 0, 0, 0, 0, 6};
    FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenRead, bytes.data(), bytes.size(), false);
    FileAccessor accessor;
    accessor.Open(entry, kFileOpenRead);
    ArchiveStorageHeader header;
    ASSERT_EQ(0, ReadArchiveSignature(accessor, header));
    EXPECT_EQ("QueltFS", header.signature);
    EXPECT_TRUE(header.flags & kArchiveOldWebPluginCompatibility);
    EXPECT_EQ(9, accessor.GetPosition());
}

TEST(ArchiveFormat, LegacyDirectoryNodeFlags)
{
    struct Case
    {
        const char* path;
        uint32_t flags;
    } cases[] = {{"x/sharedassets0.assets", 4}, {"CAB-abc", 4}, {"movie.mp4", 0}, {"x.Assets", 0}};
    FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, nullptr, 0, true);
    FileAccessor accessor;
    accessor.Open(entry, kFileOpenReadWrite);
    uint8_t count[4] = {0, 0, 0, 4};
    uint64_t n;
    accessor.Write(4, count, &n);
    for (const Case& c : cases)
    {
        WriteArchiveString(accessor, c.path);
        uint8_t zeros[8] = {};
        accessor.Write(8, zeros, &n);
    }
    accessor.Seek(0, kFileSeekBegin);
    ArchiveStorageNodes nodes;
    ASSERT_EQ(0, ReadArchiveLegacyDirectory(accessor, nodes));
    ASSERT_EQ(4u, nodes.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cases[i].flags, nodes[i].flags) << cases[i].path;
}

TEST(ArchiveCreator, ChunkedLz4BlocksStoredFallbackAndChecksum)
{
    TempDir dir;
    std::string path = dir / "out.bundle";
    std::vector<uint8_t> data = TextLikeBytes(300000);
    std::vector<uint8_t> noise = RandomBytes(131072);
    data.insert(data.end(), noise.begin(), noise.end());
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize(path.c_str(), true));
    ASSERT_TRUE(creator.BeginBlock(false, kCompressionLz4, 1, 131072));
    ASSERT_TRUE(creator.AddData(data.data(), 1000));
    ASSERT_TRUE(creator.AddData(data.data() + 1000, data.size() - 1000));
    ASSERT_TRUE(creator.AddNode("text", 0, 0, 300000));
    ASSERT_TRUE(creator.AddNode("noise", 0, 300000, 131072));
    uint32_t checksum = 0;
    ASSERT_TRUE(creator.Finalize(&checksum));
    EXPECT_EQ(static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))), checksum);
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));

    const std::vector<ArchiveStorageBlock>& blocks = creator.GetBlocksInfo().blocks;
    ASSERT_EQ(4u, blocks.size());
    EXPECT_EQ(131072u, blocks[0].uncompressedSize);
    EXPECT_EQ(kCompressionLz4, blocks[0].flags & 0x3F);
    EXPECT_LT(blocks[0].compressedSize, blocks[0].uncompressedSize);
    // The last chunk mixes text and noise; an incompressible chunk is stored.
    bool anyStored = false;
    for (const ArchiveStorageBlock& b : blocks)
        if ((b.flags & 0x3F) == 0)
        {
            anyStored = true;
            EXPECT_EQ(b.uncompressedSize, b.compressedSize);
        }
    EXPECT_TRUE(anyStored);

    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    EXPECT_EQ(data, ReadAll(reader.reader, 0, data.size()));
    EXPECT_EQ(0u, reader->GetHeader().flags & 0x80);
    reader->ReleaseFile();
}

TEST(ArchiveCreator, ThreeChunksAndBlocksInfoLast)
{
    TempDir dir;
    std::string path = dir / "last.bundle";
    std::vector<uint8_t> data = TextLikeBytes(300000, 9);
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize(path.c_str(), false));
    ASSERT_TRUE(creator.BeginBlock(false, kCompressionLz4, 1, 131072));
    ASSERT_TRUE(creator.AddData(data.data(), data.size()));
    ASSERT_TRUE(creator.AddNode("all", 0, 0, data.size()));
    uint32_t checksum = 1;
    ASSERT_TRUE(creator.Finalize(&checksum));
    EXPECT_EQ(0u, checksum);
    const auto& blocks = creator.GetBlocksInfo().blocks;
    ASSERT_EQ(3u, blocks.size());
    EXPECT_EQ(131072u, blocks[1].uncompressedSize);
    EXPECT_EQ(37856u, blocks[2].uncompressedSize);
    EXPECT_EQ(0xC0u, creator.GetHeader().flags);
    EXPECT_EQ(ReadFile(path).size(), creator.GetHeader().size);

    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    EXPECT_EQ(data, ReadAll(reader.reader, 0, data.size()));
    reader->ReleaseFile();
}

TEST(ArchiveCreator, StreamedStoredBlockAndErrors)
{
    TempDir dir;
    LogCapture log;
    ArchiveStorageCreator creator;
    std::string path = dir / "s.bundle";
    ASSERT_TRUE(creator.Initialize(path.c_str(), false));
    EXPECT_FALSE(creator.AddData("x", 1));
    EXPECT_TRUE(log.HasError("BeginBlock must be called before adding any data to the archive"));
    ASSERT_TRUE(creator.BeginBlock(true, kCompressionNone, 0, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(creator.AddData("abcd", 4));
    EXPECT_FALSE(creator.BeginBlock(true, kCompressionLz4, 1, 0)); // LZ4 cannot stream
    ArchiveStorageCreator second;
    ASSERT_TRUE(second.Initialize((dir / "t.bundle").c_str(), false));
    ASSERT_TRUE(second.BeginBlock(true, kCompressionNone, 0, 0));
    second.AddData("abcdabcdabcd", 12);
    ASSERT_TRUE(second.AddNode("a", 0, 0, 6));
    EXPECT_FALSE(second.AddNode("a", 0, 6, 6));
    EXPECT_TRUE(log.HasError("Node 'a' already exists in the archive"));
    EXPECT_FALSE(second.AddNode("b", 0, 3, 0));
    EXPECT_TRUE(log.HasError("Node 'b' overlaps with existing node 'a' in the archive"));
    ASSERT_TRUE(second.Finalize(nullptr));
    ASSERT_EQ(1u, second.GetBlocksInfo().blocks.size());
    EXPECT_EQ(12u, second.GetBlocksInfo().blocks[0].uncompressedSize);
    EXPECT_EQ(12u, second.GetBlocksInfo().blocks[0].compressedSize);
    EXPECT_EQ(0x40, second.GetBlocksInfo().blocks[0].flags);

    ArchiveStorageCreator never;
    ASSERT_TRUE(never.Initialize((dir / "n.bundle").c_str(), false));
    EXPECT_FALSE(never.Finalize(nullptr));
    EXPECT_TRUE(log.HasError("Unable to process final block of to archive file"));
}

class ArchiveReaderTest : public ::testing::TestWithParam<std::tuple<uint32_t, bool>>
{
};

TEST_P(ArchiveReaderTest, ReadsWholeBlocksPartsAndSpans)
{
    uint32_t type = std::get<0>(GetParam());
    bool streamed = std::get<1>(GetParam());
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(5 * 100000 + 1234, type + 3);
    std::vector<TestBlock> blocks = MakeBlocks(data, 100000, type, streamed);
    ArchiveStorageNodes nodes{Node("first", 0, 250000), Node("second", 250000, data.size() - 250000)};
    std::string path = dir / "a.bundle";
    WriteFile(path, BuildArchive(blocks, nodes));

    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    EXPECT_EQ(streamed && type != 0, reader->HasStreamedCompressedBlocks());
    EXPECT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(2u, reader->GetNodes().size());
    EXPECT_EQ(data, ReadAll(reader.reader, 0, data.size()));
    EXPECT_EQ(Slice(data, 150000, 300000), ReadAll(reader.reader, 150000, 300000)); // part, whole, part
    EXPECT_EQ(Slice(data, 99990, 20), ReadAll(reader.reader, 99990, 20));
    for (uint64_t offset : {170000u, 120000u, 101000u, 100500u}) // streamed blocks read backwards
        EXPECT_EQ(Slice(data, offset, 3000), ReadAll(reader.reader, offset, 3000));
    uint64_t got = 7;
    uint8_t byte;
    EXPECT_TRUE(reader->Read(5, 0, &byte, &got));
    EXPECT_EQ(0u, got);
    EXPECT_FALSE(reader->Read(data.size(), 1, &byte, &got));
    reader->ReleaseFile();
    EXPECT_EQ(0, reader->GetOpenCount());
    EXPECT_EQ(0u, reader->GetCacheEntryCount());
}

INSTANTIATE_TEST_SUITE_P(Codecs, ArchiveReaderTest,
                         ::testing::Values(std::make_tuple(0u, false), std::make_tuple(2u, false), std::make_tuple(1u, false), std::make_tuple(1u, true),
                                           std::make_tuple(0u, true)));

TEST(ArchiveReader, ThreadsShareOneDecompressionPerBlock)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(400000, 11);
    std::string path = dir / "mt.bundle";
    WriteFile(path, BuildArchive(MakeBlocks(data, 100000, 2, false), {Node("n", 0, data.size())}));
    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
            {
                uint64_t offset = (static_cast<uint64_t>(t) * 7919 + static_cast<uint64_t>(i) * 104729) % (data.size() - 100);
                std::vector<uint8_t> out(100);
                uint64_t got = 0;
                if (!reader->Read(offset, 100, out.data(), &got) || got != 100 || memcmp(out.data(), data.data() + offset, 100) != 0)
                    failures++;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, failures.load());
    reader->ReleaseFile();
}

TEST(ArchiveReader, CorruptAndTruncatedArchivesFailCleanly)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(200000, 13);
    std::vector<uint8_t> good = BuildArchive(MakeBlocks(data, 65536, 2, false), {Node("n", 0, data.size())});
    LogCapture log;

    // Every truncation of the header and tables fails to open without crashing.
    uint64_t headerAndTables = 50 + GetBlocksInfoAndDirectorySize(4, {Node("n", 0, 0)});
    for (uint64_t length = 0; length < headerAndTables; length += 7)
    {
        std::string path = dir / ("cut" + std::to_string(length));
        WriteFile(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(length)));
        ReaderRef reader;
        EXPECT_NE(0, reader->ReadArchiveFromPath(path.c_str())) << length;
    }

    // Counts and sizes far beyond the data are refused before they allocate.
    std::vector<uint8_t> hugeCount = good;
    hugeCount[50 + 16] = 0x7F; // block count
    WriteFile(dir / "count", hugeCount);
    ReaderRef countReader;
    EXPECT_NE(0, countReader->ReadArchiveFromPath((dir / "count").c_str()));

    std::vector<uint8_t> hugeBlock = good;
    hugeBlock[50 + 20] = 0x7F; // first block's uncompressed size
    WriteFile(dir / "block", hugeBlock);
    ReaderRef blockReader;
    EXPECT_EQ(-1, blockReader->ReadArchiveFromPath((dir / "block").c_str()));
    EXPECT_TRUE(log.HasError("Unable to read header from archive file: "));

    // A damaged block fails the read and leaves the cache reusable.
    std::vector<uint8_t> damaged = good;
    uint64_t dataStart = 50 + GetBlocksInfoAndDirectorySize(4, {Node("n", 0, 0)});
    for (size_t i = 0; i < 200; ++i)
        damaged[dataStart + 100 + i] ^= 0xA5;
    WriteFile(dir / "damaged", damaged);
    ReaderRef damagedReader;
    ASSERT_EQ(0, damagedReader->ReadArchiveFromPath((dir / "damaged").c_str()));
    std::vector<uint8_t> out(100);
    uint64_t got = 0;
    EXPECT_FALSE(damagedReader->Read(10, 100, out.data(), &got));
    EXPECT_EQ(Slice(data, 70000, 100), ReadAll(damagedReader.reader, 70000, 100));
    damagedReader->ReleaseFile();

    ReaderRef missing;
    EXPECT_EQ(-1, missing->ReadArchiveFromPath((dir / "none").c_str()));
    EXPECT_TRUE(log.HasError("Unable to open archive file: "));
}

TEST(ArchiveReader, BlocksInfoAtEndAndNodeFileRange)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(150000, 17);
    std::vector<TestBlock> blocks = MakeBlocks(data, 100000, 0, false);
    std::vector<TestBlock> lz4 = MakeBlocks(std::vector<uint8_t>(data.begin() + 100000, data.end()), 100000, 2, false);
    blocks[1] = lz4[0];
    std::string path = dir / "end.bundle";
    WriteFile(path, BuildArchive(blocks, {Node("stored", 10, 5000), Node("mixed", 90000, 20000)}, true));
    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    EXPECT_EQ(data, ReadAll(reader.reader, 0, data.size()));
    std::string underlying;
    uint64_t offset = 0, size = 0;
    ASSERT_TRUE(reader->GetNodeFileRange(reader->GetNodes()[0], underlying, offset, size));
    EXPECT_EQ(path, underlying);
    EXPECT_EQ(50u + 10u, offset); // blocks info last: data right after the header
    EXPECT_EQ(5000u, size);
    EXPECT_FALSE(reader->GetNodeFileRange(reader->GetNodes()[1], underlying, offset, size));
    reader->ReleaseFile();
}

TEST(ArchiveFileSystem, MountServesNodesReadOnly)
{
    TempDir dir;
    mkdir((dir / "a").c_str(), 0755);
    std::vector<uint8_t> data = TextLikeBytes(120000, 19);
    std::string archivePath = dir / "a/data.bin";
    ArchiveStorageNodes nodes{Node("globalgamemanagers", 0, 1000), Node("x", 1000, 0, 1), Node("x/inner", 1000, 500), Node("xy", 1500, 10),
                              Node(".hidden", 1510, 1), Node("CVS", 1511, 1), Node("backup~", 1512, 1), Node("f.Tmp", 1513, 1),
                              Node("d.tmp", 1514, 0, 1)};
    WriteFile(archivePath, BuildArchive(MakeBlocks(data, 65536, 2, false), nodes));

    ArchiveFileSystem fs("/mount");
    ASSERT_TRUE(fs.MountArchive(archivePath.c_str(), nullptr));
    EXPECT_FALSE(fs.MountArchive(archivePath.c_str(), nullptr));
    for (std::string path : {dir / "a/globalgamemanagers", std::string("/mount/globalgamemanagers")})
    {
        FileSystemEntry entry;
        entry.CopyPath(path.c_str());
        fs.BindEntry(&entry);
        EXPECT_TRUE(entry.Exists()) << path;
        EXPECT_EQ(1000u, entry.Size());
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
        std::vector<uint8_t> out(2000);
        uint64_t got = 0;
        ASSERT_TRUE(accessor.Read(out.size(), out.data(), &got));
        EXPECT_EQ(1000u, got);
        EXPECT_EQ(0, memcmp(out.data(), data.data(), 1000));
        EXPECT_TRUE(accessor.Seek(0, kFileSeekEnd));
        EXPECT_FALSE(accessor.Seek(-1, kFileSeekEnd));
        EXPECT_TRUE(accessor.Seek(1, kFileSeekEnd)); // counts back from the end
        EXPECT_EQ(999, accessor.GetPosition());
        EXPECT_TRUE(accessor.Seek(5, kFileSeekBegin));
        EXPECT_TRUE(accessor.Seek(10, kFileSeekCurrent));
        EXPECT_EQ(15, accessor.GetPosition());
        FileAccessor writer;
        EXPECT_FALSE(writer.Open(entry, kFileOpenWrite));
    }

    FileSystemEntry root;
    root.CopyPath("/mount");
    fs.BindEntry(&root);
    FileEntryInfoList top;
    uint64_t total = 0;
    ASSERT_TRUE(fs.Enumerate(&root, top, false, total, 0));
    EXPECT_EQ(8u, top.size());
    FileEntryInfoList x;
    FileSystemEntry folder;
    folder.CopyPath("/mount/x");
    fs.BindEntry(&folder);
    EXPECT_TRUE(folder.IsDirectory());
    ASSERT_TRUE(fs.Enumerate(&folder, x, true, total, 0));
    ASSERT_EQ(1u, x.size());
    EXPECT_EQ(dir / "a/x/inner", std::string(x[0].path));

    struct Case
    {
        uint32_t filter;
        size_t count;
    } cases[] = {{kEnumerateSkipFiles, 2}, {kEnumerateSkipDirectories, 6}, {kEnumerateSkipDotCvsAndBackup, 5}, {kEnumerateSkipTmpFiles, 7}};
    for (const Case& c : cases)
    {
        FileEntryInfoList records;
        fs.Enumerate(&root, records, false, total, c.filter);
        EXPECT_EQ(c.count, records.size()) << c.filter;
    }
}

TEST(ArchiveFileSystem, FileClosesWithLastNodeAndRemovingReaders)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(70000, 23);
    std::string p1 = dir / "one", p2 = dir / "two";
    WriteFile(p1, BuildArchive(MakeBlocks(data, 65536, 2, false), {Node("shared", 0, 10)}));
    WriteFile(p2, BuildArchive(MakeBlocks(data, 65536, 0, false), {Node("shared", 10, 20)}));
    ArchiveFileSystem fs("archive:");
    ReaderRef r1, r2;
    ASSERT_EQ(0, r1->ReadArchiveFromPath(p1.c_str()));
    ASSERT_EQ(0, r2->ReadArchiveFromPath(p2.c_str()));
    r1->ReleaseFile();
    r2->ReleaseFile();
    EXPECT_EQ(0, r1->GetOpenCount());
    fs.AddReader(r1.reader);
    fs.AddReader(r2.reader);
    ArchiveStorageReader* reader;
    const ArchiveStorageNode* node;
    ASSERT_TRUE(fs.FindNode("archive:/shared", reader, node));
    EXPECT_EQ(r2.reader, reader);
    {
        FileSystemEntry entry;
        entry.CopyPath("archive:/shared");
        fs.BindEntry(&entry);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
        EXPECT_EQ(1, r2->GetOpenCount());
    }
    EXPECT_EQ(0, r2->GetOpenCount());
    fs.RemoveReader(r2.reader);
    EXPECT_FALSE(fs.FindNode("archive:/shared", reader, node)); // the key is gone entirely
    fs.RemoveReader(r1.reader);
    EXPECT_FALSE(fs.HasReaders());
}

TEST(VirtualFileSystem, PlayerDataArchiveShadowsTheDataFolder)
{
    TempDir dir;
    WriteText(dir / "globalgamemanagers", "device copy");
    WriteText(dir / "level0", "only on the device");
    std::vector<uint8_t> data = TextLikeBytes(5000, 29);
    std::string archive = dir / "data.quelt3d";
    WriteFile(archive, BuildArchive(MakeBlocks(data, 65536, 2, false), {Node("globalgamemanagers", 0, 4000)}));

    VirtualFileSystem fs;
    EXPECT_FALSE(fs.InstallPlayerDataArchive(dir.path.c_str(), (dir / "missing.quelt3d").c_str()));
    LogCapture log;
    ASSERT_TRUE(fs.InstallPlayerDataArchive(dir.path.c_str(), archive.c_str()));
    ASSERT_FALSE(log.console.empty());
    EXPECT_EQ("Loading player data from " + archive + "\n", log.console[0]);
    FileSystemEntry inArchive;
    inArchive.CopyPath((dir / "globalgamemanagers").c_str());
    fs.GetRoot()->BindEntry(&inArchive);
    EXPECT_EQ(4000u, inArchive.handler->Size(&inArchive));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(inArchive, kFileOpenRead));
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetArchiveHandler()), accessor.GetEntry().handler);
    FileSystemEntry onDevice;
    onDevice.CopyPath((dir / "level0").c_str());
    fs.GetRoot()->BindEntry(&onDevice);
    FileAccessor deviceAccessor;
    ASSERT_TRUE(deviceAccessor.Open(onDevice, kFileOpenRead));
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalHandler()), deviceAccessor.GetEntry().handler);

    WriteText(dir / "broken.quelt3d", "QueltFS");
    EXPECT_FALSE(fs.InstallPlayerDataArchive(dir.path.c_str(), (dir / "broken.quelt3d").c_str()));
    EXPECT_EQ("Failed to install Player data archive: " + dir / "broken.quelt3d" + "!\n", log.console.back());
}

TEST(AssetBundleFileSystem, MountsWhileBundlesAreRegistered)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(1000, 31);
    std::string p = dir / "bundle";
    WriteFile(p, BuildArchive(MakeBlocks(data, 65536, 2, false), {Node("CAB-1", 0, 1000)}));
    AssetBundleFileSystem bundles(kAssetBundleMountPoint);
    EXPECT_NE(static_cast<FileSystemHandler*>(&bundles), GetFileSystem().FindHandler("archive:/CAB-1"));
    EXPECT_FALSE(bundles.MountArchiveReader(nullptr));
    EXPECT_FALSE(bundles.IsMounted()); // a failed first registration leaves it unmounted

    ReaderRef r1, r2;
    ASSERT_EQ(0, r1->ReadArchiveFromPath(p.c_str()));
    ASSERT_EQ(0, r2->ReadArchiveFromPath(p.c_str()));
    ASSERT_TRUE(bundles.MountArchiveReader(r1.reader));
    ASSERT_TRUE(bundles.MountArchiveReader(r2.reader));
    FileSystemEntry entry("archive:/CAB-1");
    EXPECT_EQ(static_cast<FileSystemHandler*>(bundles.GetArchiveHandler()), entry.handler);
    EXPECT_EQ(1000u, entry.Size());
    bundles.UnmountArchiveReader(r1.reader);
    EXPECT_TRUE(bundles.IsMounted());
    bundles.UnmountArchiveReader(r2.reader);
    EXPECT_FALSE(bundles.IsMounted());
    r1->ReleaseFile();
    r2->ReleaseFile();
}

namespace
{
class BeginOnHeader : public IArchiveStorageConverterListener
{
public:
    BeginOnHeader(std::string path, uint32_t target, bool accept = true) : m_Path(std::move(path)), m_Target(target), m_Accept(accept) {}
    bool OnSourceHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        headerCalls++;
        return m_Accept && converter->BeginConversion(m_Path.c_str(), m_Target, 131072, 1);
    }
    bool OnSourceDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        directoryCalls++;
        return true;
    }
    int headerCalls = 0, directoryCalls = 0;

private:
    std::string m_Path;
    uint32_t m_Target;
    bool m_Accept;
};

int Feed(ArchiveStorageConverter& converter, const std::vector<uint8_t>& bytes, size_t piece)
{
    int code = 0;
    for (size_t i = 0; i < bytes.size(); i += piece)
    {
        code = converter.ProcessData(bytes.data() + i, std::min(piece, bytes.size() - i));
        if (code == -1)
            return code;
    }
    return code;
}

void ExpectSameNodesAndBytes(const std::string& path, const std::vector<uint8_t>& data, const ArchiveStorageNodes& nodes)
{
    ReaderRef reader;
    ASSERT_EQ(0, reader->ReadArchiveFromPath(path.c_str()));
    ASSERT_EQ(nodes.size(), reader->GetNodes().size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i].path, reader->GetNodes()[i].path);
        EXPECT_EQ(nodes[i].offset, reader->GetNodes()[i].offset);
    }
    EXPECT_EQ(data, ReadAll(reader.reader, 0, data.size()));
    reader->ReleaseFile();
}
}

class ArchiveConverterTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(ArchiveConverterTest, Lz4SourceIsCopiedByteForByte)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(400000, 37);
    ArchiveStorageNodes nodes{Node("CAB-a", 0, 300000), Node("CAB-a.resS", 300000, 100000)};
    std::vector<uint8_t> source = BuildArchive(MakeBlocks(data, 131072, 2, false), nodes);
    BeginOnHeader listener(dir / "__data", kCompressionLz4);
    ArchiveStorageConverter converter(&listener, GetParam());
    EXPECT_NE(-1, Feed(converter, source, 10000));
    uint32_t checksum = 5;
    ASSERT_TRUE(converter.EndConversion(&checksum));
    EXPECT_EQ(0u, checksum);
    EXPECT_EQ(source, ReadFile(dir / "__data"));
    EXPECT_EQ(1, listener.headerCalls);
    EXPECT_EQ(1, listener.directoryCalls);
    EXPECT_FLOAT_EQ(1.0f, converter.GetProgress());
}

TEST_P(ArchiveConverterTest, LzmaSourceBecomesLz4Chunks)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(500000, 41);
    ArchiveStorageNodes nodes{Node("CAB-b", 0, 400000), Node("CAB-b.resS", 400000, 100000)};
    std::vector<uint8_t> source = BuildArchive(MakeBlocks(data, data.size(), 1, true), nodes);
    BeginOnHeader listener(dir / "__data", kCompressionLz4);
    ArchiveStorageConverter converter(&listener, GetParam());
    EXPECT_NE(-1, Feed(converter, source, 4096));
    ASSERT_TRUE(converter.EndConversion(nullptr));
    ExpectSameNodesAndBytes(dir / "__data", data, nodes);
    ReaderRef out;
    ASSERT_EQ(0, out->ReadArchiveFromPath((dir / "__data").c_str()));
    EXPECT_EQ(0xC0u, out->GetHeader().flags);
    ASSERT_EQ(4u, out->GetBlocksInfo().blocks.size());
    EXPECT_EQ(131072u, out->GetBlocksInfo().blocks[0].uncompressedSize);
    EXPECT_EQ(kCompressionLz4, out->GetBlocksInfo().blocks[0].flags & 0x3F);
    out->ReleaseFile();
}

INSTANTIATE_TEST_SUITE_P(Threading, ArchiveConverterTest, ::testing::Values(false, true));

TEST(ArchiveConverter, TargetNoneMakesOneStreamedStoredBlock)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(300000, 43);
    ArchiveStorageNodes nodes{Node("CAB-c", 0, data.size())};
    BeginOnHeader listener(dir / "__data", kCompressionNone);
    ArchiveStorageConverter converter(&listener, false);
    Feed(converter, BuildArchive(MakeBlocks(data, 131072, 2, false), nodes), 65536);
    ASSERT_TRUE(converter.EndConversion(nullptr));
    ExpectSameNodesAndBytes(dir / "__data", data, nodes);
    ReaderRef out;
    ASSERT_EQ(0, out->ReadArchiveFromPath((dir / "__data").c_str()));
    ASSERT_EQ(1u, out->GetBlocksInfo().blocks.size());
    EXPECT_EQ(0x40, out->GetBlocksInfo().blocks[0].flags);
    out->ReleaseFile();
}

TEST(ArchiveConverter, RefusalsAndIncompleteInput)
{
    TempDir dir;
    std::vector<uint8_t> data = TextLikeBytes(200000, 47);
    std::vector<uint8_t> source = BuildArchive(MakeBlocks(data, 131072, 2, false), {Node("CAB-d", 0, data.size())});
    {
        BeginOnHeader listener(dir / "a", kCompressionLz4);
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(1, converter.ProcessData(source.data(), 12));
        EXPECT_EQ(0, listener.headerCalls);
        EXPECT_EQ(1, converter.ProcessData(source.data() + 12, 1000));
        EXPECT_FALSE(converter.EndConversion(nullptr)); // the rest never arrived
    }
    {
        BeginOnHeader listener(dir / "b", kCompressionLz4, false);
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(-1, Feed(converter, source, 4096));
    }
    {
        // Input becomes readable a 32768-byte block at a time (or at the end).
        BeginOnHeader listener(dir / "c", kCompressionLz4);
        ArchiveStorageConverter converter(&listener, false);
        std::vector<uint8_t> junk(40000, 'j');
        EXPECT_EQ(-1, converter.ProcessData(junk.data(), junk.size()));
    }
    {
        BeginOnHeader listener(dir / "d", kCompressionLz4);
        ArchiveStorageConverter converter(&listener, true);
        std::vector<uint8_t> junk(64, 'j');
        converter.ProcessData(junk.data(), junk.size());
        EXPECT_FALSE(converter.EndConversion(nullptr));
    }
}

TEST(ArchiveCreator, SmallArchiveIsByteExact)
{
    TempDir dir;
    std::string path = dir / "tiny";
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize(path.c_str(), false));
    ASSERT_TRUE(creator.BeginBlock(true, kCompressionNone, 0, 0));
    ASSERT_TRUE(creator.AddData("abc", 3));
    ASSERT_TRUE(creator.AddNode("n", 0, 0, 3));
    ASSERT_TRUE(creator.Finalize(nullptr));

    std::vector<uint8_t> expected;
    auto text = [&](const char* s) { expected.insert(expected.end(), s, s + strlen(s) + 1); };
    auto be = [&](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            expected.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    text("QueltFS");
    be(6, 4);
    text("5.x.x");
    text("4027.1.16e2");
    be(109, 8); // 50 header + 56 blocks info + 3 data
    be(56, 4);
    be(56, 4);
    be(0xC0, 4);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    expected.insert(expected.end(), 16, 0);
    be(1, 4);
    be(3, 4);
    be(3, 4);
    be(0x40, 2);
    be(1, 4);
    be(0, 8);
    be(3, 8);
    be(0, 4);
    text("n");
    EXPECT_EQ(expected, ReadFile(path));
}

// A download much larger than the converter's bounded input: the worker must
// keep releasing what it has read, or the downloader would wait forever.
TEST(ArchiveConverter, LargeStreamedDownloadThroughBoundedInput)
{
    TempDir dir;
    std::vector<uint8_t> data = RandomBytes(1200000, 71);
    ArchiveStorageNodes nodes{Node("CAB-big", 0, data.size())};
    std::vector<uint8_t> source = BuildArchive(MakeBlocks(data, data.size(), 1, true), nodes);
    BeginOnHeader listener(dir / "__data", kCompressionLz4);
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !finished.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished.load())
        {
            fprintf(stderr, "conversion deadlocked\n");
            abort();
        }
    });
    {
        ArchiveStorageConverter converter(&listener, true);
        EXPECT_NE(-1, Feed(converter, source, 16384));
        EXPECT_TRUE(converter.EndConversion(nullptr));
    }
    finished.store(true);
    watchdog.join();
    ExpectSameNodesAndBytes(dir / "__data", data, nodes);
}
