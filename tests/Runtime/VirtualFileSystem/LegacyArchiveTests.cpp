#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <gtest/gtest.h>

using namespace vfstest;

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutString(std::vector<uint8_t>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

struct LegacyFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

// The uncompressed stream of a legacy archive: its directory, then the files.
std::vector<uint8_t> LegacyStream(const std::vector<LegacyFile>& files)
{
    uint32_t directorySize = 4;
    for (const LegacyFile& f : files)
        directorySize += static_cast<uint32_t>(f.path.size()) + 1 + 8;
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(files.size()));
    uint32_t offset = directorySize;
    for (const LegacyFile& f : files)
    {
        PutString(out, f.path);
        PutU32(out, offset);
        PutU32(out, static_cast<uint32_t>(f.bytes.size()));
        offset += static_cast<uint32_t>(f.bytes.size());
    }
    for (const LegacyFile& f : files)
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}

// "QueltWeb" (LZMA with the classic 13-byte header) or "QueltRaw" (stored).
std::vector<uint8_t> LegacyArchive(const char* signature, const std::vector<uint8_t>& stream)
{
    bool web = std::string(signature) == "QueltWeb";
    std::vector<uint8_t> data = stream;
    if (web)
    {
        std::vector<uint8_t> block = LzmaCompressBlock(stream);
        data.assign(block.begin(), block.begin() + 5);
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(stream.size()) >> (8 * i)));
        data.insert(data.end(), block.begin() + 5, block.end());
    }
    std::vector<uint8_t> header;
    PutString(header, signature);
    PutU32(header, 3);
    PutString(header, "5.x.x");
    PutString(header, "4.7.2f1");
    uint32_t headerSize = static_cast<uint32_t>(header.size()) + 4 * 4 + 8 + 4 + 4;
    PutU32(header, 0);
    PutU32(header, headerSize); // data offset
    PutU32(header, 1);
    PutU32(header, 1);
    PutU32(header, static_cast<uint32_t>(data.size()));
    PutU32(header, static_cast<uint32_t>(stream.size()));
    PutU32(header, headerSize + static_cast<uint32_t>(data.size()));
    PutU32(header, 0);
    header.insert(header.end(), data.begin(), data.end());
    return header;
}
}

TEST(LegacyArchive, WebArchiveCompletesItsDirectoryOnTheFirstRead)
{
    TempDir dir;
    std::vector<LegacyFile> files{{"CAB-one", TextLikeBytes(70000, 51)}, {"sharedassets0.assets", TextLikeBytes(30000, 52)}, {"movie.mp4", {1, 2, 3}}};
    std::vector<uint8_t> stream = LegacyStream(files);
    WriteFile(dir / "web", LegacyArchive("QueltWeb", stream));
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->ReadArchiveFromPath((dir / "web").c_str()));
    EXPECT_FALSE(reader->IsDirectoryComplete());
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    std::vector<uint8_t> all(stream.size());
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0, all.size(), all.data(), &got));
    EXPECT_EQ(stream.size(), got);
    EXPECT_EQ(stream, all);
    ASSERT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(3u, reader->GetNodes().size());
    EXPECT_EQ(kArchiveNodeSerializedFile, reader->GetNodes()[0].flags);
    EXPECT_EQ(kArchiveNodeSerializedFile, reader->GetNodes()[1].flags);
    EXPECT_EQ(0u, reader->GetNodes()[2].flags);
    const ArchiveStorageNode& second = reader->GetNodes()[1];
    std::vector<uint8_t> part(1000);
    ASSERT_TRUE(reader->Read(second.offset + 5000, part.size(), part.data(), &got));
    EXPECT_EQ(std::vector<uint8_t>(files[1].bytes.begin() + 5000, files[1].bytes.begin() + 6000), part);
    reader->ReleaseFile();
    reader->Release();
}

TEST(LegacyArchive, WebDirectoryArrivesOverSeveralReads)
{
    TempDir dir;
    std::vector<LegacyFile> files;
    for (int i = 0; i < 40; ++i)
        files.push_back({"folder/a-rather-long-file-name-" + std::to_string(i), TextLikeBytes(100, static_cast<uint32_t>(i))});
    std::vector<uint8_t> stream = LegacyStream(files);
    WriteFile(dir / "web", LegacyArchive("QueltWeb", stream));
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->ReadArchiveFromPath((dir / "web").c_str()));
    std::vector<uint8_t> piece(300);
    uint64_t got = 0;
    for (uint64_t offset = 0; offset < 2000; offset += piece.size())
        ASSERT_TRUE(reader->Read(offset, piece.size(), piece.data(), &got));
    ASSERT_TRUE(reader->IsDirectoryComplete());
    EXPECT_EQ(40u, reader->GetNodes().size());
    reader->ReleaseFile();
    reader->Release();
}

TEST(LegacyArchive, RawArchiveReadsItsDirectoryFromTheFile)
{
    TempDir dir;
    std::vector<LegacyFile> files{{"CAB-raw", TextLikeBytes(5000, 61)}};
    std::vector<uint8_t> stream = LegacyStream(files);
    WriteFile(dir / "raw", LegacyArchive("QueltRaw", stream));
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->ReadArchiveFromPath((dir / "raw").c_str()));
    ASSERT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(1u, reader->GetNodes().size());
    const ArchiveStorageNode& node = reader->GetNodes()[0];
    std::vector<uint8_t> out(node.size);
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(node.offset, node.size, out.data(), &got));
    EXPECT_EQ(files[0].bytes, out);
    reader->ReleaseFile();
    reader->Release();
}

TEST(LegacyArchive, ArchiveLayoutWithoutBlocksListsNodes)
{
    std::vector<uint8_t> bytes;
    PutString(bytes, "QueltArchive");
    PutU64(bytes, 21);
    PutU32(bytes, 5);
    PutString(bytes, "5.x.x");
    PutString(bytes, "e");
    bytes.insert(bytes.end(), 16, 0);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    uint32_t directory = static_cast<uint32_t>(bytes.size()) + 4 - 21;
    PutU32(bytes, directory);
    PutU32(bytes, 200); // data offset
    PutU32(bytes, 1);
    PutU64(bytes, 0);
    PutU64(bytes, 10);
    PutU32(bytes, 4);
    PutString(bytes, "node");
    PutU32(bytes, 0); // no blocks
    TempDir dir;
    WriteFile(dir / "old", bytes);
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->ReadArchiveFromPath((dir / "old").c_str()));
    ASSERT_EQ(1u, reader->GetNodes().size());
    EXPECT_EQ("node", reader->GetNodes()[0].path);
    EXPECT_TRUE(reader->GetBlocksInfo().blocks.empty());
    uint8_t byte;
    uint64_t got;
    EXPECT_FALSE(reader->Read(0, 1, &byte, &got));
    reader->ReleaseFile();
    reader->Release();
}
