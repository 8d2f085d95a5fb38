#include <gtest/gtest.h>

#include <random>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void BuildSafeBinaryReadFuzzSeed(dynamic_array<uint8_t>& seed);

TEST(SafeBinaryReadFuzzTest, MutatedTreesAndDataReadOrFailCleanly)
{
    dynamic_array<uint8_t> seed;
    BuildSafeBinaryReadFuzzSeed(seed);
    ASSERT_GT(seed.size(), 100u);
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    std::mt19937 rng(1234);
    for (int round = 0; round < 1500; ++round)
    {
        dynamic_array<uint8_t> input(seed);
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = rng() % input.size();
            switch (rng() % 4)
            {
                case 0: input[at] = uint8_t(rng()); break;
                case 1: input[at] ^= uint8_t(1u << (rng() % 8)); break;
                case 2: input[at] = 0xFF; break;
                default: input.resize_uninitialized(at + 1); break;
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    CapturedLog().clear();
}
