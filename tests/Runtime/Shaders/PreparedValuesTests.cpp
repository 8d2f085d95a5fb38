#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The device's prepared values read every kind the sheets hold: scalars,
// matrices, textures and buffers, from the material sheet first.
TEST(PreparedValues, SheetsSupplyScalarsMatricesTexturesAndBuffers)
{
    GpuProgramParameters p;
    AddValueParameter(p, "_Gloss", 0, 0, 0, 1, 1, -1, -1, nullptr);
    AddMatrixParameter(p, "_Mat", 1, 0, 0, 4, 4, -1, -1, nullptr);
    AddTextureParameter(p, "_MainTex", 3, 1, false, 2, nullptr);
    AddTextureParameter(p, "_Unset", 4, 2, false, 2, nullptr);
    AddBufferParameter(p, "_Missing", 0, nullptr, 0, 0);
    AddBufferParameter(p, "_Data", 1, nullptr, 0, 0);
    FinishParameters(p);

    ShaderPropertySheet material, global;
    material.SetFloat(FastPropertyName::FromName("_Gloss"), 0.5f);
    global.SetFloat(FastPropertyName::FromName("_Gloss"), 9.0f);  // shadowed
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    global.SetMatrix(FastPropertyName::FromName("_Mat"), m);
    material.SetTextureWithID(FastPropertyName::FromName("_MainTex"), 77, 2, 0);
    global.SetBuffer(FastPropertyName::FromName("_Data"), 55);

    std::vector<uint8_t> out;
    char usesFlag = 0;
    GfxDeviceNull device;
    PrepareValues(p, &device, &material, &global, out, 0, nullptr, &usesFlag);

    auto f = [](float v) { uint32_t w; std::memcpy(&w, &v, 4); return w; };
    std::vector<uint32_t> golden = {0x00010000, f(0.5f), 0x00010001};
    for (int i = 0; i < 16; ++i)
        golden.push_back(f(float(i)));
    const std::vector<uint32_t> rest = {0xFFFF, 1, 77, 3, 1, 0, 1, 55, 0xFFFFFFFFu, 0, 0};
    golden.insert(golden.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), golden.size() * 4);
    std::vector<uint32_t> words(golden.size());
    std::memcpy(words.data(), out.data(), out.size());
    EXPECT_EQ(words, golden);
    EXPECT_EQ(usesFlag, 1);  // "_Unset" found no texture

    // From one sheet a texture counts only with a matching dimension.
    ShaderPropertySheet cube;
    cube.SetTextureWithID(FastPropertyName::FromName("_MainTex"), 78, 4, 0);
    std::vector<uint8_t> single;
    PrepareValuesFromSheet(p, &device, cube, single);
    uint32_t textureCount;
    std::memcpy(&textureCount, single.data() + 4 * (2 + 1 + 16 + 1), 4);
    EXPECT_EQ(textureCount, 0u);
}
