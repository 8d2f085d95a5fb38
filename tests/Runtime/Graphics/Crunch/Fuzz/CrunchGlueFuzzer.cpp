// Arbitrary files and texture descriptions through the Crunch glue: it must
// decode or refuse, and never write past the buffer it allocates.
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Crunch/CrunchCompression.h"
#include "Runtime/Logging/LogAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        return true;
    }();
    (void)quiet;
    if (size < 5)
        return 0;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const int32_t mips = data[2] % 9, faces = (data[3] & 1) ? 6 : 1, firstMip = data[4] % 10 - 1;
    std::vector<uint8_t> file(data + 5, data + size);
    uint64_t length = file.size();
    TextureFormat format = 28;
    uint8_t* out = DecompressCrunchTexture(file.data(), length, format, mips, width, height, faces, kMemDefault,
                                           firstMip);
    if (out)
    {
        for (uint64_t i = 0; i < length; ++i)
            out[i] ^= 1;
        QUELT_FREE(kMemDefault, out);
    }
    return 0;
}
