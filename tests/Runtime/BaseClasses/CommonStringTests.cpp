#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/GrowableBuffer.h"

namespace
{
TEST(CommonStringTableTest, BlobLayoutAndLookup)
{
    EXPECT_STREQ(kCommonStringBlob, "AABB");
    EXPECT_EQ(kCommonStringBlob[1152], '\0');
    EXPECT_EQ(GetEmptyCommonString(), kCommonStringBlob + 1152);
    EXPECT_STREQ(kCommonStringBlob + 1121, "m_PrefabInstance");
    CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetEntryCount(), 108u) << "107 names and the empty text";
    for (size_t b = 0; b < CommonStringTable::kBucketCount; ++b)
        EXPECT_EQ(table->GetBucketSize(b), table->GetBucketCapacity(b)) << "buckets trimmed to size";

    const std::string elsewhere = "m_Name";
    const char* shared = table->Find(elsewhere.c_str());
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(IsCommonString(shared));
    EXPECT_STREQ(shared, "m_Name");
    EXPECT_EQ(table->Find(shared), shared) << "a blob pointer comes back unchanged";
    const std::string empty;
    EXPECT_EQ(table->Find(empty.c_str()), GetEmptyCommonString());
    EXPECT_EQ(table->Find("NotACommonName"), nullptr);
    // offsets follow the blob order
    EXPECT_LT(table->Find("PPtr<Component>"), table->Find("PPtr<GameObject>"));
    EXPECT_EQ(table->Find("AABB"), kCommonStringBlob);
}

TEST(ConstantStringTest, SharedAndCountedValues)
{
    ConstantString name("m_Name", kMemString);
    EXPECT_FALSE(name.owns_string());
    EXPECT_EQ(name.ref_count(), 0);

    ConstantString own("My Object", kMemBaseObject);
    EXPECT_TRUE(own.owns_string());
    EXPECT_EQ(own.ref_count(), 1);
    EXPECT_EQ(own.label(), kMemBaseObject);
    {
        ConstantString a(own), b;
        b = own;
        EXPECT_EQ(own.ref_count(), 3);
        EXPECT_EQ(a.c_str(), own.c_str());
    }
    EXPECT_EQ(own.ref_count(), 1);
    own.assign(own.c_str(), kMemString); // assigning its own text keeps it valid
    EXPECT_STREQ(own.c_str(), "My Object");
    own.clear();
    EXPECT_EQ(own.c_str(), GetEmptyCommonString());
    EXPECT_TRUE(own.empty());
}

TEST(GrowableBufferTest, CopyTakesCapacityAndUsedBytesOnly)
{
    GrowableBuffer buffer(kMemDefault, 256, 8192);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
    std::string big(300, 'x');
    buffer.Append(big.data(), big.size());
    EXPECT_EQ(buffer.GetCapacity(), 256u + 8192u);
    EXPECT_EQ(buffer.GetSize(), 300u);
    buffer.Clear();
    buffer.Append("0123456789", 10);
    GrowableBuffer copy(buffer);
    EXPECT_EQ(copy.GetCapacity(), 8448u);
    EXPECT_EQ(copy.GetSize(), 10u);
    EXPECT_EQ(copy.GetGrowthStep(), 8192u);
    EXPECT_EQ(std::memcmp(copy.GetData(), "0123456789", 10), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.GetData()) % 64, 0u);
}
} // namespace
