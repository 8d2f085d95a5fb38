#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"

namespace
{
template<class T>
T At(const dynamic_array<uint8_t>& blob, size_t offset)
{
    T value;
    std::memcpy(&value, blob.data() + offset, sizeof(T));
    return value;
}

// { int32 count; pointer to int32[3] } followed by its array block.
void WriteCounted(BlobWrite& w, const int32_t* values, size_t count)
{
    w.BeginBlock(w.OffsetPointerSize() == 8 ? 16 : 8, 16);
    int32_t n = int32_t(count);
    w.Transfer(n, "count");
    w.TransferArrayPointer(values, count, 16);
    w.EndBlock();
}
} // namespace

TEST(BlobWriteTest, PointersAreSelfRelativeAndTakeTheTargetPlatformsWidth)
{
    const int32_t values[3] = {7, 8, 9};
    struct Case
    {
        int32_t platform;
        size_t width;
    };
    for (const Case& c : {Case{-2, 8}, Case{19, 8}, Case{24, 8}, Case{9, 4}, Case{0, 4}})
    {
        dynamic_array<uint8_t> blob;
        BlobWrite w(blob, 0, c.platform);
        ASSERT_EQ(w.OffsetPointerSize(), c.width) << c.platform;
        WriteCounted(w, values, 3);
        const size_t field = c.width; // after the 4-byte count, aligned to the pointer's width
        const int64_t distance = c.width == 8 ? At<int64_t>(blob, field) : At<int32_t>(blob, field);
        // The array block starts at the next multiple of 16 after the structure.
        EXPECT_EQ(size_t(int64_t(field) + distance), 16u) << c.platform;
        EXPECT_EQ(At<int32_t>(blob, 16 + 8), 9) << c.platform;
        EXPECT_EQ(blob.size(), 28u) << c.platform;
    }
}

TEST(BlobWriteTest, NullPointerStoresZeroAndOpensNoBlock)
{
    dynamic_array<uint8_t> blob;
    BlobWrite w(blob, 0, 9);
    WriteCounted(w, nullptr, 0);
    EXPECT_EQ(blob.size(), 8u);
    EXPECT_EQ(At<int32_t>(blob, 4), 0);
    EXPECT_FALSE(w.IsNewBlock());
}

TEST(BlobWriteTest, ReduceCopiesSharesEqualPointees)
{
    const int32_t values[3] = {1, 2, 3};
    for (bool reduce : {false, true})
    {
        dynamic_array<uint8_t> blob;
        BlobWrite w(blob, 0, 9);
        w.SetReduceCopies(reduce);
        w.BeginBlock(8, 16);
        w.TransferArrayPointer(values, 3, 16);
        w.TransferArrayPointer(values, 3, 16);
        w.EndBlock();
        const int64_t first = 0 + At<int32_t>(blob, 0);
        const int64_t second = 4 + At<int32_t>(blob, 4);
        EXPECT_EQ(first, 16);
        if (reduce)
        {
            EXPECT_EQ(second, first) << "the second pointer refers to the first copy";
            EXPECT_EQ(blob.size(), 28u) << "the duplicate is dropped";
        }
        else
        {
            EXPECT_EQ(second, 32);
            EXPECT_EQ(blob.size(), 44u);
        }
    }
}

TEST(BlobWriteTest, FieldsBeyondTheMeasuredBlockAreRefused)
{
    dynamic_array<uint8_t> blob;
    BlobWrite w(blob, 0, 9);
    w.BeginBlock(4, 16);
    int32_t a = 1, b = 2;
    w.Transfer(a, "a");
    w.Transfer(b, "b"); // no room: nothing past the block is touched
    w.EndBlock();
    EXPECT_EQ(blob.size(), 4u);
    EXPECT_EQ(At<int32_t>(blob, 0), 1);
}
