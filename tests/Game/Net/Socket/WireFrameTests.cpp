#include <gtest/gtest.h>

#include <numeric>

#include "Game/Core/DataUtil.h"
#include "Game/Net/Socket/BytesUtil.h"
#include "Game/Net/Socket/PacketBuffer.h"
#include "Game/Net/Socket/WireFrame.h"

namespace {

using namespace game::net;

Bytes Payload(size_t n, uint8_t seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A compressed frame whose body is given raw (raw length, then zlib bytes).
Bytes CompressedFrameWithBody(int32_t rawLength, const Bytes& zlib)
{
    Bytes frame(((zlib.size() + 17) / 8) * 8, 0);
    WriteInt32LE(frame.data(), int32_t(zlib.size()));
    frame[5] = 0x80;
    WriteInt32LE(frame.data() + 6, rawLength);
    std::copy(zlib.begin(), zlib.end(), frame.begin() + 10);
    return frame;
}

TEST(WireFrameTest, PlainFramesArePaddedToEightWithLengthTotalMinusSix)
{
    struct Case { size_t payload; bool compress; size_t total; int32_t length; uint8_t flags; };
    const Case cases[] = {
        {0, false, 8, 2, 0}, {2, false, 8, 2, 0}, {3, false, 16, 10, 0},
        {10, false, 16, 10, 0}, {11, false, 24, 18, 0},
        {64, true, 72, 66, 0},  // compression asked but too short
        {65, false, 72, 66, 0},
    };
    for (const Case& c : cases) {
        Bytes p = Payload(c.payload);
        Bytes f = BuildFrame(p, c.compress);
        SCOPED_TRACE(c.payload);
        ASSERT_EQ(f.size(), c.total);
        EXPECT_EQ(ReadInt32LE(f.data()), c.length);
        EXPECT_EQ(f[4], 0);
        EXPECT_EQ(f[5], c.flags);
        EXPECT_TRUE(std::equal(p.begin(), p.end(), f.begin() + 6));
        EXPECT_TRUE(std::all_of(f.begin() + 6 + ptrdiff_t(p.size()), f.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST(WireFrameTest, CompressedFrameCarriesRawLengthAndZlibDataAndRoundTrips)
{
    Bytes p(300, 'a');
    Bytes f = BuildFrame(p, true);
    Bytes z = game::ZlibUtil::Compress(p);
    EXPECT_EQ(f[5], 0x80);
    EXPECT_EQ(ReadInt32LE(f.data()), int32_t(z.size()));
    EXPECT_EQ(ReadInt32LE(f.data() + 6), 300);
    EXPECT_EQ(f.size(), ((z.size() + 17) / 8) * 8);
    EXPECT_TRUE(std::equal(z.begin(), z.end(), f.begin() + 10));
    EXPECT_EQ(BytesUtil::FramePayload(f.data(), f.size()), p);
}

TEST(WireFrameTest, LengthTestAdmitsMinusFiveUpToTwentyMebibytesMinusSix)
{
    EXPECT_TRUE(PassesLengthTest(-5));
    EXPECT_TRUE(PassesLengthTest(20971514));
    EXPECT_EQ(ReceivedFrameSize(20971514, 0), 20971520);
    EXPECT_FALSE(PassesLengthTest(20971515));
    EXPECT_FALSE(PassesLengthTest(-6));
    EXPECT_FALSE(PassesLengthTest(INT32_MIN));
    EXPECT_FALSE(PassesLengthTest(INT32_MAX));
}

TEST(WireFrameTest, BadCompressedBodiesYieldTheTwoZeroBytePayload)
{
    const Bytes failed{0, 0};
    Bytes good = game::ZlibUtil::Compress(Payload(100));
    Bytes damaged = good;
    damaged[damaged.size() / 2] ^= 0xFF;
    damaged[damaged.size() - 1] ^= 0xFF;
    EXPECT_EQ(BytesUtil::FramePayload(CompressedFrameWithBody(-1, good).data(), CompressedFrameWithBody(-1, good).size()), failed);
    Bytes tooLarge = CompressedFrameWithBody(kMaxFrameSize + 1, good);
    EXPECT_EQ(BytesUtil::FramePayload(tooLarge.data(), tooLarge.size()), failed);
    Bytes bad = CompressedFrameWithBody(100, damaged);
    EXPECT_EQ(BytesUtil::FramePayload(bad.data(), bad.size()), failed);
    // Announcing more bytes than the stream holds: never zero-filled bytes.
    Bytes shortStream = CompressedFrameWithBody(150, good);
    EXPECT_EQ(BytesUtil::FramePayload(shortStream.data(), shortStream.size()), failed);
    // A zlib length the frame does not hold.
    Bytes lying = CompressedFrameWithBody(100, good);
    WriteInt32LE(lying.data(), int32_t(lying.size()));
    EXPECT_EQ(BytesUtil::DecompressFrame(lying.data(), lying.size(), ReadInt32LE(lying.data())), failed);
    // Flags other than 0x80 count as compressed too.
    Bytes ok = CompressedFrameWithBody(100, good);
    ok[5] = 0x01;
    EXPECT_EQ(BytesUtil::FramePayload(ok.data(), ok.size()), Payload(100));
}

TEST(PacketBufferTest, CutsCoalescedAndSplitFramesInOrderDownToSingleBytes)
{
    Bytes a = Payload(3, 10), b = Payload(200, 20), c = Payload(70, 30);
    Bytes stream = Concat({BuildFrame(a, false), BuildFrame(b, true), BuildFrame(c, false)});
    Bytes aPadded = a;
    aPadded.resize(10, 0); // a 16-byte frame yields 10 bytes, the last 7 zero

    for (size_t chunk : {stream.size(), size_t(1), size_t(5), size_t(7), size_t(13)}) {
        SCOPED_TRACE(chunk);
        PacketBuffer buffer(16);
        PayloadQueue out;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            size_t n = std::min(chunk, stream.size() - at);
            buffer.Write(stream.data(), at, n);
            ASSERT_TRUE(buffer.TryCut(out));
        }
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], aPadded);
        EXPECT_EQ(out[1], b);
        Bytes cPadded = c;
        cPadded.resize(((70 + 13) / 8) * 8 - 6, 0);
        EXPECT_EQ(out[2], cPadded);
        EXPECT_EQ(buffer.Unread(), 0u);
    }
}

TEST(PacketBufferTest, ShortHeadersWaitAndABadLengthDeliversNothing)
{
    PacketBuffer buffer(8);
    PayloadQueue out;
    Bytes frame = BuildFrame(Payload(2), false);
    buffer.Write(frame.data(), 0, 5);
    EXPECT_TRUE(buffer.TryCut(out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(buffer.Unread(), 5u);

    // A good frame followed by a header failing the length test: neither is
    // delivered and nothing is consumed.
    Bytes bad(8, 0);
    WriteInt32LE(bad.data(), 20971515);
    Bytes stream = Concat({frame, bad});
    PacketBuffer second(8);
    second.Write(stream.data(), 0, stream.size());
    EXPECT_FALSE(second.TryCut(out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(second.Unread(), stream.size());
}

TEST(PacketBufferTest, ReadTakesAtMostTheCapacityAndDisposeStopsEverything)
{
    PacketBuffer buffer(4);
    Bytes data = {'A', 'B', 0, 'C', 'D', 'E'};
    buffer.Write(data.data(), 0, data.size());
    EXPECT_EQ(buffer.ToText(), u"AB");
    EXPECT_EQ(buffer.Read(), (Bytes{'A', 'B', 0, 'C'}));
    EXPECT_EQ(buffer.Read(), (Bytes{'D', 'E'}));
    EXPECT_TRUE(buffer.Read().empty());
    buffer.Write(data.data(), 0, data.size());
    buffer.Dispose();
    PayloadQueue out;
    EXPECT_FALSE(buffer.TryCut(out));
    EXPECT_TRUE(buffer.Read().empty());
    EXPECT_EQ(buffer.ToText(), u"");
}

TEST(BytesUtilTest, SplitFramesCutsWholeFramesAndReturnsTheRest)
{
    PayloadQueue out;
    Bytes five = {1, 2, 3, 4, 5};
    EXPECT_EQ(BytesUtil::SplitFrames(five, out), five);
    EXPECT_TRUE(out.empty());

    Bytes stream = Concat({BuildFrame(Payload(2), false), BuildFrame(Payload(100), true), Bytes{9, 9, 9}});
    EXPECT_EQ(BytesUtil::SplitFrames(stream, out), (Bytes{9, 9, 9}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], Payload(100));

    // A header announcing a frame of zero or fewer bytes stops the cut.
    for (int32_t length : {-13, -20, INT32_MIN}) {
        Bytes bad = Concat({BuildFrame(Payload(2), false), Bytes(8, 0)});
        WriteInt32LE(bad.data() + 8, length);
        PayloadQueue cut;
        EXPECT_EQ(BytesUtil::SplitFrames(bad, cut).size(), 8u);
        EXPECT_EQ(cut.size(), 1u);
    }
}

TEST(BytesUtilTest, PacksIntegers)
{
    EXPECT_EQ(BytesUtil::MakeLong(1, -1), 4294967295LL);
    EXPECT_EQ(BytesUtil::MakeULong(1, 0xFFFFFFFFu), 8589934591ULL);
    EXPECT_EQ(BytesUtil::MakeWord(0x12, 0x34), 0x1234);
    EXPECT_EQ(BytesUtil::MakeDWord(0x1234, 0x5678), 0x12345678u);
    EXPECT_EQ(BytesUtil::LowDWord(0x123456789ULL), 0x23456789u);
    EXPECT_EQ(BytesUtil::HighDWord(0x123456789LL), 1u);
    EXPECT_THROW(BytesUtil::HighDWord(-1), std::overflow_error);
}

} // namespace
