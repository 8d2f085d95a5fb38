#include "Runtime/Utilities/GUID.h"

#include <cstdio>
#include <uuid/uuid.h>

void GUIDToString(const GUID& guid, char out[32])
{
    static const char kHex[] = "0123456789abcdef";
    for (int w = 0; w < 4; ++w)
    {
        uint32_t v = guid.data[w];
        for (int n = 0; n < 8; ++n)
        {
            out[w * 8 + n] = kHex[v & 15];
            v >>= 4;
        }
    }
}

core::string GUIDToString(const GUID& guid)
{
    char text[32];
    GUIDToString(guid, text);
    return core::string(text, 32, kMemString);
}

GUID NewGUID()
{
    uuid_t bytes;
    uuid_generate(bytes);
    GUID guid;
    std::memcpy(guid.data, bytes, 16);
    return guid;
}

core::string HashToHexString(const void* bytes16)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes16);
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02hhx", b[i]);
    return core::string(text, 32, kMemString);
}
