// Arbitrary archive bytes through the stream-order zip reader: every failure
// must be a ZipError, and nothing may be written outside the output folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "Game/Util/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path root = fs::temp_directory_path() / ("fuzz_zip_" + std::to_string(::getpid()));
    static const fs::path out = root / "a" / "out";
    fs::remove_all(root);
    fs::create_directories(out);
    try {
        game::ZipExtractor::UnzipBytes(data, size, out.string() + "/");
    } catch (const game::ZipError&) {
    }
    // Nothing may appear beside the output folder or above it.
    for (const auto& e : fs::directory_iterator(root / "a"))
        if (e.path() != out)
            std::abort();
    for (const auto& e : fs::directory_iterator(root))
        if (e.path() != root / "a")
            std::abort();
    fs::remove_all(root);
    return 0;
}
