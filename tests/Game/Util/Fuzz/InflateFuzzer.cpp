// Arbitrary bytes through zlib and gzip inflation: a result or a ZipError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/Util/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    try {
        game::ZipExtractor::Inflate(bytes);
    } catch (const game::ZipError&) {
    }
    try {
        game::ZipExtractor::GzipDecompress(bytes);
    } catch (const game::ZipError&) {
    }
    return 0;
}
