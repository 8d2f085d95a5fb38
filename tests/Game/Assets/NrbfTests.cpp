// The published serialized files: what the writer writes the reader reads
// back; everything else (cut short, wrong shape, broken references, names
// that leave their folder) is refused with NrbfError, never a fault.
#include <gtest/gtest.h>

#include "Game/Assets/Nrbf.h"

using namespace game;

namespace {

BundleManifest SampleManifest()
{
    BundleInfo ui{"ui/main.bundle", {"shared.bundle", "fonts.bundle"}, 123456, false, ""};
    BundleInfo shared{"shared.bundle", {}, 42, true, std::string(64, 'a')};
    BundleInfo fonts{"fonts.bundle", {"shared.bundle"}, 7, false, ""};
    return {{"ui/main", ui}, {"shared", shared}, {"fonts", fonts}};
}

} // namespace

TEST(Nrbf, WrittenShapesReadBack)
{
    const BundleManifest manifest = SampleManifest();
    const BundleManifest back = Nrbf::ReadManifest(Nrbf::WriteManifest(manifest));
    ASSERT_EQ(back.size(), manifest.size());
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ(back[i].first, manifest[i].first);
        EXPECT_EQ(back[i].second.name, manifest[i].second.name);
        EXPECT_EQ(back[i].second.dependencies, manifest[i].second.dependencies);
        EXPECT_EQ(back[i].second.size, manifest[i].second.size);
        EXPECT_EQ(back[i].second.downloaded, manifest[i].second.downloaded);
        EXPECT_EQ(back[i].second.sha256, manifest[i].second.sha256);
    }
    EXPECT_TRUE(Nrbf::ReadManifest(Nrbf::WriteManifest({})).empty());

    const std::vector<std::string> list = {"ondemand_a", "ondemand_b", "ondemand_a", ""};
    EXPECT_EQ(Nrbf::ReadStringList(Nrbf::WriteStringList(list)), list);
    EXPECT_TRUE(Nrbf::ReadStringList(Nrbf::WriteStringList({})).empty());

    const std::vector<std::pair<std::string, std::string>> map = {{"item.csv", "item_v3.csv"},
                                                                   {"npc.csv", "npc_v1.csv"}};
    EXPECT_EQ(Nrbf::ReadStringMap(Nrbf::WriteStringMap(map)), map);
}

TEST(Nrbf, EveryCutOfAValidFileIsRefused)
{
    for (const std::string& bytes : {Nrbf::WriteManifest(SampleManifest()), Nrbf::WriteStringList({"a", "b"}),
                                     Nrbf::WriteStringMap({{"k", "v"}})})
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            const std::string part = bytes.substr(0, cut);
            EXPECT_THROW(Nrbf::ReadManifest(part), NrbfError) << cut;
            EXPECT_THROW(Nrbf::ReadStringList(part), NrbfError) << cut;
            EXPECT_THROW(Nrbf::ReadStringMap(part), NrbfError) << cut;
        }
}

TEST(Nrbf, WrongShapesAndBrokenStreamsAreRefused)
{
    const std::string manifest = Nrbf::WriteManifest(SampleManifest());
    const std::string list = Nrbf::WriteStringList({"a"});
    const std::string map = Nrbf::WriteStringMap({{"k", "v"}});
    // Each shape read as another one.
    EXPECT_THROW(Nrbf::ReadManifest(list), NrbfError);
    EXPECT_THROW(Nrbf::ReadManifest(map), NrbfError);
    EXPECT_THROW(Nrbf::ReadStringList(manifest), NrbfError);
    EXPECT_THROW(Nrbf::ReadStringMap(manifest), NrbfError);
    EXPECT_THROW(Nrbf::ReadStringMap(list), NrbfError);
    // Bytes after the end record.
    EXPECT_THROW(Nrbf::ReadStringList(list + "x"), NrbfError);
    // An unknown record kind in place of the end record.
    std::string bad = list;
    bad.back() = 0x7f;
    EXPECT_THROW(Nrbf::ReadStringList(bad), NrbfError);
    // A root id that names no object.
    std::string dangling = list;
    dangling[1] = 0x55;
    EXPECT_THROW(Nrbf::ReadStringList(dangling), NrbfError);
    // A huge array length with few bytes behind it.
    std::string header("\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00", 17);
    std::string hugeArray = header + std::string("\x11\x01\x00\x00\x00\xff\xff\xff\x7f", 9);
    EXPECT_THROW(Nrbf::ReadStringList(hugeArray), NrbfError);
    // Runs of nulls: small input may not hold more values than the budget.
    const std::string nullArray1("\x11\x01\x00\x00\x00\x00\x00\x0f\x00\x0e\x00\x00\x0f\x00", 14);
    const std::string nullArray2("\x11\x02\x00\x00\x00\x00\x00\x0f\x00\x0e\x00\x00\x0f\x00", 14);
    EXPECT_THROW(Nrbf::ReadStringList(header + nullArray1 + nullArray2 + "\x0b"), NrbfError);
    EXPECT_THROW(Nrbf::ReadStringList(""), NrbfError);
}

TEST(Nrbf, SafeRelativeNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"ui.bundle", true},      {"ui/main.bundle", true},   {"a/b/c", true},
        {"", false},              {"/etc/passwd", false},     {"../x", false},
        {"a/../../x", false},     {"a/./b", false},           {"a//b", false},
        {"a\\..\\b", false},      {"C:evil", false},          {"http://x/y", false},
        {"a/", false},            {"..", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(IsSafeRelativeName(name), safe) << name;
    EXPECT_FALSE(IsSafeRelativeName(std::string("a\0b", 3)));
}
