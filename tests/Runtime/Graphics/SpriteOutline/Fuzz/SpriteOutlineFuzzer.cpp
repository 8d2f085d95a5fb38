// Sprite pixels arrive in downloaded bundles: outline generation and
// triangulation must survive any alpha image and any parameters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/SpriteOutline/SpriteOutline.h"
#include "Runtime/Logging/LogAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    SetConsoleHook([](int, const char*, va_list) { return false; });
    const int width = 1 + data[0] % 48;
    const int height = 1 + data[1] % 48;
    const uint32_t tolerance = data[2];
    const bool holes = data[3] & 1;
    const uint32_t extrude = data[3] >> 4;
    float detail;
    switch (data[4] % 4)
    {
    case 0: detail = -1.0f; break;
    case 1: detail = 0.0f; break;
    case 2: detail = 1.0f; break;
    default: detail = data[5] / 255.0f; break;
    }
    const float offset = (data[6] % 8) * 0.5f;
    const bool snap = data[7] & 1;
    data += 8;
    size -= 8;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        rgba[i * 4 + 3] = size ? data[i % size] : 0;

    SpriteOutlineBuilder builder;
    builder.GenerateOutline(rgba.data(), width, height, tolerance, holes, extrude, detail, offset);
    for (size_t i = 0; i < builder.GetPathCount(); ++i)
        (void)builder.GetPath(i);
    Rectf bounds;
    builder.GetBounds(bounds);
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    if (builder.Triangulate(vertices, indices, snap))
        for (uint16_t index : indices)
            if (index >= vertices.size())
                __builtin_trap();
    return 0;
}
