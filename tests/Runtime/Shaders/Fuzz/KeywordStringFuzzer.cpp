// Keyword strings as material files store them: arbitrary text through
// FromString, then the names of the resulting set back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderKeywords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ShaderLocalKeywordSpace* space = [] {
        auto* s = new ShaderLocalKeywordSpace();
        s->m_LocalMap.GetOrCreate("_LOCAL_ONE");
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first zero byte
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString(*space, text.c_str(), set);
    std::vector<core::string> names;
    ShaderKeywordSet::GetNames(*space, set, names);
    return 0;
}
