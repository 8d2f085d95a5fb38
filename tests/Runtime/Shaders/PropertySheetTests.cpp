#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ShaderTestSupport.h"

namespace
{
int ID(const char* name)
{
    return FastPropertyName::FromName(name);
}

struct FakeTexture : ShaderTextureSource
{
    int32_t id = 7, dim = 2, w = 64, h = 32;
    bool renderTextureBusy = false;
    int32_t GetTextureID() const override { return id; }
    int32_t GetUnscaledTextureID() const override { return id + 100; }
    int32_t GetDimension() const override { return dim; }
    int32_t GetShaderTextureWord() const override { return 0x55; }
    int32_t GetWidth() const override { return w; }
    int32_t GetHeight() const override { return h; }
    int32_t GetDataWidth() const override { return w * 2; }
    int32_t GetDataHeight() const override { return h * 2; }
    bool MustNotBeSampled() const override { return renderTextureBusy; }
    void GetHDRDecodeFields(int32_t& mode, int32_t& colorSpace) const override { mode = 2, colorSpace = 1; }
};

void ExpectVector(const ShaderPropertySheet& sheet, const char* name, std::vector<float> expected)
{
    const int index = sheet.FindIndex(ID(name), kShaderPropVector);
    ASSERT_GE(index, 0) << name;
    const float* v = sheet.GetRawFloats(index);
    EXPECT_EQ(std::vector<float>(v, v + 4), expected) << name;
}
}  // namespace

TEST(ShaderPropertySheet, ColorSpaceConversionsKeepTheirEdgeValues)
{
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_EQ(GammaToLinearSpace(-0.5f), -0.5f / 12.92f);
    EXPECT_EQ(GammaToLinearSpace(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(0.003f), 0.003f * 12.92f);
    EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(0.5f)), 0.5f, 1e-5f);
}

TEST(ShaderPropertySheet, GammaPropertiesAreStoredLinearOnlyInLinearSpace)
{
    {
        ColorSpaceScope linear(1);
        ShaderPropertySheet sheet;
        sheet.SetFloat(ID("_Gloss"), 0.5f, ShaderPropertySheet::kFlagGamma);
        sheet.SetFloat(ID("_Gloss"), 0.5f, 0);  // the gamma bit stays
        const int f = sheet.FindIndex(ID("_Gloss"), kShaderPropFloat);
        EXPECT_FLOAT_EQ(*sheet.GetRawFloats(f), GammaToLinearSpace(0.5f));
        EXPECT_NEAR(sheet.GetFloat(f), 0.5f, 1e-5f);

        const float color[4] = {0.5f, 0.25f, 1.0f, 0.5f};
        const int v = sheet.SetVector(ID("_Color"), color, ShaderPropertySheet::kFlagGamma);
        const float* raw = sheet.GetRawFloats(v);
        EXPECT_FLOAT_EQ(raw[0], GammaToLinearSpace(0.5f));
        EXPECT_EQ(raw[2], 1.0f);
        EXPECT_EQ(raw[3], 0.5f);  // alpha is never converted
        float back[4];
        sheet.GetVector(v, back);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], color[i], 1e-5f);

        // Per-component: a new gamma colour starts from the converted start vector.
        const float start[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const int c = sheet.SetVectorComponent(ID("_Tint"), 1, start, ShaderPropertySheet::kFlagGamma, 0.25f);
        EXPECT_FLOAT_EQ(sheet.GetRawFloats(c)[0], GammaToLinearSpace(0.5f));
        EXPECT_FLOAT_EQ(sheet.GetRawFloats(c)[1], GammaToLinearSpace(0.25f));
        sheet.SetVectorComponent(ID("_Tint"), 3, start, 0, 0.75f);
        EXPECT_EQ(sheet.GetRawFloats(sheet.FindIndex(ID("_Tint"), kShaderPropVector))[3], 0.75f);
    }
    ColorSpaceScope gamma(0);
    ShaderPropertySheet sheet;
    sheet.SetFloat(ID("_Gloss"), 0.5f, ShaderPropertySheet::kFlagGamma);
    EXPECT_EQ(*sheet.GetRawFloats(0), 0.5f);
}

TEST(ShaderPropertySheet, KindsKeepTheirRangesAndValuesNeverMove)
{
    ShaderPropertySheet sheet;
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float v[4] = {1, 2, 3, 4};
    sheet.SetMatrix(ID("_M"), m);
    sheet.SetBuffer(ID("_Buf"), 99);
    sheet.SetVector(ID("_V"), v);
    sheet.SetFloat(ID("_F"), 3.0f);
    EXPECT_EQ(sheet.GetKindStart(kShaderPropFloat), 0);
    EXPECT_EQ(sheet.GetKindStart(kShaderPropVector), 1);
    EXPECT_EQ(sheet.GetKindStart(kShaderPropMatrix), 2);
    EXPECT_EQ(sheet.GetKindStart(kShaderPropTexture), 3);
    EXPECT_EQ(sheet.GetKindStart(kShaderPropBuffer), 3);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_M"), kShaderPropMatrix), 0);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_Buf"), kShaderPropBuffer), 64);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_V"), kShaderPropVector), 68);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_F"), kShaderPropFloat), 84);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_F"), kShaderPropVector), -1);
    EXPECT_EQ(sheet.GetMatrixArray(ID("_M")), std::vector<float>(m, m + 16));
    EXPECT_TRUE(sheet.GetMatrixArray(ID("_Nope")).empty());
    EXPECT_TRUE(sheet.HasProperty(ID("_Buf")));
    EXPECT_EQ(sheet.GetDescAt(0) >> 20, 1u);

    // Append-only adds a second entry of the same name.
    sheet.SetFloat(ID("_F"), 4.0f, ShaderPropertySheet::kFlagAppendOnly);
    EXPECT_EQ(sheet.GetKindEnd(kShaderPropFloat), 2);
}

TEST(ShaderPropertySheet, ArraysAreCappedWithBothWarnings)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    std::vector<float> data(2000 * 4, 1.0f);
    EXPECT_EQ(sheet.SetArrayProperty(ID("_Arr"), kShaderPropVector, data.data(), 0), -1);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);

    int index = sheet.SetArrayProperty(ID("_Arr"), kShaderPropVector, data.data(), 2000);
    EXPECT_EQ(ShaderPropertySheet::GetArraySize(sheet.GetDescAt(index)), 1023);
    EXPECT_EQ(log.CountContaining("Property (_Arr) exceeds maximum allowed array size (2000). Cap to (1023)."), 1u);
    sheet.SetArrayProperty(ID("_Arr"), kShaderPropVector, data.data(), 1500);
    EXPECT_EQ(log.CountContaining("exceeds maximum allowed array size (1500)"), 1u);
    EXPECT_EQ(log.CountContaining("exceeds previous array size"), 0u);

    const float four[4] = {1, 2, 3, 4};
    index = sheet.SetArrayProperty(ID("_Small"), kShaderPropFloat, four, 4);
    const float eight[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    sheet.SetArrayProperty(ID("_Small"), kShaderPropFloat, eight, 8);
    EXPECT_EQ(log.CountContaining("Property (_Small) exceeds previous array size (8 vs 4). Cap to previous size."), 1u);
    const float two[2] = {5, 6};
    sheet.SetArrayProperty(ID("_Small"), kShaderPropFloat, two, 2);
    index = sheet.FindIndex(ID("_Small"), kShaderPropFloat);
    EXPECT_EQ(std::vector<float>(sheet.GetRawFloats(index), sheet.GetRawFloats(index) + 4), (std::vector<float>{5, 6, 9, 9}));
    sheet.SetArrayProperty(ID("_Small"), kShaderPropFloat, nullptr, 4);
    EXPECT_EQ(std::vector<float>(sheet.GetRawFloats(index), sheet.GetRawFloats(index) + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST(ShaderPropertySheet, ValuesBeyondTheOffsetRangeAreRefused)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    std::vector<float> big(1023 * 16, 0.5f);
    int added = 0;
    // 16 matrix arrays of 1023 elements are just under 1 MiB.
    for (int i = 0; i < 16; ++i)
        added += sheet.SetArrayProperty(ID(("_Big" + std::to_string(i)).c_str()), kShaderPropMatrix, big.data(), 1023) >= 0;
    EXPECT_EQ(added, 16);
    // 1024 bytes are left: exactly one more 16-matrix array.
    EXPECT_GE(sheet.SetArrayProperty(ID("_Fill"), kShaderPropMatrix, big.data(), 16), 0);
    const float v[4] = {1, 2, 3, 4};
    EXPECT_EQ(sheet.SetVector(ID("_OneMore"), v), -1);
    EXPECT_EQ(sheet.SetArrayProperty(ID("_Big16"), kShaderPropMatrix, big.data(), 2), -1);
    EXPECT_EQ(log.CountContaining("does not fit into the property sheet"), 2u);
    EXPECT_FALSE(sheet.HasProperty(ID("_OneMore")));
    // The first value is untouched.
    EXPECT_EQ(sheet.GetRawFloats(sheet.FindIndex(ID("_Big0"), kShaderPropMatrix))[0], 0.5f);
    EXPECT_EQ(sheet.SetFloat(ID("_Tiny"), 2.0f), -1);
    EXPECT_EQ(sheet.GetValueBlockSize(), size_t(1) << 20);
}

TEST(ShaderPropertySheet, ConstantBufferNeedsDeviceSupportAndAlignment)
{
    struct Case
    {
        bool supported;
        int32_t alignment, offset;
        bool stored;
        const char* warning;
    } cases[] = {
        {false, 256, 0, false, "does not support constant buffers"},
        {true, 0, 0, true, nullptr},
        {true, 0, 256, false, "binding constant buffers with non-zero offset"},
        {true, 256, 256, true, nullptr},
        {true, 256, 100, false, "must be a multiple of SystemInfo.minConstantBufferOffsetAlignment"},
    };
    for (const Case& c : cases)
    {
        GetShaderConstantBufferCaps() = {c.supported, c.alignment};
        LogCapture log;
        ShaderPropertySheet sheet;
        const int index = sheet.SetConstantBuffer(ID("_CB"), 5, c.offset, 64);
        EXPECT_EQ(index >= 0, c.stored) << c.offset;
        EXPECT_EQ(sheet.GetPropertyCount(), c.stored ? 1 : 0);
        EXPECT_EQ(log.CountContaining(c.warning ? c.warning : "SetConstantBuffer"), c.warning ? 1u : 0u);
    }
    GetShaderConstantBufferCaps() = {};
}

TEST(ShaderPropertySheet, TexturesBringTheirCompanionVectors)
{
    ColorSpaceScope linear(1);
    ShaderPropertySheet sheet;
    FakeTexture tex;
    FastTexturePropertyName name("_MainTex");
    sheet.SetTexture(name, &tex);
    EXPECT_TRUE(sheet.HasProperty(ID("_MainTex_ST")));
    EXPECT_TRUE(sheet.HasProperty(ID("_MainTex_TexelSize")));
    EXPECT_TRUE(sheet.HasProperty(ID("_MainTex_HDR")));
    const int t = sheet.FindIndex(ID("_MainTex"), kShaderPropTexture);
    const ShaderTextureValue* value = sheet.GetTextureValue(t);
    EXPECT_EQ(value->texture.textureID, 7);
    EXPECT_EQ(value->texture.dimension, 2);
    EXPECT_EQ(value->texture.textureWord, 0x55);
    EXPECT_EQ(value->texture.defaultName, -1);
    ExpectVector(sheet, "_MainTex_ST", {1, 1, 0, 0});
    ExpectVector(sheet, "_MainTex_TexelSize", {1.0f / 64, 1.0f / 32, 64, 32});
    ExpectVector(sheet, "_MainTex_HDR", {34.493244f, 2.2f, 0, 1});
    EXPECT_TRUE(sheet.GetDescAt(sheet.FindIndex(ID("_MainTex_ST"), kShaderPropVector)) & ShaderPropertySheet::kDerivedBit);

    sheet.SetTextureUnscaled(name, &tex);
    EXPECT_EQ(sheet.GetTextureValue(t)->texture.textureID, 107);
    ExpectVector(sheet, "_MainTex_TexelSize", {1.0f / 64, 1.0f / 32, 128, 64});

    sheet.SetTexture(name, nullptr);
    EXPECT_EQ(sheet.GetTextureValue(t)->texture.textureID, 0);
    ExpectVector(sheet, "_MainTex_TexelSize", {1, 1, 1, 1});
    ExpectVector(sheet, "_MainTex_HDR", {1, 1, 0, 0});

    tex.renderTextureBusy = true;
    sheet.SetTexture(name, &tex);
    EXPECT_EQ(sheet.GetTextureValue(t)->texture.textureID, 0);

    // Snapping of the scale and offset.
    struct Snap
    {
        float scale[2], offset[2];
        std::vector<float> stored;
    } snaps[] = {
        {{1.0000005f, 1}, {0.5f, 0}, {1, 1, 0.5f, 0}},
        {{1.0000005f, 2}, {0, 0}, {1.0000005f, 2, 0, 0}},
        {{3, 4}, {0.0000004f, -0.0000002f}, {3, 4, 0, 0}},
    };
    for (const Snap& s : snaps)
    {
        sheet.SetTextureScaleOffset(name, s.scale, s.offset);
        ExpectVector(sheet, "_MainTex_ST", s.stored);
    }
    sheet.SetTextureScaleOffsetComponent(name, 2, 0.25f);
    ExpectVector(sheet, "_MainTex_ST", {3, 4, 0.25f, 0});
    // A texture set by id alone has no companions yet: the component starts from (1, 1, 0, 0).
    ShaderPropertySheet other;
    other.SetTextureWithID(ID("_Detail"), 3, 2, 0);
    EXPECT_FALSE(other.HasProperty(ID("_Detail_ST")));
    other.SetTextureScaleOffsetComponent(FastTexturePropertyName("_Detail"), 0, 2.0f);
    ExpectVector(other, "_Detail_ST", {2, 1, 0, 0});
}

TEST(ShaderPropertySheet, TextureDimensionMismatchIsReportedButStored)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    ShaderDefaultTexture def;
    def.declaredDimension = 2;
    def.defaultName = "white";
    FastTexturePropertyName name("_Cube");
    sheet.AddTextureProperty(name, &def);
    const int t = sheet.FindIndex(ID("_Cube"), kShaderPropTexture);
    EXPECT_EQ(sheet.GetTextureValue(t)->texture.defaultName, FastPropertyName::FromName("white"));
    sheet.SetTextureWithID(ID("_Cube"), 9, 4, 0);
    EXPECT_EQ(log.CountContaining("Error assigning CUBE texture to 2D texture property '_Cube': Dimensions must match"), 1u);
    EXPECT_EQ(sheet.GetTextureValue(t)->texture.textureID, 9);
    sheet.SetTextureWithID(ID("_Cube"), 0, 0, 0);  // clearing never logs
    sheet.SetTextureWithID(ID("_Any"), 4, 4, 0);    // declared 1 accepts all
    EXPECT_EQ(log.CountContaining("Dimensions must match"), 1u);
}

TEST(ShaderPropertySheet, HashesFollowLayoutAndValues)
{
    ShaderPropertySheet empty;
    EXPECT_EQ(empty.ComputeHash(), 0);
    const float v[4] = {1, 2, 3, 4};
    auto build = [&](bool swapped, float f) {
        ShaderPropertySheet* s = new ShaderPropertySheet();
        if (swapped)
            s->SetVector(ID("_B"), v), s->SetVector(ID("_A"), v);
        else
            s->SetVector(ID("_A"), v), s->SetVector(ID("_B"), v);
        s->SetFloat(ID("_F"), f);
        s->ComputeHash();
        return s;
    };
    ShaderPropertySheet *a = build(false, 1), *b = build(false, 1), *c = build(true, 1), *d = build(false, 2);
    EXPECT_EQ(a->GetHash(), b->GetHash());
    EXPECT_EQ(a->GetLayoutHash(), b->GetLayoutHash());
    EXPECT_NE(a->GetLayoutHash(), c->GetLayoutHash());
    EXPECT_EQ(a->GetLayoutHash(), d->GetLayoutHash());
    EXPECT_NE(a->GetHash(), d->GetHash());
    EXPECT_NE(a->GetHash(), 0);
    for (ShaderPropertySheet* s : {a, b, c, d})
        s->Release();
}

TEST(ShaderPropertySheet, LerpBlendsFloatsAndVectorsOfTheStartSheet)
{
    ShaderPropertySheet start, end, dest;
    start.SetFloat(ID("_F"), 2.0f);
    const float sv[4] = {0, 0, 0, 0}, ev[4] = {2, 4, 6, 8};
    start.SetVector(ID("_V"), sv);
    end.SetVector(ID("_V"), ev);
    end.SetFloat(ID("_OnlyEnd"), 5.0f);
    ShaderPropertySheet::Lerp(dest, start, end, 0.5f);
    EXPECT_EQ(*dest.GetRawFloats(dest.FindIndex(ID("_F"), kShaderPropFloat)), 1.0f);
    ExpectVector(dest, "_V", {1, 2, 3, 4});
    EXPECT_FALSE(dest.HasProperty(ID("_OnlyEnd")));
}

TEST(ShaderPropertySheet, FlattenedSheetsReadBackUnchanged)
{
    ShaderPropertySheet sheet;
    const float v[4] = {1, 2, 3, 4}, m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    sheet.SetFloat(ID("_F"), 0.25f);
    sheet.SetVector(ID("_V"), v);
    sheet.SetMatrix(ID("_M"), m);
    sheet.SetTextureWithSize(FastTexturePropertyName("_T"), 12, 8, 4, 0.125f, 0.25f);
    sheet.SetBuffer(ID("_B"), 77);
    sheet.ComputeHash();

    const size_t size = sheet.GetFlattenedSize();
    EXPECT_EQ(size, 36 + 8 * size_t(sheet.GetPropertyCount()) + sheet.GetValueBlockSize());
    std::vector<uint32_t> storage((size + 3) / 4);
    uint8_t* block = reinterpret_cast<uint8_t*>(storage.data());
    sheet.FlattenTo(block);

    {
        ShaderPropertySheet view;
        ASSERT_TRUE(view.ViewFlattened(block, size));
        EXPECT_EQ(view.GetPropertyCount(), sheet.GetPropertyCount());
        EXPECT_EQ(view.GetHash(), sheet.GetHash());
        EXPECT_EQ(view.GetLayoutHash(), sheet.GetLayoutHash());
        for (int kind = 0; kind < kShaderPropKindCount; ++kind)
            for (const char* n : {"_F", "_V", "_M", "_T", "_B", "_T_TexelSize"})
                EXPECT_EQ(view.FindPropertyIndex(ID(n), kind), sheet.FindPropertyIndex(ID(n), kind)) << n;
        ExpectVector(view, "_T_TexelSize", {0.125f, 0.25f, 8, 4});
        EXPECT_EQ(view.GetTextureValue(view.FindIndex(ID("_T"), kShaderPropTexture))->texture.textureID, 12);
        EXPECT_EQ(view.ComputeHash(), sheet.GetHash());
        // A view is read-only: adding is refused.
        EXPECT_EQ(view.SetFloat(ID("_New"), 1.0f), -1);
    }
    // The block outlives the view untouched.
    ShaderPropertySheet again;
    ASSERT_TRUE(again.ViewFlattened(block, size));

    // Malformed blocks are refused.
    ShaderPropertySheet bad;
    EXPECT_FALSE(bad.ViewFlattened(block, 20));
    std::vector<uint32_t> corrupt(storage);
    corrupt[6] = 100000;  // property count beyond the block
    EXPECT_FALSE(bad.ViewFlattened(reinterpret_cast<uint8_t*>(corrupt.data()), size));
    corrupt = storage;
    corrupt[7 + size_t(sheet.GetPropertyCount())] = 0x000FFFF0u | (1u << 20);  // first descriptor beyond
    EXPECT_FALSE(bad.ViewFlattened(reinterpret_cast<uint8_t*>(corrupt.data()), size));
    EXPECT_EQ(bad.GetPropertyCount(), 0);
}

TEST(ShaderPropertySheet, PendingPropertiesCommitIntoTheirKindRanges)
{
    ShaderPropertySheet sheet;
    const float v[4] = {1, 2, 3, 4};
    sheet.SetFloat(ID("_F0"), 1.0f);
    sheet.SetVector(ID("_V0"), v);
    sheet.SetBuffer(ID("_B0"), 3);
    const int mOffset = sheet.AddPendingProperty(ID("_PM"), kShaderPropMatrix, 1);
    const int fOffset = sheet.AddPendingProperty(ID("_PF"), kShaderPropFloat, 1);
    sheet.AddPendingProperty(ID("_PV"), kShaderPropVector, 1);
    EXPECT_EQ(sheet.FindPendingProperty(ID("_PF"), kShaderPropFloat), 1);
    EXPECT_EQ(sheet.FindPendingProperty(ID("_PF"), kShaderPropVector), -1);
    sheet.CommitPendingProperties();
    EXPECT_EQ(sheet.GetPendingCount(), 0u);
    EXPECT_EQ(sheet.GetPropertyCount(), 6);
    EXPECT_EQ(sheet.GetNameAt(0), ID("_F0"));
    EXPECT_EQ(sheet.GetNameAt(1), ID("_PF"));
    EXPECT_EQ(sheet.GetNameAt(2), ID("_V0"));
    EXPECT_EQ(sheet.GetNameAt(3), ID("_PV"));
    EXPECT_EQ(sheet.GetNameAt(4), ID("_PM"));
    EXPECT_EQ(sheet.GetNameAt(5), ID("_B0"));
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_PM"), kShaderPropMatrix), mOffset);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_PF"), kShaderPropFloat), fOffset);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_B0"), kShaderPropBuffer), 20);
}

TEST(ShaderPropertySheet, TextureRecordsCopyClearAndMove)
{
    ShaderPropertySheet source;
    FakeTexture tex;
    source.SetTexture(FastTexturePropertyName("_Tex"), &tex);
    const float scale[2] = {2, 2}, offset[2] = {0.5f, 0.5f};
    source.SetTextureScaleOffset(FastTexturePropertyName("_Tex"), scale, offset);

    ShaderPropertySheet dest;
    const float pre[4] = {9, 9, 9, 9};
    dest.SetVector(ID("_Other"), pre);
    dest.CopyTexturePropertyFrom(source, FastTexturePropertyName("_Tex"));
    const int t = dest.FindIndex(ID("_Tex"), kShaderPropTexture);
    EXPECT_EQ(dest.GetTextureValue(t)->texture.textureID, 7);
    ExpectVector(dest, "_Tex_ST", {2, 2, 0.5f, 0.5f});
    float st[4];
    dest.GetTextureScaleOffset(dest.GetTextureValue(t)->scaleOffsetIndex, st);
    EXPECT_EQ(std::vector<float>(st, st + 4), (std::vector<float>{2, 2, 0.5f, 0.5f}));
    dest.GetTextureScaleOffset(-1, st);
    EXPECT_EQ(std::vector<float>(st, st + 4), (std::vector<float>{1, 1, 0, 0}));

    dest.ClearTextureReferences(7);
    EXPECT_EQ(dest.GetTextureValue(t)->texture.textureID, 0);
    ExpectVector(dest, "_Tex_ST", {2, 2, 0.5f, 0.5f});

    TexturePropertyValues values;
    values.textureID = 44;
    values.dimension = 3;
    values.texelSize[0] = 0.5f;
    dest.SetTextureFromValues(FastTexturePropertyName("_Tex"), &values);
    EXPECT_EQ(dest.GetTextureValue(dest.FindIndex(ID("_Tex"), kShaderPropTexture))->texture.dimension, 3);
    ExpectVector(dest, "_Tex_TexelSize", {0.5f, 1, 1, 1});
    dest.SetTextureFromValues(FastTexturePropertyName("_Tex"), nullptr);
    EXPECT_EQ(dest.GetTextureValue(dest.FindIndex(ID("_Tex"), kShaderPropTexture))->texture.textureID, 0);

    // A whole record with companion indices that name no vector of the sheet.
    ShaderTextureValue record = {{5, 2, 1, 0, 0, -1}, 5000, -7, 99};
    dest.SetTextureRecord(ID("_Tex"), record);
    const float one[2] = {1, 1}, zero[2] = {0.25f, 0};
    dest.SetTextureScaleOffset(FastTexturePropertyName("_Tex"), one, zero);
    ExpectVector(dest, "_Tex_ST", {1, 1, 0.25f, 0});
    ShaderPropertySheet fromBad;
    fromBad.CopyTexturePropertyFrom(dest, FastTexturePropertyName("_Tex"));
    EXPECT_EQ(fromBad.GetTextureValue(fromBad.FindIndex(ID("_Tex"), kShaderPropTexture))->texture.textureID, 5);

    ShaderPropertySheet copy(dest);
    EXPECT_EQ(copy.GetPropertyCount(), dest.GetPropertyCount());
    copy.Clear(true);
    EXPECT_EQ(copy.GetPropertyCount(), 0);
    EXPECT_EQ(copy.ComputeHash(), 0);
}
