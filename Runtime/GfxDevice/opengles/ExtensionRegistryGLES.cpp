#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"

#include <cstdint>
#include <cstring>

namespace
{
const char* const kGLNames[] = {
#define X(name) #name,
#define WEB(name)
#include "Runtime/GfxDevice/opengles/GLExtensionNames.def"
#undef X
#undef WEB
};
const char* const kWebGLNames[] = {
#define X(name)
#define WEB(name) #name,
#include "Runtime/GfxDevice/opengles/GLExtensionNames.def"
#undef X
#undef WEB
};
static_assert(sizeof(kGLNames) / sizeof(kGLNames[0]) == 148, "148 GL extension names");
static_assert(sizeof(kWebGLNames) / sizeof(kWebGLNames[0]) == 14, "14 WebGL extension names");

uint32_t s_GLBits[(kGLExtCount + 31) / 32];
uint32_t s_WebGLBits[(kWebGLExtCount + 31) / 32];

int FindName(const char* const* table, int count, const std::string& name)
{
    for (int i = 0; i < count; ++i)
        if (name == table[i])
            return i;
    return -1;
}
} // namespace

const char* GetGLExtensionName(int ext) { return ext >= 0 && ext < kGLExtCount ? kGLNames[ext] : ""; }
const char* GetWebGLExtensionName(int ext) { return ext >= 0 && ext < kWebGLExtCount ? kWebGLNames[ext] : ""; }

void ClearExtensionRegistry()
{
    std::memset(s_GLBits, 0, sizeof(s_GLBits));
    std::memset(s_WebGLBits, 0, sizeof(s_WebGLBits));
}

void BuildExtensionRegistry(const std::vector<std::string>& names)
{
    ClearExtensionRegistry();
    for (const std::string& name : names)
    {
        const bool gl = name.compare(0, 3, "GL_") == 0 || name.compare(0, 4, "GLX_") == 0;
        if (gl)
        {
            const int i = FindName(kGLNames, kGLExtCount, name);
            if (i >= 0)
                s_GLBits[i / 32] |= 1u << (i % 32);
        }
        else
        {
            const int i = FindName(kWebGLNames, kWebGLExtCount, name);
            if (i >= 0)
                s_WebGLBits[i / 32] |= 1u << (i % 32);
        }
    }
}

bool HasGLExtension(int ext) { return ext >= 0 && ext < kGLExtCount && (s_GLBits[ext / 32] >> (ext % 32)) & 1; }
bool HasWebGLExtension(int ext) { return ext >= 0 && ext < kWebGLExtCount && (s_WebGLBits[ext / 32] >> (ext % 32)) & 1; }

std::string JoinExtensionNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
    {
        out += ' ';
        out += name;
    }
    return out;
}

bool ExtensionListHasName(std::string_view list, std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t pos = list.find(name); pos != std::string_view::npos; pos = list.find(name, pos + 1))
    {
        const std::size_t end = pos + name.size();
        const bool startsWord = pos == 0 || list[pos - 1] == ' ';
        if (startsWord && (end == list.size() || list[end] == ' '))
            return true;
    }
    return false;
}
