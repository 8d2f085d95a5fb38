#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

TEST(FastPropertyName, InternsNamesAndBuiltins)
{
    FastPropertyName a("_MainTex"), b("_MainTex"), c("_Color");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_STREQ(a.GetName(), "_MainTex");
    EXPECT_FALSE(a.IsBuiltin());

    FastPropertyName shc("quelt_SHC");
    EXPECT_TRUE(shc.IsBuiltin());
    EXPECT_EQ(shc.GetBuiltinIndex(), uint32_t(kShaderVecSHC));
    EXPECT_EQ(FastPropertyName("quelt_SHAr").GetBuiltinIndex() + 6, shc.GetBuiltinIndex());
    EXPECT_STREQ(shc.GetName(), "quelt_SHC");
    EXPECT_STREQ(FastPropertyName::GetName(123456), "<noninit>");
}

TEST(ShaderPropertySheet, SphericalHarmonicsConstants)
{
    float v[7][4];
    GetShaderSHConstantsFromSheet(nullptr, v);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(v[i][j], (i == 6 && j == 3) ? 1.0f : 0.0f);

    ShaderPropertySheet sheet;
    const float shbg[4] = {1, 2, 3, 4};
    const float other[4] = {9, 9, 9, 9};
    sheet.SetVector(FastPropertyName("_Tint"), other);
    sheet.SetVector(FastPropertyName("quelt_SHBg"), shbg);
    GetShaderSHConstantsFromSheet(&sheet, v);
    EXPECT_EQ(std::memcmp(v[4], shbg, 16), 0);
    EXPECT_EQ(v[0][0], 0.0f);
    EXPECT_EQ(v[6][3], 1.0f);
}

TEST(ComputeShader, ClearRuntimeData)
{
    ComputeShader shader;
    shader.ClearRuntimeData();  // nothing to free
    shader.ClearRuntimeData();
    EXPECT_EQ(shader.m_KernelRecords, nullptr);
    EXPECT_TRUE(shader.m_PropertyBindings.empty());

    static uint8_t external[4] = {7, 0, 0, 0};
    shader.m_KernelRecords = new ComputeShaderKernelRecord[2];
    shader.m_KernelRecords[0].bindings.assign_external(external, 4);  // borrowed: not freed
    shader.m_KernelRecords[1].bindings.resize_initialized(32, 1);
    shader.m_KernelCount = 2;
    shader.m_ConstantBufferStorage = new uint8_t[64];
    shader.m_ConstantBufferTotalSize = 64;
    shader.m_ConstantBufferMask = 3;
    for (int i = 0; i < 50; ++i)
        shader.m_PropertyBindings[i] = i % 2;
    shader.m_KernelBindings.resize(2);
    shader.m_KernelBindings[1][5] = 0;
    const size_t capacity = shader.m_KernelBindings.capacity();

    shader.ClearRuntimeData();
    EXPECT_EQ(shader.m_KernelRecords, nullptr);
    EXPECT_EQ(shader.m_KernelCount, 0);
    EXPECT_EQ(shader.m_ConstantBufferStorage, nullptr);
    EXPECT_EQ(shader.m_ConstantBufferTotalSize, 0);
    EXPECT_EQ(shader.m_ConstantBufferMask, 0);
    EXPECT_TRUE(shader.m_PropertyBindings.empty());
    EXPECT_TRUE(shader.m_KernelBindings.empty());
    EXPECT_EQ(shader.m_KernelBindings.capacity(), capacity);
    EXPECT_EQ(external[0], 7);  // the borrowed storage is intact (ASan would catch a free)
}

TEST(ComputeShader, DestroyVariants)
{
    dynamic_array<ComputeShaderVariant> variants;
    ComputeShader::DestroyVariants(variants);  // empty: unchanged
    variants.resize(2);
    variants[0].kernels.resize(3);
    variants[1].constantBuffers.resize(1);
    variants[1].constantBuffers[0].params.resize_initialized(16, 0);
    ComputeShader::DestroyVariants(variants);
    EXPECT_EQ(variants.size(), 0u);
    EXPECT_EQ(variants.data(), nullptr);

    static ComputeShaderVariant borrowedStorage[1];
    dynamic_array<ComputeShaderVariant> borrowed;
    borrowed.assign_external(borrowedStorage, 1);
    ComputeShader::DestroyVariants(borrowed);
    EXPECT_EQ(borrowed.data(), borrowedStorage);
    EXPECT_EQ(borrowed.size(), 1u);
}
