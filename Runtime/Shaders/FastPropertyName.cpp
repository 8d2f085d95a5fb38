#include "Runtime/Shaders/FastPropertyName.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
const char* const kBuiltinVectorNames[kShaderVecBuiltinCount] = {
    "quelt_SHAr", "quelt_SHAg", "quelt_SHAb", "quelt_SHBr", "quelt_SHBg", "quelt_SHBb", "quelt_SHC",
};

struct NameTable
{
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // stable addresses for GetName

    NameTable()
    {
        for (int i = 0; i < kShaderVecBuiltinCount; ++i)
            ids.emplace(kBuiltinVectorNames[i], int(FastPropertyName::kBuiltinVectorMarker | uint32_t(i)));
    }
};

NameTable& Table()
{
    static NameTable* table = new NameTable();  // lives until exit; names stay readable
    return *table;
}
}  // namespace

void FastPropertyName::Init(const char* name)
{
    NameTable& t = Table();
    std::string key = name ? name : "";
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.ids.find(key);
    if (it != t.ids.end())
    {
        index = it->second;
        return;
    }
    index = int(t.names.size());
    t.names.push_back(key);
    t.ids.emplace(std::move(key), index);
}

const char* FastPropertyName::GetName(int id)
{
    if (id == -1)
        return "";
    if ((uint32_t(id) & kBuiltinMarkerMask) == kBuiltinVectorMarker)
    {
        uint32_t builtin = uint32_t(id) & kBuiltinIndexMask;
        return builtin < kShaderVecBuiltinCount ? kBuiltinVectorNames[builtin] : "";
    }
    NameTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (id < 0 || size_t(id) >= t.names.size())
        return "";
    return t.names[size_t(id)].c_str();
}

const char* FastPropertyName::GetName() const
{
    return GetName(index);
}
