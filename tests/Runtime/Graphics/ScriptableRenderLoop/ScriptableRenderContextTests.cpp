#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"

using namespace scriptruntime;

namespace TestRender
{
struct ContextValue
{
    void* context;
};

struct Camera : Object
{
    int32_t id;
};

struct PipelineAsset : Object
{
    Object* material;
    Object* get_defaultMaterial() { return material; }
};

struct RenderPipelineManager : Object
{
    static int s_Calls;
    static Object* s_Pipeline;
    static std::vector<int32_t> s_CameraIds;
    static void* s_Context;
    static bool s_RenderingDuringCall;
    static ScriptableRenderCamera* s_Nested;

    static void DoRenderLoop_Internal(Object* pipeline, Array* cameras, ContextValue& context)
    {
        ++s_Calls;
        s_Pipeline = pipeline;
        s_Context = context.context;
        s_RenderingDuringCall = ScriptableRenderContext::IsRendering();
        s_CameraIds.clear();
        auto** slots = static_cast<Camera**>(ArrayElements(cameras));
        for (uint32_t i = 0; i < uint32_t(cameras->maxLength); ++i)
            s_CameraIds.push_back(slots[i]->id);
        if (s_Nested)
        {
            ScriptableRenderCamera* nested = s_Nested;
            s_Nested = nullptr;
            ScriptableRenderContext inner;
            inner.Render(&nested, 1, nullptr, nullptr);
        }
    }
};
int RenderPipelineManager::s_Calls = 0;
Object* RenderPipelineManager::s_Pipeline = nullptr;
std::vector<int32_t> RenderPipelineManager::s_CameraIds;
void* RenderPipelineManager::s_Context = nullptr;
bool RenderPipelineManager::s_RenderingDuringCall = false;
ScriptableRenderCamera* RenderPipelineManager::s_Nested = nullptr;
}  // namespace TestRender

QUELT_SCRIPT_CLASS(TestRender::ContextValue, "QueltEngine.CoreModule.dll", "QueltEngine.Rendering", "ScriptableRenderContext")
{
    decl.Field<&TestRender::ContextValue::context>("m_Ptr");
}
QUELT_SCRIPT_CLASS(TestRender::Camera, "QueltEngine.CoreModule.dll", "QueltEngine", "Camera")
{
    decl.Field<&TestRender::Camera::id>("id");
}
QUELT_SCRIPT_CLASS(TestRender::PipelineAsset, "TestRender.dll", "TestRender", "PipelineAsset")
{
    decl.Field<&TestRender::PipelineAsset::material>("material")
        .Method<&TestRender::PipelineAsset::get_defaultMaterial>("get_defaultMaterial");
}
QUELT_SCRIPT_CLASS(TestRender::RenderPipelineManager, "QueltEngine.CoreModule.dll", "QueltEngine.Rendering",
                   "RenderPipelineManager")
{
    decl.Method<&TestRender::RenderPipelineManager::DoRenderLoop_Internal>("DoRenderLoop_Internal",
                                                                           {"pipeline", "cameras", "context"});
}

namespace
{
class FakeCamera : public ScriptableRenderCamera
{
public:
    int32_t id = 7;
    Object* wrapper = nullptr;
    bool canCull = true;
    bool cullingOption = false;
    Matrix4x4f localToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;

    FakeCamera()
    {
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        view.SetIdentity();
    }

    int32_t GetInstanceID() const override { return id; }
    void* GetScriptWrapper() const override { return wrapper; }
    bool CanCull() const override { return canCull; }
    bool IsStereoEnabled() const override { return false; }
    void SetStereoCullingMatrices(const Matrix4x4f&, const Matrix4x4f&) override {}
    void FillCullingParameters(ScriptableCullingParameters& out) const override { out.cullingOptions |= 1; }
    bool GetCullingOption() const override { return cullingOption; }
    float GetNear() const override { return 0.3f; }
    float GetFar() const override { return 100.0f; }
    float GetAspect() const override { return 1.5f; }
    bool GetOrthographic() const override { return false; }
    float GetOrthographicSize() const override { return 5.0f; }
    int32_t GetCullingMask() const override { return -1; }
    CullingRectInt GetPixelRect() const override { return {0, 0, 640, 480}; }
    Matrix4x4f GetWorldToCameraMatrix() const override { return view; }
    Matrix4x4f GetCameraToWorldMatrix() const override { return localToWorld; }
    Matrix4x4f GetProjectionMatrix() const override { return projection; }
    Matrix4x4f GetCullingMatrix() const override { return projection * view; }
    Matrix4x4f GetLocalToWorldMatrix() const override { return localToWorld; }
    Quaternionf GetRotation() const override { return Quaternionf::identity(); }
    Vector3f GetPosition() const override { return Vector3f(0, 0, 0); }
    void GetLayerCullDistances(float out[kLayerCount]) const override
    {
        for (int i = 0; i < kLayerCount; ++i)
            out[i] = float(i);
    }
    bool GetLayerCullSpherical() const override { return true; }
    Matrix4x4f GetStereoViewMatrix(int) const override { return view; }
    Matrix4x4f GetStereoProjectionMatrix(int) const override { return projection; }
};

std::vector<std::string> g_Log;
void CaptureLog(const LogEntry& entry, LogType, bool)
{
    g_Log.push_back(entry.message);
}

Object* g_Asset = nullptr;
Object* g_Pipeline = nullptr;
Material* g_NativeMaterial = nullptr;

class ScriptableRenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateRootDomain("test");
        ASSERT_NE(LoadAssembly("Managed/QueltEngine.CoreModule.dll"), nullptr);
        ASSERT_NE(LoadAssembly("Managed/TestRender.dll"), nullptr);
        g_Log.clear();
        ClearLogOnceStore();
        RegisterLogCallback(CaptureLog);
        g_Asset = nullptr;
        g_Pipeline = nullptr;
        ScriptableRenderPipelineHooks hooks;
        hooks.scriptRuntimeExists = [] { return true; };
        hooks.getRenderPipelineAsset = [] { return g_Asset; };
        hooks.getRenderPipeline = [](Object*) { return g_Pipeline; };
        hooks.getNativeMaterial = [](Object* managed) { return managed ? g_NativeMaterial : nullptr; };
        SetScriptableRenderPipelineHooks(hooks);
    }
    void TearDown() override
    {
        UnregisterLogCallback(CaptureLog);
        SetScriptableRenderPipelineHooks(ScriptableRenderPipelineHooks());
        Shutdown();
    }
};
}  // namespace

TEST_F(ScriptableRenderLoopTest, PipelineQueriesAndDefaultMaterials)
{
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetRenderPipelineDefaultMaterial(i), nullptr);

    Class* assetClass = ClassFromName(FindImage("TestRender.dll"), "TestRender", "PipelineAsset");
    auto* asset = static_cast<TestRender::PipelineAsset*>(NewObject(assetClass));
    asset->material = NewObject(assetClass);  // any managed object stands for the material
    g_Asset = asset;
    EXPECT_FALSE(IsScriptableRenderPipelineActive());  // the asset yields no pipeline yet
    g_Pipeline = NewObject(assetClass);
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    EXPECT_EQ(GetScriptableRenderPipeline(), g_Pipeline);

    Shader shader("Standard");
    Material* native = Material::CreateMaterial(&shader, 0);
    g_NativeMaterial = native;
    EXPECT_EQ(GetRenderPipelineDefaultMaterial(kDefaultMaterial), native);
    EXPECT_EQ(GetRenderPipelineDefaultMaterial(kDefaultLineMaterial), nullptr);  // no such getter
    EXPECT_EQ(GetRenderPipelineDefaultMaterial(8), nullptr);
    EXPECT_EQ(GetRenderPipelineDefaultMaterial(-1), nullptr);
    delete native;
}

TEST_F(ScriptableRenderLoopTest, RenderHandsCamerasToThePipeline)
{
    Class* cameraClass = FindClassAnywhere("QueltEngine", "Camera");
    FakeCamera a, b;
    a.id = 11;
    b.id = 12;
    auto* wa = static_cast<TestRender::Camera*>(NewObject(cameraClass));
    auto* wb = static_cast<TestRender::Camera*>(NewObject(cameraClass));
    wa->id = 11;
    wb->id = 12;
    a.wrapper = wa;
    b.wrapper = wb;
    g_Asset = NewObject(cameraClass);
    g_Pipeline = NewObject(cameraClass);

    ScriptableRenderCamera* cameras[2] = {&a, &b};
    int userValue = 0;
    {
        ScriptableRenderContext context;
        EXPECT_GE(context.GetCommandCapacity(), 128u);
        TestRender::RenderPipelineManager::s_Calls = 0;
        TestRender::RenderPipelineManager::s_Nested = &a;
        context.Render(cameras, 2, [](void*) {}, &userValue);
        EXPECT_EQ(TestRender::RenderPipelineManager::s_Calls, 2);  // outer and nested call
        EXPECT_EQ(TestRender::RenderPipelineManager::s_Pipeline, g_Pipeline);
        EXPECT_TRUE(TestRender::RenderPipelineManager::s_RenderingDuringCall);
        EXPECT_EQ(context.GetCallbackValue(), &userValue);
        EXPECT_FALSE(ScriptableRenderContext::IsRendering());
    }
    // The nested render was logged once, and not refused.
    int recursive = 0;
    for (const std::string& m : g_Log)
        if (m.find("Recursive rendering is not supported in SRP") == 0)
            ++recursive;
    EXPECT_EQ(recursive, 1);

    ScriptableRenderContext context;
    TestRender::RenderPipelineManager::s_Calls = 0;
    context.Render(cameras, 2, nullptr, nullptr);
    EXPECT_EQ(TestRender::RenderPipelineManager::s_Calls, 1);
    EXPECT_EQ(TestRender::RenderPipelineManager::s_CameraIds, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(TestRender::RenderPipelineManager::s_Context, &context);

    // Without a script runtime nothing is called.
    ScriptableRenderPipelineHooks none;
    SetScriptableRenderPipelineHooks(none);
    context.Render(cameras, 2, nullptr, nullptr);
    EXPECT_EQ(TestRender::RenderPipelineManager::s_Calls, 1);
}

TEST_F(ScriptableRenderLoopTest, BlitMaterialAndResources)
{
    if (ScriptableRenderContext::GetBlitMaterial() == nullptr)
    {
        {
            ScriptableRenderContext first;  // shader missing: logged, retried next time
        }
        bool logged = false;
        for (const std::string& m : g_Log)
            logged |= m == "Unable to use Blit. Shader is not yet initialized!";
        EXPECT_TRUE(logged);
        Shader* blit = new Shader("Hidden/BlitCopyWithDepth");
        GetScriptMapper().AddShader(blit);
        ScriptableRenderContext second;
        ASSERT_NE(ScriptableRenderContext::GetBlitMaterial(), nullptr);
        EXPECT_EQ(ScriptableRenderContext::GetBlitMaterial()->GetHideFlags(), 61);
    }

    struct Resource : RefCountedRenderResource
    {
        int* destroyed;
        ~Resource() override { ++*destroyed; }
    };
    int destroyed = 0;
    void* memory = MallocWithLabel(sizeof(Resource), alignof(Resource), kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    auto* shared = new (memory) Resource();
    shared->destroyed = &destroyed;
    shared->label = kMemDefault;
    shared->refCount = 2;
    {
        ScriptableRenderContext context;
        context.AddResource(shared);
        CameraCommandRecord* record = context.AddCameraCommandRecord();
        record->buffers[0] = MallocWithLabel(64, 16, MemLabelIdentifier(1), kAllocateOptionNone, __FILE__, __LINE__);
        record->block = MallocWithLabel(64, 16, MemLabelIdentifier(3), kAllocateOptionNone, __FILE__, __LINE__);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(shared->refCount.load(), 1);
    {
        ScriptableRenderContext context;
        context.AddResource(shared);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ScriptableRenderLoopTest, CullingParameters)
{
    FakeCamera camera;
    ScriptableCullingParameters p;
    camera.canCull = false;
    EXPECT_FALSE(GetCullingParameters(camera, false, p));
    camera.canCull = true;
    ASSERT_TRUE(GetCullingParameters(camera, false, p));
    EXPECT_EQ(p.accurateOcclusionThreshold, -1.0f);
    EXPECT_EQ(p.maximumPortalCullingJobs, 6);
    EXPECT_EQ(p.cullingOptions & (4u | 8u), 4u | 8u);
    EXPECT_EQ(p.cullingOptions & 1u, 1u);  // the camera's own part
    EXPECT_EQ(p.cameraInstanceID, 7);
    EXPECT_EQ(p.viewDirection, Vector3f(-0.0f, -0.0f, -1.0f));
    EXPECT_EQ(p.cameraPixelRect.width, 640);
    EXPECT_EQ(p.cullingPlaneCount, 6);
    // A point in front of the camera is inside every plane; one behind is not.
    auto inside = [&](const Vector3f& pt) {
        for (int i = 0; i < 6; ++i)
            if (Dot(p.cullingPlanes[i].normal, pt) + p.cullingPlanes[i].distance < 0)
                return false;
        return true;
    };
    EXPECT_TRUE(inside(Vector3f(0, 0, -10)));
    EXPECT_FALSE(inside(Vector3f(0, 0, 10)));
    EXPECT_FALSE(inside(Vector3f(0, 0, -200)));
    EXPECT_TRUE(CompareApproximately(p.cullingMatrix * p.inverseCullingMatrix, Matrix4x4f::identity, 1e-4f));
    EXPECT_EQ(p.shadowDistance, 100.0f);  // no quality settings: the far plane
    EXPECT_EQ(p.layerCullDistances[31], 31.0f);

    // A zero-length transform axis gives a zero vector.
    camera.localToWorld.SetScale(Vector3f(1, 0, 1));
    ASSERT_TRUE(GetCullingParameters(camera, false, p));
    EXPECT_EQ(p.cameraUp, Vector3f(0, 0, 0));
    EXPECT_EQ(p.cameraForward, Vector3f(0, 0, 1));

    ScriptableCullingParameters flags;
    SetCullingParametersCameraFlag(camera, flags);
    EXPECT_EQ(flags.cullingOptions, 0u);
    camera.cullingOption = true;
    SetCullingParametersCameraFlag(camera, flags);
    EXPECT_EQ(flags.cullingOptions, 2u);
}

TEST(ScriptableRenderLoop, ClassifyInstancingPerDrawBuffer)
{
    ShaderConstantBufferInfo buffer;
    buffer.name = "QueltInstancing_PerDraw0";
    buffer.size = 128;
    buffer.members = {{"quelt_ObjectToWorldArray", 0}, {"quelt_WorldToObjectArray", 64}};
    int32_t size = -1;
    EXPECT_EQ(ClassifyInstancingPerDrawBuffer(buffer, &size), 3u);
    EXPECT_EQ(size, 128);
    buffer.members[1].offset = 80;
    EXPECT_EQ(ClassifyInstancingPerDrawBuffer(buffer, &size), 0x80000001u);
    buffer.members.clear();
    EXPECT_EQ(ClassifyInstancingPerDrawBuffer(buffer, &size), 0u);
    EXPECT_EQ(size, 128);
    buffer.layoutCount = 2;
    EXPECT_EQ(ClassifyInstancingPerDrawBuffer(buffer, &size), 0x80000000u);
    EXPECT_EQ(size, 0);
    buffer.name = "Other";
    EXPECT_EQ(ClassifyInstancingPerDrawBuffer(buffer, &size), 0u);
}

TEST(ScriptableRenderLoop, CopyPresentFields)
{
    PresentFieldsRecord source;
    source.members[0] = 10;
    source.members[1] = 20;
    source.members[2] = 30;
    source.members[3] = 40;
    source.extra = 99;
    struct Case { uint32_t flags; uint32_t expected[4]; uint32_t extra; };
    for (Case c : {Case{1, {10, 0, 0, 0}, 0}, Case{4, {0, 20, 0, 0}, 0}, Case{2, {0, 0, 30, 0}, 0},
                   Case{8, {0, 0, 0, 40}, 99}, Case{15, {10, 20, 30, 40}, 99}})
    {
        source.presentFlags = c.flags;
        uint32_t out[4] = {0, 0, 0, 0};
        uint32_t extra = 0;
        CopyPresentFields(source, out, &extra);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.flags;
        EXPECT_EQ(extra, c.extra);
    }
}
