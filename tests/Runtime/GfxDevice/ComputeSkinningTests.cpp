// Skinning and blend shapes on the built-in compute shaders: kernel choice,
// parameters and dispatch sizes, read from a recording shader access.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

void ResetComputeSkinningShaders();

namespace
{
std::vector<std::string> g_Compute;
bool g_HaveShaders = true;

class SkinningTest : public gfxtest::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        g_Compute.clear();
        g_HaveShaders = true;
        ResetComputeSkinningShaders();
        GfxComputeShaderAccess& a = GetGfxComputeShaderAccess();
        a.find = [](const char* name) -> void* { return g_HaveShaders ? const_cast<char*>(name) : nullptr; };
        a.setValue = [](void*, int32_t kernel, int32_t nameID, const void* value, size_t size) {
            int32_t word = 0;
            std::memcpy(&word, value, std::min<size_t>(size, 4));
            g_Compute.push_back("value k" + std::to_string(kernel) + " " + FastPropertyName::GetName(nameID) + "=" + std::to_string(word));
        };
        a.setBuffer = [](void*, int32_t kernel, int32_t nameID, GfxBuffer*) {
            g_Compute.push_back("buffer k" + std::to_string(kernel) + " " + FastPropertyName::GetName(nameID));
        };
        a.dispatch = [](void* shader, int32_t kernel, int32_t x, int32_t y, int32_t z) {
            g_Compute.push_back(std::string("dispatch ") + static_cast<const char*>(shader) + " k" + std::to_string(kernel) + " (" + std::to_string(x) + "," +
                                std::to_string(y) + "," + std::to_string(z) + ")");
        };
        device = new GfxDeviceRecording();
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        GetGfxComputeShaderAccess() = GfxComputeShaderAccess();
        ResetComputeSkinningShaders();
        DeviceTest::TearDown();
    }
    GfxDeviceRecording* device = nullptr;
};
} // namespace

TEST(ComputeSkinning, KernelsAndThreadGroups)
{
    struct Case
    {
        int bones;
        uint32_t channels;
        int kernel;
    } cases[] = {{2, 3, 9}, {255, 7, 3}, {1, 1, 4}, {4, 5, 14}, {2, 2, -1}, {2, 9, -1}, {3, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(SelectSkinningKernel(c.bones, c.channels), c.kernel) << c.bones << " " << c.channels;
    EXPECT_EQ(SelectBlendShapeKernel(5), 0);
    EXPECT_EQ(SelectBlendShapeKernel(3), 1);
    EXPECT_EQ(SelectBlendShapeKernel(7), 2);
    EXPECT_EQ(SelectBlendShapeKernel(6), -1);
    EXPECT_EQ(ComputeSkinningThreadGroups(64), 1);
    EXPECT_EQ(ComputeSkinningThreadGroups(65), 2);
}

TEST_F(SkinningTest, SkinningSetsItsParametersAndDispatches)
{
    GfxSkinSource source;
    device->SkinOnGpu(source, nullptr, nullptr, nullptr, 65, 2, 3);
    EXPECT_EQ(g_Compute, (std::vector<std::string>{"value k9 g_VertCount=65", "buffer k9 inMatrices", "buffer k9 inVertices", "buffer k9 inSkin",
                                                   "buffer k9 outVertices", "dispatch Internal-Skinning.compute k9 (2,1,1)"}));
    EXPECT_EQ(device->log, (std::vector<std::string>{"BeginProfileEvent(ComputeSkinningDispatch)", "EndProfileEvent(ComputeSkinningDispatch)"}));

    g_Compute.clear();
    device->SkinOnGpu(source, nullptr, nullptr, nullptr, 10, 2, 2); // normal without position
    EXPECT_TRUE(g_Compute.empty());

    device->ApplyBlendShapes(nullptr, nullptr, 3, 64, 5, 1.0f);
    ASSERT_EQ(g_Compute.size(), 6u);
    EXPECT_EQ(g_Compute[0], "value k0 g_FirstVert=3");
    EXPECT_EQ(g_Compute[5], "dispatch Internal-BlendShape.compute k0 (1,1,1)");
    g_Compute.clear();
    device->ApplyBlendShapes(nullptr, nullptr, 0, 0, 1, 1.0f);
    EXPECT_TRUE(g_Compute.empty()) << "no vertices";
}

TEST_F(SkinningTest, WithoutTheBuiltinShadersNothingHappens)
{
    g_HaveShaders = false;
    GfxSkinSource source;
    device->SkinOnGpu(source, nullptr, nullptr, nullptr, 65, 2, 3);
    device->ApplyBlendShapes(nullptr, nullptr, 0, 10, 1, 1.0f);
    EXPECT_TRUE(g_Compute.empty());
    EXPECT_TRUE(device->log.empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(SkinningTest, PoseUploadsWaitForTheirJobAndReleaseThePose)
{
    GfxSkinPoseData* pose = new GfxSkinPoseData();
    pose->matrices.resize(3);
    pose->refCount = 2;
    device->UpdateComputeSkinPoseBuffer(7, pose);
    EXPECT_EQ(device->log, std::vector<std::string>{"SetComputeBufferData(7 size=192 offset=0)"});
    EXPECT_EQ(pose->refCount.load(), 1);
    device->UpdateComputeSkinPoseBuffer(7, pose); // the last reference frees it (checked by the sanitizer)
}
