#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Game/Util/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;
using game::ZipError;
using game::ZipExtractor;
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v)); Put16(b, uint16_t(v >> 16)); }

Bytes RawDeflate(const std::string& s)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, uLong(s.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    zs.avail_in = uInt(s.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// One local entry (stored or deflated; with a trailing data descriptor when asked).
void AddEntry(Bytes& zip, const std::string& name, const std::string& content, bool deflated, bool descriptor = false)
{
    Bytes data = deflated ? RawDeflate(content) : Bytes(content.begin(), content.end());
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, descriptor ? 8 : 0);
    Put16(zip, deflated ? 8 : 0);
    Put32(zip, 0);
    Put32(zip, descriptor ? 0 : crc);
    Put32(zip, descriptor ? 0 : uint32_t(data.size()));
    Put32(zip, descriptor ? 0 : uint32_t(content.size()));
    Put16(zip, uint16_t(name.size()));
    Put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
    if (descriptor) {
        Put32(zip, 0x08074b50);
        Put32(zip, crc);
        Put32(zip, uint32_t(data.size()));
        Put32(zip, uint32_t(content.size()));
    }
}

void Finish(Bytes& zip) { Put32(zip, 0x06054b50); zip.resize(zip.size() + 18, 0); }

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zip_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        out = root / "out";
        fs::create_directories(out);
    }
    void TearDown() override { fs::remove_all(root); }
    size_t Unzip(const Bytes& zip)
    {
        fs::path file = root / "a.zip";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
        return ZipExtractor::Unzip(file.string(), out.string() + "/");
    }
    fs::path root, out;
};

TEST_F(ZipExtractorTest, UnpacksEntriesInStreamOrderIntoNestedFolders)
{
    std::ofstream(out / "old.txt") << "previous contents that are longer";
    Bytes zip;
    AddEntry(zip, "only/", "", false);
    AddEntry(zip, "a/b/deep.txt", std::string(5000, 'x') + "end", true);
    AddEntry(zip, "old.txt", "new", false);
    AddEntry(zip, "streamed.bin", "written with a descriptor", true, true);
    Finish(zip);
    EXPECT_EQ(Unzip(zip), 3u);
    EXPECT_TRUE(fs::is_directory(out / "only"));
    EXPECT_EQ(Read(out / "a/b/deep.txt"), std::string(5000, 'x') + "end");
    EXPECT_EQ(Read(out / "old.txt"), "new");
    EXPECT_EQ(Read(out / "streamed.bin"), "written with a descriptor");
}

TEST_F(ZipExtractorTest, EntriesThatWouldLeaveTheFolderAreSkippedBeforeAnyFolderIsMade)
{
    Bytes zip;
    AddEntry(zip, "../escape/x.txt", "no", false);
    AddEntry(zip, "/abs/y.txt", "no", false);
    AddEntry(zip, "ok/../../z.txt", "no", true);
    AddEntry(zip, "fine.txt", "yes", false);
    Finish(zip);
    EXPECT_EQ(Unzip(zip), 1u);
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(out / "ok"));
    EXPECT_FALSE(fs::exists(root / "z.txt"));
    EXPECT_EQ(Read(out / "fine.txt"), "yes");
}

TEST_F(ZipExtractorTest, DamagedArchivesRaiseAndKeepWhatWasWritten)
{
    Bytes zip;
    AddEntry(zip, "first.txt", "kept", false);
    AddEntry(zip, "second.txt", std::string(300, 'q'), true);
    Bytes cut(zip.begin(), zip.end() - 10);
    EXPECT_THROW(Unzip(cut), ZipError);
    EXPECT_EQ(Read(out / "first.txt"), "kept");
    Bytes bad = zip;
    bad[30 + 9 + 1] ^= 0xFF; // first entry's data: checksum no longer matches
    EXPECT_THROW(Unzip(bad), ZipError);
    EXPECT_THROW(ZipExtractor::Unzip((root / "missing.zip").string(), out.string() + "/"), ZipError);
}

TEST(ZipBytesTest, GzipAndZlibRoundTrips)
{
    Bytes input;
    for (int i = 0; i < 10000; ++i)
        input.push_back(uint8_t(i * 7 % 251));
    Bytes gz = ZipExtractor::GzipCompress(input);
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ(gz[0], 0x1F);
    EXPECT_EQ(gz[1], 0x8B);
    EXPECT_EQ(ZipExtractor::GzipDecompress(gz), input);
    EXPECT_EQ(ZipExtractor::GzipDecompress(ZipExtractor::GzipCompress({})), Bytes{});

    uLongf len = compressBound(uLong(input.size()));
    Bytes z(len);
    ASSERT_EQ(compress(z.data(), &len, input.data(), uLong(input.size())), Z_OK);
    z.resize(len);
    EXPECT_EQ(ZipExtractor::Inflate(z), input);
    EXPECT_THROW(ZipExtractor::Inflate(Bytes(z.begin(), z.end() - 8)), ZipError);
    EXPECT_THROW(ZipExtractor::Inflate({1, 2, 3}), ZipError);
}

} // namespace

namespace {

TEST(ZipBytesTest, StreamFormsInflateAndCopyWholeStreams)
{
    Bytes input;
    for (int i = 0; i < 50000; ++i)
        input.push_back(uint8_t(i * 13 % 241));
    uLongf len = compressBound(uLong(input.size()));
    Bytes z(len);
    ASSERT_EQ(compress(z.data(), &len, input.data(), uLong(input.size())), Z_OK);
    z.resize(len);
    auto asStream = [](const Bytes& b) {
        return std::istringstream(std::string(b.begin(), b.end()), std::ios::binary);
    };

    std::istringstream source = asStream(z);
    std::stringstream out = ZipExtractor::InflateToStream(source);
    std::string got = out.str();
    EXPECT_EQ(Bytes(got.begin(), got.end()), input);
    EXPECT_EQ(out.tellg(), 0); // read from the start

    std::istringstream cut = asStream(Bytes(z.begin(), z.end() - 8));
    EXPECT_THROW(ZipExtractor::InflateToStream(cut), ZipError);
    std::istringstream damaged = asStream(Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(ZipExtractor::InflateToStream(damaged), ZipError);

    // A copy larger than one read, and of nothing.
    std::istringstream whole = asStream(input);
    std::ostringstream copy;
    ZipExtractor::CopyStream(whole, copy);
    EXPECT_EQ(copy.str(), std::string(input.begin(), input.end()));
    std::istringstream empty;
    std::ostringstream none;
    ZipExtractor::CopyStream(empty, none);
    EXPECT_EQ(none.str(), "");
}

} // namespace
