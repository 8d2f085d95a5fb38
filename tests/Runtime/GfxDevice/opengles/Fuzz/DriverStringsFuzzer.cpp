// Driver strings are outside input: a version text, renderer and vendor
// names, an extension list. The version parse, the whole-name extension match,
// the registry and the capability derivation must take anything without
// crashing, and a name matched must really be in the list as a word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int level = 1 + data[0] % 13;
    const bool clamped = data[1] & 1;
    // Fields separated by newlines: version, renderer, vendor, probe name, extension list.
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line) && fields.size() < 5;)
        fields.push_back(line);
    fields.resize(5);

    int es = 0;
    std::string driver, device;
    ParseGLVersionString(fields[0], &es, &driver, &device);
    if (es < 0 || device.size() < fields[0].size())
        std::abort();

    const bool found = ExtensionListHasName(fields[4], fields[3]);
    if (found)
    {
        std::stringstream words(fields[4]);
        bool present = false;
        for (std::string w; words >> w;)
            present = present || w == fields[3];
        // A name with blanks can match across words; plain names must be words.
        if (!present && fields[3].find(' ') == std::string::npos && fields[4].find_first_of("\t\r\v\f") == std::string::npos)
            std::abort();
    }

    std::vector<std::string> extensions;
    std::stringstream words(fields[4]);
    for (std::string w; words >> w;)
        extensions.push_back(w);
    BuildExtensionRegistry(extensions);
    for (int e = 0; e < kGLExtCount; ++e)
        if (HasGLExtension(e))
        {
            bool listed = false;
            for (const std::string& w : extensions)
                listed = listed || w == GetGLExtensionName(e);
            if (!listed)
                std::abort();
        }

    GLDriverInfo info;
    info.version = fields[0];
    info.renderer = fields[1];
    info.vendor = fields[2];
    info.major = data[1] >> 4;
    info.minor = data[1] & 7;
    info.extensions = extensions;
    info.getInteger = [](uint32_t name) { return int(name % 97); };
    GLCapsSwitches sw;
    sw.forceClamped = clamped;
    GraphicsCapsGLES caps;
    GraphicsCaps engineCaps;
    const int effective = DeriveGraphicsCapsGLES(info, level, sw, caps, engineCaps);
    if (effective < 1 || effective > level)
        std::abort();
    return 0;
}
