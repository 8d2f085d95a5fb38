#include <gtest/gtest.h>

#include "Runtime/Utilities/BitArray.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/IndexFreeList.h"
#include "Runtime/Utilities/PathNameUtility.h"

TEST(PathName, Append)
{
    EXPECT_EQ(AppendPathName("a/", "/b"), "a/b");
    EXPECT_EQ(AppendPathName("a", "b"), "a/b");
    EXPECT_EQ(AppendPathName("a/", "b"), "a/b");
    EXPECT_EQ(AppendPathName("", "b"), "b");
    EXPECT_EQ(AppendPathName("a", ""), "a");
    EXPECT_EQ(AppendPathNameExtension("f", "txt"), "f.txt");
    EXPECT_EQ(AppendPathNameExtension("f", ""), "f");
}

TEST(PathName, Components)
{
    EXPECT_EQ(GetPathNameExtension("dir.x/file.tar.gz"), "gz");
    EXPECT_EQ(GetPathNameExtension("dir.x/file"), "");
    EXPECT_EQ(DeletePathNameExtension("dir.x/file.png"), "dir.x/file");
    EXPECT_EQ(DeletePathNameExtension("dir.x/file"), "dir.x/file");
    EXPECT_EQ(GetLastPathNameComponent("a/b/c"), "c");
    EXPECT_EQ(GetLastPathNameComponent("c"), "c");
    EXPECT_EQ(DeleteLastPathNameComponent("a/b/c"), "a/b");
    EXPECT_EQ(DeleteLastPathNameComponent("a/b/"), "a");
    EXPECT_EQ(DeleteLastPathNameComponent("/a"), "/");
    EXPECT_EQ(DeleteLastPathNameComponent("a"), "");
    EXPECT_EQ(GetPathAfterFirstComponent("a/b/c"), "b/c");
    EXPECT_EQ(GetPathAfterFirstComponent("abc"), "");
    EXPECT_EQ(RemoveLeadingSlash("/a"), "a");
    EXPECT_EQ(RemoveLeadingSlash("//a"), "//a");
    EXPECT_EQ(RemoveLeadingSlash("/"), "/");
}

TEST(PathName, Normalize)
{
    EXPECT_EQ(NormalizePathName("a//b/./c/../d/", false), "a/b/d/");
    EXPECT_EQ(NormalizePathName("../x", true), "x");
    EXPECT_EQ(NormalizePathName("../x", false), "../x");
    EXPECT_EQ(NormalizePathName("/a\\b//c", false), "/a/b/c");
    EXPECT_EQ(NormalizePathName("/a/b", true), "a/b");
    EXPECT_EQ(NormalizePathName("./.", false), "");
    EXPECT_EQ(ReplacePathPrefix("/data/x/y.bin", "/data", "/cache/"), "/cache/x/y.bin");
}

TEST(PathName, SkipPrefix)
{
    EXPECT_EQ(std::string_view(SkipPathPrefix("root//a/b", "root", true)), "a/b");
    EXPECT_EQ(std::string_view(SkipPathPrefix("x/root/a", "root", true)), "x/root/a");
    EXPECT_EQ(std::string_view(SkipPathPrefix("x/root/a", "root", false)), "a");
}

TEST(Identifiers, GUIDAndHashText)
{
    GUID g;
    g.data[0] = 0x12345678;
    EXPECT_EQ(GUIDToString(g), "87654321000000000000000000000000");
    EXPECT_EQ(g.Hash(), 0x12345678u);
    GUID a = NewGUID(), b = NewGUID();
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    unsigned char bytes[16] = { 0xde, 0xad, 0xbe, 0xef };
    EXPECT_EQ(HashToHexString(bytes), "deadbeef000000000000000000000000");
    Hash128 h;
    h.SetBytes(bytes, 4);
    EXPECT_EQ(h.hashData.bytes[3], 0xef);
    EXPECT_EQ(h.hashData.bytes[4], 0);
}

TEST(Identifiers, CRC32MatchesReference)
{
    EXPECT_EQ(CRC32::Compute("123456789"), 0xCBF43926u);
    EXPECT_EQ(0, memcmp(CRC32::GetRuntimeTable(), CRC32::kTable, sizeof(CRC32::kTable)));
}

TEST(Identifiers, BitArrays)
{
    uint32_t a[2], b[2];
    ClearBitArray(a, 40);
    EXPECT_EQ(GetBitArrayWordCount(40), 2u);
    SetBit(a, 3);
    SetBit(a, 35);
    CopyBitArray(b, a, 40);
    ClearBit(b, 35);
    ClearBitsSetInBitArray(a, b, 40);
    EXPECT_FALSE(IsBitSet(a, 3));
    EXPECT_TRUE(IsBitSet(a, 35));
}

TEST(Identifiers, IndexFreeListVersions)
{
    IndexFreeList list;
    uint32_t first = list.Allocate();
    EXPECT_EQ(first & 0xFFFFFF, 1u);
    EXPECT_EQ(first >> 24, 1u);
    uint32_t second = list.Allocate();
    EXPECT_EQ(second & 0xFFFFFF, 2u);
    list.Free(first);
    uint32_t again = list.Allocate();
    EXPECT_EQ(again & 0xFFFFFF, 1u);
    EXPECT_EQ(again >> 24, 2u);
    EXPECT_EQ(list.AllocateIndex(), 3u);
}
