// Shader text comes from assets: the stage split and the device patches must
// take any text without crashing, keep the instancing positions inside their
// stage, and keep the length of a stage when the array size is patched in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    GlslPatchOptions o;
    o.uniformBuffers = data[0] & 1;
    o.explicitUniformLocations = data[0] & 2;
    o.clipDistances = data[0] & 4;
    o.precisionPatch = data[0] & 8;
    o.dynamicIndexES2 = data[0] & 16;
    o.stripExternalImageExtension = data[0] & 32;
    o.instancingArraySize = (data[0] & 64) ? 128 : 2;
    o.majorVersion = 3;
    o.minorVersion = data[0] >> 7;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    GlslStages st = SplitGlslStages(text, o);
    for (int s = 0; s < kGlslStageCount; ++s)
    {
        for (uint64_t p : st.instancingPositions[s])
            if (p + 35 > st.source[s].size())
                std::abort();
        if (st.hasInstancingToken && st.kept[s].size() != st.source[s].size())
            std::abort();
        PatchGlslStage(st.source[s], GlslStage(s), o);
    }
    return 0;
}
