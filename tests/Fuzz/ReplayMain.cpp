// The plain driver of a fuzz target outside libFuzzer: runs the harness once
// over every file named on the command line or found in a named folder (not
// recursively, in name order). A sanitizer report or a crash fails the run;
// so does finding no input at all, which means a mistyped folder. A missing
// folder is skipped (a target may have no regression cases yet).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
bool RunOne(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that AddressSanitizer catches
    // a read one byte past the end.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    std::fprintf(stderr, "replay: %s\n", path.c_str());
    LLVMFuzzerTestOneInput(copy, bytes.size());
    std::free(copy);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file(ec))
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        }
        else if (std::filesystem::exists(arg, ec))
        {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty())
    {
        std::fprintf(stderr, "replay: no inputs found in the given paths\n");
        return 2;
    }
    bool ok = true;
    for (const auto& path : inputs)
        ok = RunOne(path) && ok;
    std::fprintf(stderr, "replay: %zu inputs\n", inputs.size());
    return ok ? 0 : 1;
}
