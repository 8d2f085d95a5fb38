// The shared base state of every device: matrices and the projection's Y flip
// and depth-range conversion, winding, snapshots, statistics, ids and the
// base-class answers of the interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include "Runtime/GfxDevice/AsyncReadback.h"
#include "Runtime/GfxDevice/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

using gfxtest::DeviceTest;

namespace
{
Matrix4x4f Perspective()
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    return m;
}

void ExpectRow(const Matrix4x4f& m, int row, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(m.Get(row, 0), a);
    EXPECT_FLOAT_EQ(m.Get(row, 1), b);
    EXPECT_FLOAT_EQ(m.Get(row, 2), c);
    EXPECT_FLOAT_EQ(m.Get(row, 3), d);
}
} // namespace

TEST_F(DeviceTest, DeviceProjectionConvertsDepthRangeAndYPerCapabilities)
{
    GfxDeviceNull device;
    struct Case
    {
        bool openGLRange, reversedZ, invertY;
        float row1Sign;
        float row2[4]; // of the identity
    } cases[] = {
        {false, false, false, 1.0f, {0, 0, 0.5f, 0.5f}},
        {false, true, false, 1.0f, {0, 0, -0.5f, 0.5f}}, // reversed Z, Metal style
        {false, false, true, -1.0f, {0, 0, 0.5f, 0.5f}},
        {true, false, true, 1.0f, {0, 0, 1, 0}},        // OpenGL range: Y untouched
        {true, true, false, 1.0f, {0, 0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gl=" << c.openGLRange << " revZ=" << c.reversedZ << " invY=" << c.invertY);
        GetGraphicsCaps().usesReverseZ = c.reversedZ;
        Matrix4x4f m;
        device.CalculateDeviceProjectionMatrix(m, c.openGLRange, c.invertY);
        ExpectRow(m, 1, 0, c.row1Sign, 0, 0);
        ExpectRow(m, 2, c.row2[0], c.row2[1], c.row2[2], c.row2[3]);
    }
}

TEST_F(DeviceTest, InvertProjectionFlipsOnceAndRestores)
{
    GetGraphicsCaps().usesOpenGLDepthRange = true;
    GfxDeviceNull device;
    device.SetProjectionMatrix(Perspective());
    const Matrix4x4f original = device.GetDeviceProjectionMatrix();
    EXPECT_FLOAT_EQ(device.GetBuiltinParams().projectionParam, 1.0f);

    device.ClearStateChanged();
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.IsStateChanged());
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix().Get(1, 1), -original.Get(1, 1));
    EXPECT_FLOAT_EQ(device.GetBuiltinParams().projectionParam, -1.0f);
    EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), Perspective())) << "the given projection is kept as given";

    device.SetInvertProjectionMatrix(false);
    EXPECT_TRUE(CompareApproximately(device.GetDeviceProjectionMatrix(), original));
    EXPECT_FLOAT_EQ(device.GetBuiltinParams().projectionParam, 1.0f);
}

TEST_F(DeviceTest, ViewMatrixResetsWorldAndSingularViewHasZeroInverse)
{
    GfxDeviceNull device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world);

    Matrix4x4f singular;
    singular.SetScale(Vector3f(0, 1, 1));
    device.SetViewMatrix(singular);
    EXPECT_TRUE(CompareApproximately(device.GetWorldMatrix(), Matrix4x4f::identity));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.GetInverseViewMatrix()[i], 0.0f);

    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view);
    Matrix4x4f expectedInverse;
    expectedInverse.SetTranslate(Vector3f(0, 0, 5));
    EXPECT_TRUE(CompareApproximately(device.GetInverseViewMatrix(), expectedInverse));
}

TEST_F(DeviceTest, WorldViewIsRecomputedOnlyWhenStale)
{
    GfxDeviceNull device;
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetTranslate(Vector3f(1, 0, 0));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    Matrix4x4f expected;
    expected.SetTranslate(Vector3f(1, 0, -5));
    EXPECT_TRUE(CompareApproximately(device.GetWorldViewMatrix(), expected));

    world.SetTranslate(Vector3f(2, 0, 0));
    device.SetWorldMatrixAndType(world, 0);
    expected.SetTranslate(Vector3f(2, 0, -5));
    EXPECT_TRUE(CompareApproximately(device.GetWorldViewMatrix(), expected));
}

TEST_F(DeviceTest, WindingFollowsBothInversionFlags)
{
    GfxDeviceNull device;
    EXPECT_TRUE(device.IsFrontFaceClockwise());
    device.SetInvertCulling(true);
    EXPECT_FALSE(device.IsFrontFaceClockwise());
    device.SetBackfaceInvertFromTransform(true);
    EXPECT_TRUE(device.IsFrontFaceClockwise()) << "two inversions cancel";
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0); // bit 2 clear: no odd negative scale
    EXPECT_FALSE(device.IsFrontFaceClockwise());
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 4);
    EXPECT_TRUE(device.GetBackfaceInvert());

    device.SetForceCullMode(0);
    device.InvalidateState();
    EXPECT_FALSE(device.GetInvertCulling());
    EXPECT_EQ(device.GetForceCullMode(), -1);
}

TEST_F(DeviceTest, StateSnapshotsRoundTripAndCopyBetweenDevices)
{
    GfxDeviceNull a, b;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(3, 0, 0));
    a.SetViewMatrix(view);
    a.SetProjectionMatrix(Perspective());
    a.SetGlobalDepthBias(1.5f, 2.5f);
    a.SetInvertProjectionMatrix(true);

    GfxDeviceState saved;
    a.SaveState(&saved);
    a.SetViewMatrix(Matrix4x4f::identity);
    a.SetInvertProjectionMatrix(false);
    a.RestoreState(&saved);
    EXPECT_TRUE(CompareApproximately(a.GetViewMatrix(), view));
    EXPECT_TRUE(a.GetInvertProjectionMatrix());

    b.CopyStateFrom(a);
    float bias = 0, slope = 0;
    b.GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, 2.5f);
    EXPECT_TRUE(CompareApproximately(b.GetDeviceProjectionMatrix(), a.GetDeviceProjectionMatrix()));
}

TEST_F(DeviceTest, StatisticsSaveRestoreAndEndOfFrameCallbacksInOrder)
{
    GfxDeviceNull device;
    device.AddSetPassCall();
    device.SaveDrawStats();
    device.AddSetPassCall();
    device.AddSetPassCall();
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 3u);
    device.RestoreDrawStats();
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 1u);
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().timing);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().timing);
    EXPECT_GE(device.GetFrameStats().renderTime, 0.0f);

    static std::vector<std::string> calls;
    calls.clear();
    device.RegisterEndOfFrameCallback([](GfxDevice*, int32_t phase) { calls.push_back("a" + std::to_string(phase)); });
    device.RegisterEndOfFrameCallback([](GfxDevice*, int32_t phase) { calls.push_back("b" + std::to_string(phase)); });
    device.RunEndOfFrameCallbacks();
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b0", "b1"}));
}

TEST_F(DeviceTest, BaseAnswersAndUnsupportedOperationsReportTheirErrors)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetRenderJobCount(100000), 1);
    EXPECT_EQ(device.GetMinItemsPerRenderJob(), 128);
    EXPECT_EQ(device.GetDefaultGraphicsJobsSyncPoint(), 1);
    EXPECT_EQ(device.ReservedOperationC(), 0);
    int32_t w = 0, h = 0;
    device.GetSparseTextureTileSize(1, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);

    device.IssuePluginCustomTextureUpdate(nullptr, 0, nullptr);
    device.CopyBuffer(nullptr, nullptr);
    EXPECT_EQ(device.GetPreparedThreadedDeviceClient(), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{"IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
                                                  "CopyBuffer is not supported by this GfxDevice",
                                                  "GetPreparedThreadedDeviceClient is not supported by this GfxDevice"}));
}

TEST_F(DeviceTest, ThreadableShaderPathRefusesMainThreadBinding)
{
    struct ThreadableDevice : GfxDeviceNull
    {
        ThreadableDevice() { m_ThreadableShaderPath = true; }
    } threadable;
    GpuProgram program;
    GpuProgram* programs[6] = {&program};
    threadable.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_FALSE(threadable.IsShaderActive(0)) << "nothing bound";
    EXPECT_EQ(errors(), std::vector<std::string>{"Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"});

    GfxDeviceNull plain;
    plain.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_TRUE(plain.IsShaderActive(0));
}

TEST_F(DeviceTest, PluginEventsAreBracketedByInvalidation)
{
    GfxDeviceRecording device;
    static int32_t seen = -1;
    device.IssuePluginEvent([](int32_t id) { seen = id; }, 7);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(device.log, (std::vector<std::string>{"BeginPluginEvent()", "InvalidateState()", "EndPluginEvent()", "InvalidateState()"}));
}

TEST_F(DeviceTest, StateObjectsAreInternedByDescriptor)
{
    GfxDeviceNull device;
    GfxRasterState a, b;
    b.cullMode = 0;
    EXPECT_EQ(device.CreateRasterState(a), device.CreateRasterState(GfxRasterState()));
    EXPECT_NE(device.CreateRasterState(a), device.CreateRasterState(b));
    GfxBlendState blend;
    EXPECT_EQ(device.CreateBlendState(blend), device.CreateBlendState(blend));
}

TEST_F(DeviceTest, UpdateBufferRangesCopiesRelativeToBeginAndRefusesOutsideRanges)
{
    GfxDeviceRecording device;
    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    const uint8_t four[4] = {1, 2, 3, 4};
    const uint8_t two[2] = {9, 9};
    const GfxBufferRange ranges[] = {{4, 4, four}, {10, 2, two}};
    device.ClearLog();
    EXPECT_TRUE(device.UpdateBufferRanges(buffer, ranges, 2, 4, 12));
    EXPECT_EQ(device.log, (std::vector<std::string>{"BeginBufferWrite(offset=4 size=8)", "EndBufferWrite(8)"}));
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 9, 9, 0, 0, 0, 0};
    EXPECT_EQ(device.GetBufferData(buffer), expected);

    // Ranges outside [begin, end) would write before the mapped block or past it.
    const GfxBufferRange before[] = {{2, 2, two}};
    const GfxBufferRange past[] = {{10, 4, four}};
    device.ClearLog();
    EXPECT_FALSE(device.UpdateBufferRanges(buffer, before, 1, 4, 12));
    EXPECT_FALSE(device.UpdateBufferRanges(buffer, past, 1, 4, 12));
    EXPECT_FALSE(device.UpdateBufferRanges(buffer, ranges, 2, 4, 20)) << "end beyond the buffer";
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(device.GetBufferData(buffer), expected);
    EXPECT_EQ(errors().size(), 3u);
    device.DeleteBuffer(buffer);
    EXPECT_EQ(device.GetLiveBufferCount(), 0u);
}

TEST_F(DeviceTest, ChannelScratchBuffersGrowToPowersOfTwo)
{
    GfxDeviceRecording device;
    GfxBuffer* first = device.GetChannelScratchBuffer(0, 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetBufferSize(), 160u);
    EXPECT_EQ(device.GetChannelScratchBuffer(0, 8), first);
    GfxBuffer* grown = device.GetChannelScratchBuffer(0, 9);
    EXPECT_EQ(grown->GetBufferSize(), 16u * 20u);
    const std::vector<uint8_t>& data = device.GetBufferData(grown);
    const uint8_t element[20] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0};
    EXPECT_TRUE(std::equal(element, element + 20, data.begin() + 15 * 20));
    EXPECT_EQ(device.GetChannelScratchBuffer(1, 1)->GetBufferSize(), 28u);
}

TEST_F(DeviceTest, SharedDataIsDestroyedWithTheLastReference)
{
    GfxDeviceNull device;
    static int destroyed;
    destroyed = 0;
    struct Tracked : ThreadSharedObject
    {
        ~Tracked() override { ++destroyed; }
    };
    Tracked* object = new Tracked();
    object->refCount = 2;
    device.ReleaseThreadSharedObject(object);
    EXPECT_EQ(destroyed, 0) << "a reference remains";
    device.ReleaseThreadSharedObject(object);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DeviceTest, AsyncReadbackOnADeviceWithoutIt)
{
    GfxDeviceNull device;
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    device.UpdateAsyncReadbackData(data, false);
    EXPECT_EQ(data->status, kAsyncReadbackNoData);
    device.RequestAsyncReadback(nullptr, nullptr);
    EXPECT_TRUE(errors().empty());
    device.RequestAsyncReadback(data, nullptr);
    EXPECT_EQ(data->status, kAsyncReadbackNoData);
    EXPECT_EQ(errors(), std::vector<std::string>{"This GfxDevice does not support asynchronous readback"});
    device.DeleteAsyncReadbackData(data);
    device.DeleteAsyncReadbackData(nullptr);
}

// ---------------------------------------------------------------- ids

TEST_F(DeviceTest, TextureIdsAreReusedOnlyAfterTheDelayAndDoubleFreesAreRefused)
{
    GfxDeviceNull device;
    const TextureID first = device.CreateTextureID();
    EXPECT_GE(first, 11u);
    device.FreeTextureID(first);
    EXPECT_NE(device.CreateTextureID(), first) << "a single freed id waits";

    device.FreeTextureID(0); // none: ignored
    EXPECT_TRUE(errors().empty());
    device.FreeTextureID(first);
    EXPECT_EQ(errors().size(), 1u) << "already free";
    device.FreeTextureID(0x7FFFFFF0u);
    EXPECT_EQ(errors().size(), 2u) << "never handed out";
}

TEST_F(DeviceTest, TextureIdsFromSeveralThreadsAreUnique)
{
    const int kThreads = 4, kPerThread = 2000;
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                const TextureID id = AllocateTextureID();
                ids[t].push_back(id);
                if (i % 2 == 0)
                {
                    ReleaseTextureID(id);
                    ids[t].back() = AllocateTextureID();
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::set<TextureID> unique;
    for (const auto& list : ids)
        for (TextureID id : list)
            EXPECT_TRUE(unique.insert(id).second) << "id " << id << " handed out twice";
    for (TextureID id : unique)
        EXPECT_TRUE(ReleaseTextureID(id));
    EXPECT_TRUE(errors().empty());
}

TEST_F(DeviceTest, OwnedTextureIdsAreFreedWithTheDeviceAndNativeTexturesMapById)
{
    TextureID owned = 0;
    {
        GfxDeviceNull device;
        owned = device.CreateOwnedTextureID();
        device.RegisterNativeTexture(owned, 0x1234);
        EXPECT_EQ(GetTextureIDMap().GetResource(owned), reinterpret_cast<void*>(0x1234));
        device.UnregisterNativeTexture(owned);
        EXPECT_EQ(GetTextureIDMap().GetResource(owned), nullptr);
    }
    EXPECT_FALSE(ReleaseTextureID(owned)) << "the device freed it";

    GfxDeviceRecording device;
    const TextureID a = device.CreateTextureID(), b = device.CreateTextureID();
    device.RegisterNativeTexture(b, 0x55);
    device.ReplaceNativeTexture(0, a, b);
    EXPECT_EQ(GetTextureIDMap().GetResource(a), reinterpret_cast<void*>(0x55));
    ASSERT_GE(device.log.size(), 2u);
    EXPECT_EQ(device.log[device.log.size() - 2], "DeleteTexture(" + std::to_string(b) + ")");
    EXPECT_EQ(device.log.back(), "FreeTextureID(" + std::to_string(b) + ")");
    EXPECT_FALSE(ReleaseTextureID(b)) << "the replacement's id was freed";
    ReleaseTextureID(a);
}

TEST_F(DeviceTest, ComputeBufferIdsCount)
{
    GfxDeviceNull device;
    const ComputeBufferID a = device.CreateComputeBufferID();
    EXPECT_GE(a, 1u);
    EXPECT_EQ(device.CreateComputeBufferID(), a + 1);
}

TEST_F(DeviceTest, ReloadAfterContextLossRunsItsStepsInOrder)
{
    static std::vector<std::string> steps;
    steps.clear();
    GetGfxResourceReloadHooks().reloadTextures = [] { steps.push_back("textures"); };
    GetGfxResourceReloadHooks().recreateRenderTextures = [] { steps.push_back("render textures"); };
    GfxDeviceNull device;
    RenderSurfaceBase* color = device.CreateRenderColorSurfaceDefault(1, 8, 8, 1, 1, 2, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    ValidateAndSetRenderTargets(device, setup);
    device.ReloadGraphicsResources(7);
    EXPECT_EQ(steps, (std::vector<std::string>{"textures", "render textures"}));
    EXPECT_EQ(errors(), std::vector<std::string>{"Cannot reload shaders on this platform"});
    EXPECT_TRUE(device.IsRenderingToBackBuffer());
    device.DestroyRenderSurface(color);
    GetGfxResourceReloadHooks() = GfxResourceReloadHooks();
}

TEST_F(DeviceTest, StereoOperationsGoToTheStereoBlock)
{
    GfxDeviceRecording device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 0, 0));
    device.SetStereoMatrix(1, kStereoMatrixView, view);
    Matrix4x4f out;
    device.GetStereoMatrix(1, kStereoMatrixView, &out);
    EXPECT_TRUE(CompareApproximately(out, view));
    device.GetStereoMatrix(0, kStereoMatrixView, &out);
    EXPECT_TRUE(CompareApproximately(out, Matrix4x4f::identity)) << "per eye";

    device.PushStereoState();
    device.SetStereoMatrix(1, kStereoMatrixView, Matrix4x4f::identity);
    device.PopStereoState();
    device.PopStereoState(); // unpaired: ignored
    EXPECT_EQ(device.GetStereoSupport().GetStackDepth(), 0u);

    device.SetStereoMatrix(3, kStereoMatrixView, view);
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid param to SetStereoMatrix()"});
    device.SetStereoMatrix(0, 99, view);
    EXPECT_EQ(errors()[1], "Trying to set an unsupported stereo matrix.");

    device.ClearStateChanged();
    device.SetSinglePassStereo(0); // unchanged: nothing
    EXPECT_FALSE(device.IsStateChanged());
    const RectInt left{0, 0, 50, 100};
    device.SetStereoViewport(0, left);
    device.ClearLog();
    device.SetSinglePassStereo(1);
    EXPECT_EQ(device.GetSinglePassStereo(), 1);
    EXPECT_TRUE(device.IsStateChanged());
    EXPECT_EQ(device.log.front(), "SetViewport(0,0,50,100)") << "side-by-side starts on the left eye's viewport";
}

TEST_F(DeviceTest, AsyncWorkAndConstantBufferBlocksRunInOrder)
{
    static std::vector<std::string> steps;
    steps.clear();
    struct Arg : GfxDeviceAsyncCommand::ArgScratch
    {
        int id = 0;
        void ThreadedCleanup() override { steps.push_back("done " + std::to_string(id)); }
    };
    Arg a, b;
    a.id = 1;
    b.id = 2;
    GfxDeviceAsyncCommand::ArgScratch* args[] = {&a, &b};
    GfxDeviceNull device;
    JobFence none;
    device.ExecuteAsync(2, [](GfxDeviceAsyncCommand::ArgScratch* arg, void*) {
        steps.push_back("run " + std::to_string(static_cast<Arg*>(arg)->id) + (arg->device ? " on device" : ""));
    }, args, nullptr, none);
    EXPECT_EQ(steps, (std::vector<std::string>{"run 1 on device", "done 1", "run 2 on device", "done 2"}));

    // Blocks handed out for the caller to fill are freed after the upload.
    void* blocks[2] = {};
    const size_t sizes[2] = {20, 64};
    device.AllocateConstantBufferData(blocks, nullptr, sizes, 2);
    ASSERT_NE(blocks[0], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[1]) % 16, 0u);
    std::memset(blocks[0], 1, 20);
    void* buffers[2] = {};
    device.UpdateConstantBuffersAfterJob(none, blocks, buffers, sizes, 2);
    EXPECT_EQ(blocks[0], nullptr);
}
