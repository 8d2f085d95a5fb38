// Shader text from bundles through the GLSL text utilities: the first byte
// picks a symbol length, the rest is the source and, line by line, uniform
// names. Extraction must lose nothing: the blocks and the remainder together
// hold every byte outside the directives.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GlslUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t symbolLength = std::min<size_t>(data[0] % 12, size - 1);
    const std::string symbol(reinterpret_cast<const char*>(data + 1), symbolLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + symbolLength), size - 1 - symbolLength);
    const core::string source(text);

    core::string remainder;
    const core::string blocks = ExtractIfdefBlocks(symbol.c_str(), source, &remainder);
    if (blocks.size() + remainder.size() > source.size())
        std::abort();
    const core::string again = ExtractIfdefBlocks(symbol.c_str(), source);
    if (std::string(again.c_str(), again.size()) != std::string(blocks.c_str(), blocks.size()))
        std::abort();

    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        bool zero = false;
        IsArrayUniformName(line.c_str(), std::strlen(line.c_str()), int(size % 5), &zero);
        core::string structName, memberName, error;
        int index = -1;
        if (ParseStructArrayMemberName(line.c_str(), structName, memberName, index, error) && error.size() == 0 && index < 0)
            std::abort();
        start = end + 1;
    }
    return 0;
}
