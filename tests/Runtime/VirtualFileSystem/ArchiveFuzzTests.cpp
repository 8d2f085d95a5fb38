#include "VfsTestUtils.h"

#include <gtest/gtest.h>

#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace vfstest;

// Mutated archives (flipped bytes, cut tails, stretched counts) must never
// crash or overrun: the suite runs under the address sanitizer.
TEST(ArchiveFuzz, MutatedArchivesFailCleanly)
{
    std::vector<uint8_t> data = TextLikeBytes(20000, 3);
    ArchiveStorageNodes nodes;
    for (int i = 0; i < 3; ++i)
    {
        ArchiveStorageNode node;
        node.path = "node" + std::to_string(i);
        node.offset = static_cast<uint64_t>(i) * 6000;
        node.size = 6000;
        nodes.push_back(node);
    }
    std::vector<std::vector<uint8_t>> seeds{BuildArchive(MakeBlocks(data, 8192, 2, false), nodes), BuildArchive(MakeBlocks(data, 8192, 1, true), nodes),
                                            BuildArchive(MakeBlocks(data, 8192, 0, false), nodes, true)};
    std::mt19937 random(12345);
    for (const std::vector<uint8_t>& seed : seeds)
    {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        for (int round = 0; round < 400; ++round)
        {
            std::vector<uint8_t> input = seed;
            int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e)
            {
                // Most damage where the tables are: the first few hundred bytes.
                size_t limit = random() % 4 == 0 ? input.size() : std::min<size_t>(input.size(), 300);
                size_t at = random() % limit;
                switch (random() % 3)
                {
                    case 0: input[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                    case 1: input[at] = 0xFF; break;
                    default: input.resize(at); break;
                }
                if (input.empty())
                    break;
            }
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
}
