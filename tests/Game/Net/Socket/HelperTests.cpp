#include <gtest/gtest.h>

#include "Game/Net/Socket/BytesUtil.h"
#include "Game/Net/Socket/HashUtil.h"

namespace {

using namespace game::net;

TEST(BytesUtilTest, TextsAreCutAtTheFirstNulAndEncodeWithoutTerminator)
{
    EXPECT_EQ(BytesUtil::GetString(Bytes{0x41, 0x42, 0x00, 0x43, 0x44}), u"AB");
    EXPECT_EQ(BytesUtil::GetString(Bytes{0x41, 0x42}), u"AB");
    EXPECT_EQ(BytesUtil::GetBytes(u"AB"), (Bytes{0x41, 0x42}));
    // A replaced encoding is used by every later call.
    auto custom = GameTextEncoding::FromPairs({{0x41, u'Z'}});
    BytesUtil::set_TextEncoding(custom);
    EXPECT_EQ(BytesUtil::GetString(Bytes{0x41}), u"Z");
    EXPECT_EQ(GameTextEncoding::Current().CharOf(0x41), u'Z'); // one encoding for all message texts
    BytesUtil::set_TextEncoding(nullptr);
    EXPECT_EQ(BytesUtil::GetString(Bytes{0x41}), u"A");
}

TEST(BytesUtilTest, AddressesAreReadAsBigOrLittleEndianNumbers)
{
    EXPECT_EQ(BytesUtil::IpToNumber("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(BytesUtil::IpToNumberLE("10.1.2.3"), 0x0302010Au);
    EXPECT_EQ(BytesUtil::IpToNumber("2001:db8::1"), 0x20010DB8u);
    EXPECT_THROW(BytesUtil::IpToNumber("not an address"), std::invalid_argument);
}

TEST(BytesUtilTest, UncompressFillsExactlyTheRawLength)
{
    Bytes data(500, 'k');
    Bytes z = BytesUtil::Compress(data);
    EXPECT_EQ(BytesUtil::Uncompress(z, 500), data);
    Bytes cut(z.begin(), z.begin() + 4);
    EXPECT_EQ(BytesUtil::Uncompress(cut, 10).size(), 10u);
    EXPECT_THROW(BytesUtil::Uncompress(z, -1), std::overflow_error);
}

TEST(BytesUtilTest, AesCbcWithPkcs7MatchesTheStandardVectorAndRoundTrips)
{
    // The first block of the NIST SP 800-38A CBC-AES128 example, followed by
    // the one full padding block PKCS#7 adds to a 16-byte input.
    Bytes key = HashUtil::HexToBytes("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes iv = HashUtil::HexToBytes("000102030405060708090a0b0c0d0e0f");
    Bytes plain = HashUtil::HexToBytes("6bc1bee22e409f96e93d7e117393172a");
    Bytes cipher = BytesUtil::Encrypt(key, iv, plain);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), HashUtil::HexToBytes("7649abac8119b246cee98e9b12e9197d"));
    EXPECT_EQ(BytesUtil::Decrypt(key, iv, cipher), plain);

    for (size_t keySize : {24u, 32u}) {
        Bytes k(keySize, 7);
        Bytes text = {1, 2, 3};
        EXPECT_EQ(BytesUtil::Decrypt(k, iv, BytesUtil::Encrypt(k, iv, text)), text);
    }
    EXPECT_THROW(BytesUtil::Encrypt(Bytes(15, 1), iv, plain), CryptoError);
    Bytes damaged = cipher;
    damaged.back() ^= 0x55;
    EXPECT_THROW(BytesUtil::Decrypt(key, iv, damaged), CryptoError);
    EXPECT_THROW(BytesUtil::Decrypt(key, iv, Bytes(5, 0)), CryptoError);
}

TEST(HashUtilTest, Md5DigestsAndHexConversion)
{
    EXPECT_EQ(HashUtil::Md5HexOfBytes({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HashUtil::Md5Hex(u"abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HashUtil::Md5HexUtf8(u"\uFEFFabc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HashUtil::HexToBytes("0aFf1"), (Bytes{0x0A, 0xFF}));
    EXPECT_THROW(HashUtil::HexToBytes("0g"), std::invalid_argument);
}

} // namespace
