#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/AESCrypt.h"
#include "Platform/Security/Keychain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() : path(fs::temp_directory_path() / ("quelt-keychain-" + NSUUIDString())) {}
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(AESCrypt, CbcPkcs7MatchesKnownAnswerAndRejectsBadInput)
{
    // AES-256-CBC, key 0..31, IV 0..15, plaintext "hello": checked with `openssl enc`.
    std::string key, iv;
    for (int i = 0; i < 32; ++i)
        key.push_back(static_cast<char>(i));
    for (int i = 0; i < 16; ++i)
        iv.push_back(static_cast<char>(i));
    auto c = AESCrypt::EncryptCBC("hello", key, iv);
    ASSERT_TRUE(c);
    EXPECT_EQ(AESCrypt::HexEncode(*c), "7fd12dafb7e9599d0b849ad8c2e3c21f");
    EXPECT_EQ(AESCrypt::DecryptCBC(*c, key, iv), "hello");
    auto full = AESCrypt::EncryptCBC(std::string(16, 'a'), key, iv); // a whole padding block is added
    EXPECT_EQ(full->size(), 32u);

    EXPECT_FALSE(AESCrypt::EncryptCBC("x", "short", iv));
    EXPECT_FALSE(AESCrypt::DecryptCBC("not sixteen", key, iv));
    std::string tampered = *c;
    tampered.back() ^= 0x55;
    EXPECT_FALSE(AESCrypt::DecryptCBC(tampered, key, iv)); // padding check fails
}

TEST(AESCrypt, Base64AndHex)
{
    EXPECT_EQ(AESCrypt::Base64Encode("any carnal pleas"), "YW55IGNhcm5hbCBwbGVhcw==");
    EXPECT_EQ(AESCrypt::Base64Decode("YW55IGNh\ncm5hbCBw bGVhcw=="), "any carnal pleas");
    EXPECT_EQ(AESCrypt::Base64Decode("Y*W55"), AESCrypt::Base64Decode("YW55")); // foreign characters skipped
    EXPECT_FALSE(AESCrypt::Base64Decode("YW==YW55")); // padding inside the text
    EXPECT_EQ(AESCrypt::HexEncode("\x01\xab"), "01ab");
    EXPECT_EQ(AESCrypt::HexDecode("01AB"), std::string("\x01\xab"));
    EXPECT_FALSE(AESCrypt::HexDecode("0g"));
}

TEST(Keychain, ItemsSurviveReopenOneItemPerServiceAndAccount)
{
    TempDir dir;
    {
        Keychain k(dir.path.string());
        EXPECT_FALSE(k.passwordForService("vl_password", "bob"));
        EXPECT_EQ(k.setPassword("pw1", "vl_password", "bob"), Keychain::Status::Success);
        EXPECT_EQ(k.setPassword("pw2", "vl_password", "amy"), Keychain::Status::Success);
        EXPECT_EQ(k.setPassword("pw3", "vl_password", "bob"), Keychain::Status::Success);
        EXPECT_EQ(k.setPassword("tok", "other", "bob"), Keychain::Status::Success);
    }
    Keychain k(dir.path.string());
    EXPECT_EQ(k.passwordForService("vl_password", "bob"), "pw3");
    auto items = k.itemsForService("vl_password");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("acct"), "bob");
    EXPECT_EQ(items[1].at("acct"), "amy");
    EXPECT_EQ(k.deletePassword("vl_password", "bob"), Keychain::Status::Success);
    EXPECT_EQ(k.deletePassword("vl_password", "bob"), Keychain::Status::ItemNotFound);
    EXPECT_FALSE(Keychain(dir.path.string()).passwordForService("vl_password", "bob"));
    EXPECT_EQ(Keychain(dir.path.string()).passwordForService("other", "bob"), "tok");
}

TEST(Keychain, StoreIsEncryptedKeyIsPrivateAndABrokenStoreIsNeverOverwritten)
{
    TempDir dir;
    Keychain k(dir.path.string());
    ASSERT_EQ(k.setPassword("s3cret-value", "svc", "acct"), Keychain::Status::Success);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path / "keychain.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir.path / "keychain.items").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto raw = ReadWholeFile((dir.path / "keychain.items").string());
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->find("s3cret"), std::string::npos);
    EXPECT_EQ(raw->find("acct"), std::string::npos);

    // A flipped byte fails authentication: reads find nothing, writes refuse
    // to replace the store.
    std::string broken = *raw;
    broken[broken.size() / 2] ^= 1;
    ASSERT_TRUE(WriteFileAtomically((dir.path / "keychain.items").string(), broken, 0600));
    Keychain::Status s;
    EXPECT_FALSE(k.passwordForService("svc", "acct", &s));
    EXPECT_EQ(s, Keychain::Status::StoreUnreadable);
    EXPECT_EQ(k.setPassword("x", "svc", "other"), Keychain::Status::StoreUnreadable);
    EXPECT_EQ(*ReadWholeFile((dir.path / "keychain.items").string()), broken);
}
