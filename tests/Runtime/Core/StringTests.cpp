#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

using core::string;

TEST(CoreString, InlineUpTo15ThenExactHeapCapacity)
{
    string s15("123456789012345");
    EXPECT_TRUE(s15.is_inline());
    EXPECT_EQ(s15.capacity(), 15u);
    string s16("1234567890123456");
    EXPECT_FALSE(s16.is_inline());
    EXPECT_EQ(s16.capacity(), 16u);
    EXPECT_EQ(s16.get_memory_label(), kMemString);
    EXPECT_STREQ(s16.c_str(), "1234567890123456");
}

TEST(CoreString, AppendDoublesCapacity)
{
    string s("123456789012345");
    s.append("x", 1);
    EXPECT_EQ(s.capacity(), 30u);
    EXPECT_EQ(s, "123456789012345x");

    string h("1234567890123456");
    h += 'y';
    EXPECT_EQ(h.capacity(), 32u);
    EXPECT_EQ(h.size(), 17u);
}

TEST(CoreString, AssignReusesOrResizesExactly)
{
    std::string forty(40, 'a');
    string big(kMemString);
    big.reserve(64);
    const char* block = big.c_str();
    big.assign(forty.c_str(), forty.size());
    EXPECT_EQ(big.c_str(), block);
    EXPECT_EQ(big.capacity(), 64u);

    string small(std::string(20, 'b').c_str());
    EXPECT_EQ(small.capacity(), 20u);
    small.assign(forty.c_str(), forty.size());
    EXPECT_EQ(small.capacity(), 40u);
    EXPECT_EQ(small.size(), 40u);
}

TEST(CoreString, BorrowedTextIsSharedAndCopiedBeforeWrite)
{
    static const char text[] = "borrowed text that is long";
    string b = string::create_from_external(text, sizeof(text) - 1);
    EXPECT_TRUE(b.is_borrowed());
    string copy(b);
    EXPECT_EQ(copy.c_str(), text);
    copy.erase(0, 1);
    EXPECT_STREQ(text, "borrowed text that is long");
    EXPECT_EQ(copy, "orrowed text that is long");
    EXPECT_FALSE(copy.is_borrowed());
    EXPECT_EQ(b.c_str(), text);
}

TEST(CoreString, AssignFromOwnTextMovesWithoutAllocating)
{
    string s("0123456789abcdefghij");
    const char* block = s.c_str();
    s.assign(s.c_str() + 3, s.size() - 3);
    EXPECT_EQ(s, "3456789abcdefghij");
    EXPECT_EQ(s.c_str(), block);

    string a("abcdefghijklmnopq");
    a.append(a.c_str() + 1, 4); // source inside, buffer may move
    EXPECT_EQ(a, "abcdefghijklmnopqbcde");
    a.replace(0, 2, a.c_str() + 10, 5);
    EXPECT_EQ(a, "klmnocdefghijklmnopqbcde");
}

TEST(CoreString, FindAndRfind)
{
    string s("hello world");
    EXPECT_EQ(s.find("", 4, 0), 4u);
    EXPECT_EQ(s.find("world", 7), string::npos);
    EXPECT_EQ(s.find("o"), 4u);
    EXPECT_EQ(s.rfind("o"), 7u);
    EXPECT_EQ(s.rfind("", 100, 0), s.size());
    EXPECT_EQ(s.rfind("hello world!"), string::npos);
    EXPECT_EQ(s.find("xyz"), string::npos);
}

TEST(CoreString, CompareModesAndOrdering)
{
    EXPECT_EQ(string("Data").compare(string("data"), 1), 0);
    EXPECT_EQ(string("abc").compare(string("abcd")), -1);
    EXPECT_GT(string("b").compare(string("a")), 0);
    EXPECT_LT(string("ab"), string("abc"));
    EXPECT_LT(string("a\x80"), string("a\x81"));
    EXPECT_TRUE(string("abc") == "abc");
    EXPECT_FALSE(string("abc") == "abcd");
    string withZero("a\0b", 3, kMemString);
    EXPECT_FALSE(withZero.Equals("a"));
}

TEST(CoreString, EraseReplaceClamp)
{
    string s("abcdef");
    s.erase(4, 100);
    EXPECT_EQ(s, "abcd");
    s.replace(1, 100, "XY");
    EXPECT_EQ(s, "aXY");
    s.replace(1, 1, "long replacement text");
    EXPECT_EQ(s, "along replacement textY");
}

TEST(CoreString, ReallocateBackToInlineAndSwapAcrossLabels)
{
    string s("a heap string of some length");
    s.resize(5);
    s.reallocate(5);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s, "a hea");

    string a("first string, long enough", kMemString);
    string b("second", kMemFile);
    a.swap(b);
    EXPECT_EQ(a, "second");
    EXPECT_EQ(b, "first string, long enough");
    EXPECT_EQ(a.get_memory_label(), kMemString);
    EXPECT_EQ(b.get_memory_label(), kMemFile);
}

TEST(DynamicArray, GrowthAndReserve)
{
    dynamic_array<int> a;
    size_t caps[4];
    for (int i = 0; i < 4; ++i)
    {
        a.grow();
        caps[i] = a.capacity();
    }
    EXPECT_EQ(caps[0], 1u);
    EXPECT_EQ(caps[1], 2u);
    EXPECT_EQ(caps[2], 4u);
    EXPECT_EQ(caps[3], 8u);
    a.reserve(9);
    EXPECT_EQ(a.capacity(), 16u);
    a.reserve(40, true);
    EXPECT_EQ(a.capacity(), 40u);
    a.push_back(3);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 1u);
    a.set_capacity(0);
    EXPECT_EQ(a.size(), 0u);
}

TEST(DynamicArray, ExternalViewCopiesOnGrowthAndNeverFrees)
{
    int external[3] = { 1, 2, 3 };
    {
        dynamic_array<int> a;
        a.assign_external(external, 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.data(), external);
        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), external);
        EXPECT_EQ(a[0], 1);
        EXPECT_EQ(a[3], 4);
        a[0] = 99;
    }
    EXPECT_EQ(external[0], 1);
    {
        dynamic_array<int> view;
        view.assign_external(external, 3);
    } // destroying a view frees nothing (ASan would report a bad free)
}

TEST(DynamicArray, ErasingNothingLeavesEmptyArraysAndViewsAsTheyAre)
{
    dynamic_array<int> empty;
    EXPECT_EQ(empty.erase(empty.begin(), empty.end()), empty.end()); // no storage: nothing is moved
    EXPECT_TRUE(empty.empty());

    int external[3] = { 1, 2, 3 };
    dynamic_array<int> view;
    view.assign_external(external, 3);
    view.erase(view.begin() + 1, view.begin() + 1);
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(view.size(), 3u);
    view.erase(view.begin() + 1, view.end());
    EXPECT_TRUE(view.owns_data());
    EXPECT_EQ(view.size(), 1u);
    EXPECT_EQ(external[1], 2);
}

TEST(DynamicArray, SwapExchangesLabelsAndStrings)
{
    dynamic_array<core::string> a(kMemFile);
    dynamic_array<core::string> b(kMemString);
    a.push_back(core::string("a value long enough for the heap"));
    b.push_back(core::string("b"));
    b.push_back(core::string("c"));
    a.swap(b);
    EXPECT_EQ(a.get_memory_label(), kMemString);
    EXPECT_EQ(b.get_memory_label(), kMemFile);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b[0], "a value long enough for the heap");

    dynamic_array<core::string> copy(a);
    EXPECT_EQ(copy.get_memory_label(), kMemString);
    copy.erase(copy.begin());
    EXPECT_EQ(copy[0], "c");
    copy.insert(copy.begin(), copy[0]);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], "c");
}
