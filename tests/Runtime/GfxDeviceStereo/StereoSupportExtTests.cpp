#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceStereo/StereoSupportExt.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Records what the extension asks of the backend.
class RecordingImpl : public stereo::ISinglePassStereoImpl
{
public:
    struct Upload
    {
        int32_t block;
        size_t offset;
        std::vector<float> data;
    };
    void SetViewport(const RectInt& r) override { viewports.push_back(r); }
    void PrepareScissor() override { ++prepares; }
    void SetScissor(const RectInt& r) override { scissors.push_back(r); }
    void BindEyeConstantBuffer(int32_t block, int32_t flag) override { binds.push_back({block, flag}); }
    void CreateConstantBuffer(int32_t index, int32_t nameId, size_t size, const void*) override { created.push_back({index, nameId, (int32_t)size}); }
    void UpdateConstantBuffer(int32_t index, const void*) override { wholeUploads.push_back(index); }
    void UpdateConstantBufferMatrix(int32_t index, size_t offset, const float* m) override { uploads.push_back({index, offset, std::vector<float>(m, m + 16)}); }
    void UpdateConstantBufferVector(int32_t index, size_t offset, const float* v) override { uploads.push_back({index, offset, std::vector<float>(v, v + 4)}); }
    void DrawBuffers(const void*, bool doubleInstances) override { draws.push_back(doubleInstances); }

    std::vector<RectInt> viewports, scissors;
    std::vector<std::pair<int32_t, int32_t>> binds;
    std::vector<std::vector<int32_t>> created;
    std::vector<int32_t> wholeUploads;
    std::vector<Upload> uploads;
    std::vector<bool> draws;
    int prepares = 0;
};

class FakeDevice : public stereo::IStereoDevice
{
public:
    int32_t GetSinglePassStereo() const override { return mode; }
    void SetSinglePassStereo(int32_t m) override { mode = m, dirty = true; }
    int32_t GetStereoActiveEye() const override { return activeEye; }
    void SetStereoActiveEye(int32_t e) override { activeEye = e; }
    int32_t GetRenderer() const override { return renderer; }
    RectInt GetViewport() const override { return viewport; }
    void SetViewport(const RectInt& r) override { viewport = r; }
    bool IsScissorEnabled() const override { return scissor; }
    void AdjustProjectionMatrix(Matrix4x4f& m) const override { m.Get(2, 2) *= 2.0f; } // visible adjustment
    const Matrix4x4f& GetProjectionMatrix() const override { return proj; }
    const Matrix4x4f& GetViewMatrix() const override { return view; }
    const Matrix4x4f& GetInverseViewMatrix() const override { return view; }
    const Matrix4x4f& GetViewProjectionMatrix() const override { return proj; }
    int32_t GetPropertyNameId(const char* name) override
    {
        auto it = ids.find(name);
        if (it != ids.end())
            return it->second;
        int32_t id = static_cast<int32_t>(ids.size()) + 100;
        ids[name] = id;
        return id;
    }
    void SetGlobalBuffer(int32_t nameId, const void* data, size_t size) override
    {
        globals[nameId] = std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + size);
    }
    void SetStereoConstantBuffers(int32_t l, int32_t r, int32_t m, size_t size) override { registered.push_back({l, r, m, (int32_t)size}); }
    bool PluginHandlesStereoMode(int32_t) override { return plugin; }

    int32_t mode = 7, activeEye = 0, renderer = kGfxRendererOpenGLES3x;
    bool dirty = false, scissor = false, plugin = false;
    RectInt viewport;
    Matrix4x4f proj, view;
    std::map<std::string, int32_t> ids;
    std::map<int32_t, std::vector<uint8_t>> globals;
    std::vector<std::vector<int32_t>> registered;
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

std::vector<std::string>& Log()
{
    static std::vector<std::string> s;
    return s;
}
void Capture(const LogEntry& e, LogType, bool) { Log().push_back(e.message); }

struct StereoFixture : ::testing::Test
{
    void SetUp() override
    {
        Log().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
        ext.Init(&impl, &device);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }
    RecordingImpl impl;
    FakeDevice device;
    StereoSupportExt ext;
};
} // namespace

TEST_F(StereoFixture, InitCreatesBlocksAndEyeIndexBuffers)
{
    float v[4];
    ext.GetBlockVector(1, StereoSupportExt::kOffsetScaleOffset, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0.5f, 1, 0, 0}));
    ext.GetBlockVector(1, StereoSupportExt::kOffsetScaleOffset + 16, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0.5f, 1, 0.5f, 0}));
    ext.GetBlockVector(0, StereoSupportExt::kOffsetScaleOffset + 16, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 1, 0, 0}));

    ASSERT_EQ(impl.created.size(), 2u);
    EXPECT_EQ(impl.created[0], (std::vector<int32_t>{0, device.ids["QueltStereoGlobals"], 1088}));
    EXPECT_EQ(impl.created[1], (std::vector<int32_t>{1, device.ids["QueltStereoGlobals_LeftRight"], 1088}));
    ASSERT_EQ(device.registered.size(), 2u);
    EXPECT_EQ(device.registered[1], (std::vector<int32_t>{device.ids["QueltEyeIndex_Left"], device.ids["QueltEyeIndex_Right"], device.ids["QueltStereoEyeIndex"], 16}));
    EXPECT_EQ(device.globals[device.ids["QueltEyeIndex_Right"]][0], 1);
    EXPECT_EQ(device.mode, 0);
    EXPECT_EQ(device.activeEye, 3);
    EXPECT_EQ(ext.GetBoundEye(), 2);

    // Instanced stereo registers the index pairs instead.
    RecordingImpl instanced;
    instanced.instancedStereo = true;
    FakeDevice d2;
    StereoSupportExt e2;
    e2.Init(&instanced, &d2);
    EXPECT_EQ(d2.registered[1][3], 32);
    const std::vector<uint8_t>& lr = d2.globals[d2.ids["QueltStereoEyeIndices_LeftRight"]];
    ASSERT_EQ(lr.size(), 32u);
    float last;
    std::memcpy(&last, lr.data() + 28, 4);
    EXPECT_EQ(last, 1.0f);
}

TEST_F(StereoFixture, MatricesFillBlocksAtTheirOffsets)
{
    // Projection: adjusted copy in block 1 slot 1, unadjusted kept per eye.
    Matrix4x4f proj;
    proj.SetPerspective(60, 1, 0.1f, 100);
    ext.SetStereoMatrix(1, kStereoMatrixProjection, proj);
    Matrix4x4f got;
    ext.GetStereoMatrix(1, kStereoMatrixProjection, got);
    EXPECT_TRUE(CompareApproximately(got, proj));
    EXPECT_FLOAT_EQ(ext.GetBlockMatrix(1, 64).Get(2, 2), proj.Get(2, 2) * 2.0f);
    EXPECT_EQ(impl.uploads.back().offset, 64u);

    // View: view, inverse view and view-projection entries.
    Matrix4x4f view = Translation(1, 2, 3);
    ext.SetStereoMatrix(0, kStereoMatrixView, view);
    EXPECT_TRUE(CompareApproximately(ext.GetBlockMatrix(1, 128), view));
    EXPECT_TRUE(CompareApproximately(ext.GetBlockMatrix(1, 256), Translation(-1, -2, -3)));
    ext.GetStereoMatrix(0, kStereoMatrixViewProjection, got);
    Matrix4x4f expectedVP;
    Matrix4x4f leftProj; // eye 0's adjusted projection is still the identity
    MultiplyMatrices4x4(leftProj, view, expectedVP);
    EXPECT_TRUE(CompareApproximately(got, expectedVP));

    // Type 5 sets the eye position from the translation.
    ext.SetStereoMatrix(1, kStereoMatrix5, Translation(3, 4, 5));
    float pos[4];
    ext.GetBlockVector(1, StereoSupportExt::kOffsetEyePosition + 16, pos);
    EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{3, 4, 5, 1}));
    EXPECT_EQ(impl.uploads.back().offset, 1040u);

    // Types 4, 16, 17 at 768, 512, 640 (+64 per slot).
    const std::pair<int, size_t> typed[] = {{kStereoMatrix4, 768}, {kStereoMatrix16, 512}, {kStereoMatrix17, 640}};
    for (auto [type, offset] : typed)
    {
        ext.SetStereoMatrix(1, type, Translation(9, 9, static_cast<float>(type)));
        EXPECT_EQ(impl.uploads.back().offset, offset + 64);
        ext.GetStereoMatrix(1, type, got);
        EXPECT_EQ(got.GetPosition().z, static_cast<float>(type));
    }
    EXPECT_TRUE(Log().empty());

    // Unsupported types log and change nothing.
    ext.SetStereoMatrix(0, 2, view);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "Trying to set an unsupported stereo matrix.");
    EXPECT_EQ(Log()[1], "Invalid param to SetStereoMatrix()");
    Matrix4x4f untouched = Translation(7, 7, 7);
    ext.GetStereoMatrix(0, 2, untouched);
    EXPECT_EQ(Log().back(), "Trying to get an unsupported stereo matrix.");
    EXPECT_EQ(untouched.GetPosition().x, 7.0f);
}

TEST_F(StereoFixture, MirroredMonoViewReachesBothEyesButOnlyBlockZero)
{
    ext.SetMirrorMonoToEyes(true);
    Matrix4x4f view = Translation(4, 0, 0);
    ext.SetStereoMatrix(2, kStereoMatrixView, view);
    Matrix4x4f got;
    ext.GetStereoMatrix(0, kStereoMatrixView, got);
    EXPECT_TRUE(CompareApproximately(got, view));
    ext.GetStereoMatrix(1, kStereoMatrixView, got);
    EXPECT_TRUE(CompareApproximately(got, view));
    EXPECT_TRUE(CompareApproximately(ext.GetBlockMatrix(0, 128), view));
    EXPECT_TRUE(CompareApproximately(ext.GetBlockMatrix(1, 128), Matrix4x4f().SetZero()));
}

TEST_F(StereoFixture, StackRestoresBlockOneAndSurvivesUnpairedPops)
{
    ext.PopStereoMatrices(); // nothing saved: no change, no upload
    EXPECT_TRUE(impl.wholeUploads.empty());
    ext.SetStereoMatrix(0, kStereoMatrix4, Translation(1, 0, 0));
    ext.PushStereoMatrices();
    ext.SetStereoMatrix(0, kStereoMatrix4, Translation(2, 0, 0));
    ext.PopStereoMatrices();
    EXPECT_EQ(ext.GetBlockMatrix(1, 768).GetPosition().x, 1.0f);
    EXPECT_EQ(impl.wholeUploads, (std::vector<int32_t>{1}));
    EXPECT_EQ(ext.GetStackDepth(), 0u);
}

TEST_F(StereoFixture, ViewportsAndScissorsFollowTheBoundEye)
{
    const RectInt left{0, 0, 50, 100}, right{50, 0, 50, 100};
    ext.SetStereoViewport(0, left);
    ext.SetStereoViewport(1, right);
    EXPECT_TRUE(impl.viewports.empty()); // mode 0: stored only
    ext.SetSinglePassStereo(1);
    EXPECT_EQ(device.viewport, left);
    EXPECT_EQ(ext.GetBoundEye(), 0);
    EXPECT_TRUE(device.dirty);
    ext.SetStereoViewport(0, left);
    ASSERT_EQ(impl.viewports.size(), 1u);
    ext.SetStereoViewport(1, right, true); // skipApply; eye 1 not bound anyway
    EXPECT_EQ(impl.viewports.size(), 1u);

    const RectInt scissors[2] = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    ext.SetStereoScissor(scissors);
    EXPECT_EQ(impl.scissors.back(), scissors[0]);
    ext.SetSinglePassStereo(0);
    EXPECT_EQ(ext.GetBoundEye(), 2);
    ext.SetStereoScissor(scissors); // no eye bound: stays within the two entries
    EXPECT_EQ(impl.scissors.back(), scissors[0]);
    EXPECT_EQ(impl.prepares, 2);
}

TEST_F(StereoFixture, DrawOnceTwiceOrInstancedByMode)
{
    struct Case
    {
        int32_t mode, mask, bound;
        bool plugin;
        size_t draws;
    };
    const Case cases[] = {
        {0, 3, 0, false, 1}, {3, 3, 0, false, 1}, {2, 3, 0, false, 1}, {4, 3, 0, false, 0},
        {1, 3, 0, false, 2}, {1, 1, 0, false, 1}, {1, 2, 0, false, 1}, {1, 3, 0, true, 1},
    };
    for (const Case& c : cases)
    {
        RecordingImpl r;
        FakeDevice d;
        StereoSupportExt e;
        e.Init(&r, &d);
        e.SetSinglePassStereo(c.mode);
        d.activeEye = c.mask;
        d.plugin = c.plugin;
        const int32_t before = e.GetBoundEye();
        e.DrawStereo(nullptr);
        EXPECT_EQ(r.draws.size(), c.draws) << "mode " << c.mode << " mask " << c.mask;
        if (c.mode == 1 && c.mask == 3 && !c.plugin)
        {
            EXPECT_NE(e.GetBoundEye(), before); // switched eyes between the draws
            EXPECT_EQ(r.binds.back(), (std::pair<int32_t, int32_t>{1, 1}));
        }
        if (c.mode == 2)
            EXPECT_TRUE(r.draws[0]); // doubled instances
    }
}

TEST_F(StereoFixture, EyeRestrictedDrawsZeroTheOtherEye)
{
    ext.SetStereoViewport(0, RectInt{0, 0, 10, 10});
    ext.SetStereoViewport(1, RectInt{10, 0, 10, 10});
    ext.SetSinglePassStereo(2);
    device.activeEye = 2;
    device.scissor = true;
    impl.uploads.clear();
    ext.BeginEyeRestrictedDraw();
    EXPECT_TRUE(ext.GetDoubleInstances());
    ASSERT_EQ(impl.uploads.size(), 2u);
    EXPECT_EQ(impl.uploads[0].offset, 0u);
    EXPECT_EQ(impl.uploads[1].offset, 384u);
    EXPECT_EQ(impl.uploads[0].data, std::vector<float>(16, 0.0f));
    EXPECT_EQ(impl.viewports.back(), (RectInt{10, 0, 10, 10}));
    ext.EndEyeRestrictedDraw();
    EXPECT_EQ(impl.viewports.back(), (RectInt{0, 0, 10, 10}));
    EXPECT_EQ(impl.uploads.back().offset, 384u);

    device.activeEye = 1;
    ext.BeginEyeRestrictedDraw();
    EXPECT_FALSE(ext.GetDoubleInstances());
    ext.EndEyeRestrictedDraw();
    EXPECT_TRUE(ext.GetDoubleInstances());
}

TEST_F(StereoFixture, FlipNegatesTheSecondRowTwiceBack)
{
    Matrix4x4f proj;
    proj.SetPerspective(60, 1, 0.1f, 100);
    ext.SetStereoMatrix(0, kStereoMatrixProjection, proj);
    const Matrix4x4f before = ext.GetBlockMatrix(1, 0);
    device.mode = 1;
    ext.FlipStereoProjections();
    const Matrix4x4f flipped = ext.GetBlockMatrix(1, 0);
    EXPECT_EQ(flipped.Get(1, 1), -before.Get(1, 1));
    EXPECT_EQ(flipped.Get(1, 0), before.Get(1, 0));
    ext.FlipStereoProjections();
    EXPECT_TRUE(CompareApproximately(ext.GetBlockMatrix(1, 0), before));
}
