// Pooled buffers, the device's buffer writes, vertex declarations and draws
// through DrawBuffers on Mesa, checked by reading the pixels back.
#include "GlesTestSupport.h"

#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include <GLES3/gl32.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace glestest;

namespace
{
void RunFrames(GfxDeviceGLES& device, int count)
{
    for (int i = 0; i < count; ++i)
    {
        device.BeginFrame();
        device.EndFrame();
    }
}

std::vector<uint8_t> ReadGLBuffer(uint32_t name, size_t size)
{
    std::vector<uint8_t> out(size);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
    EXPECT_NE(p, nullptr);
    if (p)
        std::memcpy(out.data(), p, size);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return out;
}
} // namespace

TEST(GlesBufferPool, ReusesWithinTheSizeWindowAndExactSizesForDynamicUsages)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    DataBuffersGLES& pool = DataBuffersGLES::Get();

    DataBufferGLES* small = pool.AcquireBuffer(10, 0, false);
    EXPECT_EQ(small->GetSize(), 64u) << "static requests are raised to the minimum";
    EXPECT_EQ(small->GetBuffer(), 0u) << "storage is made on first use";
    small->Release();
    DataBufferGLES* big = pool.AcquireBuffer(100, 0, false);
    EXPECT_NE(big, small) << "64 bytes are too small for 100";
    DataBufferGLES* again = pool.AcquireBuffer(60, 0, false);
    EXPECT_EQ(again, small) << "64 lies within 1.5 x 60";
    again->Release();
    EXPECT_EQ(pool.AcquireBuffer(40, 0, false), small) << "64 <= max(60, 64)";
    small->Release();
    big->Release();

    DataBufferGLES* dynamic = pool.AcquireBuffer(100, 1, false);
    EXPECT_EQ(dynamic->GetSize(), 100u) << "dynamic usages keep their size";
    dynamic->Release();
    DataBufferGLES* other = pool.AcquireBuffer(96, 1, false);
    EXPECT_NE(other, dynamic) << "dynamic usages reuse exact sizes only";
    other->Release();
    EXPECT_EQ(pool.AcquireBuffer(100, 1, false), dynamic);
    dynamic->Release();

    // A cleared buffer comes back zeroed, also when it is reused.
    DataBufferGLES* cleared = pool.AcquireBuffer(16, 9, true);
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(cleared->Upload(0, 16, bytes));
    cleared->Release();
    ASSERT_EQ(pool.AcquireBuffer(16, 9, true), cleared);
    EXPECT_EQ(ReadGLBuffer(cleared->GetBuffer(), 16), std::vector<uint8_t>(16, 0));

    // Bad ranges and usages: refused or reported, never written.
    EXPECT_FALSE(cleared->Upload(8, 16, bytes));
    EXPECT_FALSE(cleared->Upload(SIZE_MAX, 2, bytes));
    EXPECT_EQ(cleared->Map(4, 16, GL_MAP_WRITE_BIT), nullptr);
    cleared->Release();
    {
        Capture capture;
        DataBufferGLES* odd = pool.AcquireBuffer(8, 42, false);
        EXPECT_TRUE(capture.ConsoleHas("ERROR: Invalid DataBufferGLES usage: 42"));
        EXPECT_EQ(odd->GetUsageHint(), uint32_t(GL_DYNAMIC_DRAW));
        odd->Release();
    }

    // A sub-range into a buffer never allocated first allocates the whole size.
    DataBufferGLES* lazy = pool.AcquireBuffer(64, 0, false);
    EXPECT_TRUE(lazy->Upload(8, 4, bytes));
    EXPECT_TRUE(lazy->IsAllocated());
    std::vector<uint8_t> back = ReadGLBuffer(lazy->GetBuffer(), 64);
    EXPECT_EQ(std::memcmp(back.data() + 8, bytes, 4), 0);
    lazy->Release();
    EXPECT_TRUE(mesa.Api().CheckError("pool", __FILE__, __LINE__));
}

TEST(GlesBufferPool, InFlightBuffersWaitForTheirFenceOrFourFrames)
{
    for (int api : {3, 2})
    {
        SCOPED_TRACE(api);
        DeviceOnMesa mesa(api, api == 3 ? 11 : 8);
        ASSERT_TRUE(mesa.device);
        const bool fences = GetGraphicsCapsGLES().hasFenceSync;
        EXPECT_EQ(fences, api == 3);
        DataBuffersGLES& pool = DataBuffersGLES::Get();
        DataBufferGLES* b = pool.AcquireBuffer(64, 0, false);
        b->EnsureSize(64);
        b->RecordUse();
        EXPECT_TRUE(b->IsInFlight());
        b->Release();
        EXPECT_EQ(pool.GetPendingCount(), 1u) << "used this frame: pending";
        DataBufferGLES* fresh = pool.AcquireBuffer(64, 0, false);
        EXPECT_NE(fresh, b) << "a pending buffer is never handed out";
        delete fresh;
        if (fences)
        {
            RunFrames(*mesa.device, 1);
            glFinish();
            RunFrames(*mesa.device, 1);
            EXPECT_EQ(pool.GetPendingCount(), 0u) << "the fence of its frame signalled";
        }
        else
        {
            RunFrames(*mesa.device, 3);
            EXPECT_EQ(pool.GetPendingCount(), 1u);
            RunFrames(*mesa.device, 1);
            EXPECT_EQ(pool.GetPendingCount(), 0u) << "four frames later";
        }
        EXPECT_EQ(pool.GetFreeCount(0), 1u);
    }
}

TEST(GlesBufferPool, IdleBuffersAreCollectedSoonerWhenLarge)
{
    DeviceOnMesa mesa(2, 8); // no fences: completion trails by four frames
    ASSERT_TRUE(mesa.device);
    DataBuffersGLES& pool = DataBuffersGLES::Get();
    RunFrames(*mesa.device, 100 - int(pool.GetFrame()));
    ASSERT_EQ(pool.GetFrame(), 100u);
    DataBufferGLES* large = pool.AcquireBuffer(300000, 0, false);
    DataBufferGLES* tiny = pool.AcquireBuffer(60, 0, false);
    large->RecordUse();
    tiny->RecordUse();
    large->Release();
    tiny->Release();
    RunFrames(*mesa.device, 9); // frame 109: no collection
    EXPECT_EQ(pool.GetFreeCount(0), 2u);
    RunFrames(*mesa.device, 1); // 110
    EXPECT_EQ(pool.GetFreeCount(0), 1u) << "300,000 bytes idle for 10 frames";
    RunFrames(*mesa.device, 40); // 150
    EXPECT_EQ(pool.GetFreeCount(0), 1u);
    RunFrames(*mesa.device, 10); // 160
    EXPECT_EQ(pool.GetFreeCount(0), 0u) << "a tiny buffer goes after 59 idle frames";
}

TEST(GlesBuffers, PoolUsageFollowsTargetAndMode)
{
    struct Case { uint32_t target, mode; bool compute; int usage; };
    const Case cases[] = {
        {kGfxBufferTargetVertex, 0, true, 0}, {kGfxBufferTargetVertex, 1, true, 1}, {kGfxBufferTargetVertex, 2, true, 2},
        {kGfxBufferTargetVertex, 3, true, 3}, {kGfxBufferTargetVertex, 4, true, 1}, {kGfxBufferTargetVertex, 7, true, 1},
        {kGfxBufferTargetIndex, 0, true, 4}, {kGfxBufferTargetIndex, 2, true, 6}, {kGfxBufferTargetIndex, 3, true, 5},
        {kGfxBufferTargetIndex | kGfxBufferTargetVertex, 0, true, 4},
        {kGfxBufferTargetConstant, 0, true, 7}, {kGfxBufferTargetConstant, 2, true, 8},
        {1u << 4, 0, true, 9}, {kGfxBufferTargetCounter | kGfxBufferTargetVertex, 0, true, 9},
        {1u << 5, 0, false, -1}, {0, 0, false, 0}};
    for (const Case& c : cases)
    {
        GfxBufferDesc d;
        d.target = c.target;
        d.usageMode = c.mode;
        EXPECT_EQ(ChoosePoolUsageGLES(d, c.compute), c.usage) << c.target << " mode " << c.mode;
    }
}

TEST(GlesBuffers, WritesReachGLMappedOrWholeAndInFlightDataIsOrphaned)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;

    GfxBufferDesc desc;
    desc.size = 16;
    desc.usageMode = 1;
    GfxBuffer* dynamic = device.CreateBuffer(desc);
    BufferGLES* b = static_cast<BufferGLES*>(dynamic);
    EXPECT_EQ(b->GetPoolUsage(), 1);
    EXPECT_EQ(device.GetLiveBufferCount(), 1u);
    EXPECT_EQ(device.BeginBufferWrite(dynamic, 12, 8), nullptr) << "beyond the buffer";
    auto* w = static_cast<uint8_t*>(device.BeginBufferWrite(dynamic, 4, 8));
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 8; ++i)
        w[i] = uint8_t(0xA0 + i);
    device.EndBufferWrite(dynamic, 8);
    std::vector<uint8_t> back = ReadGLBuffer(b->GetGLName(), 16);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back[4 + i], 0xA0 + i);

    desc.usageMode = 0;
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* fixed = device.CreateBuffer(desc);
    EXPECT_EQ(device.BeginBufferWrite(fixed, 0, 0), nullptr) << "static buffers are not mapped for writing";
    uint8_t whole[16];
    for (int i = 0; i < 16; ++i)
        whole[i] = uint8_t(i * 3);
    device.UpdateBuffer(fixed, whole, 0);
    BufferGLES* f = static_cast<BufferGLES*>(fixed);
    back = ReadGLBuffer(f->GetGLName(), 16);
    EXPECT_EQ(std::memcmp(back.data(), whole, 16), 0);

    // Updating data the GPU may still read takes a fresh GL buffer.
    const uint32_t before = f->GetGLName();
    f->GetDataBuffer()->RecordUse();
    whole[0] = 99;
    device.UpdateBuffer(fixed, whole, 0);
    EXPECT_NE(f->GetGLName(), before);
    EXPECT_EQ(ReadGLBuffer(f->GetGLName(), 16)[0], 99);
    EXPECT_EQ(DataBuffersGLES::Get().GetPendingCount(), 1u);

    // Compute buffers are known by id until they die.
    desc.target = 1u << 4;
    desc.bufferId = 77;
    GfxBuffer* compute = device.CreateBuffer(desc);
    EXPECT_EQ(device.GetComputeBuffers().count(77), 1u);
    device.DeleteBuffer(compute);
    EXPECT_EQ(device.GetComputeBuffers().count(77), 0u);
    device.DeleteBuffer(fixed);
    EXPECT_EQ(device.GetLiveBufferCount(), 1u) << "the rest goes with the device";
    EXPECT_TRUE(mesa.Api().CheckError("buffers", __FILE__, __LINE__));
}

TEST(GlesVertexDeclarations, OneDeclarationPerLayoutWithItsStreamMask)
{
    VertexDeclarationCacheGLES cache;
    VertexChannelsInfo empty;
    auto* none = static_cast<VertexDeclarationGLES*>(cache.FindOrCreate(empty));
    EXPECT_EQ(none->streamMask, 0u);
    VertexChannelsInfo a;
    a.channels[0] = {0, 0, 0, 3};
    a.channels[4] = {2, 0, 0, 2};
    VertexChannelsInfo b = a;
    b.channels[4].offset = 8;
    auto* da = static_cast<VertexDeclarationGLES*>(cache.FindOrCreate(a));
    EXPECT_EQ(da->streamMask, 0x5u);
    EXPECT_EQ(std::memcmp(&da->channels, &a, sizeof(a)), 0);
    EXPECT_EQ(cache.FindOrCreate(a), da);
    EXPECT_NE(cache.FindOrCreate(b), da) << "one byte apart: another declaration";
    EXPECT_EQ(cache.GetCount(), 3u);
    cache.DestroyVertexDeclaration(nullptr);
}

namespace
{
std::string ReadShader(const char* name)
{
    const char* root = std::getenv("QUELT_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/Runtime/GfxDevice/opengles/Shaders/" + name);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

// An offscreen RGBA8 colour target bound for drawing and reading.
struct Offscreen
{
    ApiGLES& api;
    uint32_t color = 0;
    GLHandleGLES fb;
    Offscreen(ApiGLES& a, int w, int h) : api(a)
    {
        color = api.CreateRenderbuffer(1, 8, w, h);
        fb = api.GenFramebuffer();
        api.BindFramebuffer(0, fb);
        api.BindFramebuffer(1, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, w, h);
    }
    ~Offscreen()
    {
        api.DeleteFramebuffer(fb, GLHandleGLES{0, kNoGLContext});
        api.DeleteRenderbuffer(color);
    }
};

struct Vertex
{
    float x, y, z;
    uint8_t rgba[4];
};

void WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
{
    const char* root = std::getenv("QUELT_BINARY_DIR");
    const std::filesystem::path dir = std::filesystem::path(root ? root : ".") / "test-frames";
    std::filesystem::create_directories(dir);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(w);
    image.height = uint32_t(h);
    image.format = PNG_FORMAT_RGBA;
    // GL rows go bottom-up: a negative stride writes them top-down.
    EXPECT_TRUE(png_image_write_to_file(&image, (dir / (name + ".png")).c_str(), 0, rgba.data(), -w * 4, nullptr));
}

// Each pixel against what `expected` says of its centre (NDC); pixels the
// function calls ambiguous (-1) are skipped. Returns the mismatches.
template<class F>
int CompareImage(const std::vector<uint8_t>& px, int w, int h, F expected)
{
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t want[4];
            if (!expected((x + 0.5f) / w * 2 - 1, (y + 0.5f) / h * 2 - 1, want))
                continue;
            const uint8_t* got = &px[(y * w + x) * 4];
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(got[c]) - int(want[c])) > 2)
                {
                    ++bad;
                    break;
                }
        }
    return bad;
}
} // namespace

TEST(GlesDraw, TriangleAndIndexedQuadsThroughDrawBuffersReadBack)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = mesa.Api();
    const int W = 32, H = 32;

    GlslGpuProgramGLES program(api, ReadShader("VertexColor.glsl"), "VertexColor");
    ASSERT_TRUE(program.IsSupported());
    EXPECT_EQ(program.GetVertexInputMask(), (1u << 0) | (1u << 3)) << "position and colour";
    device.SetCurrentProgramGLES(program.GetGLProgram(), program.GetVertexInputMask());
    VertexChannelsInfo layout;
    layout.channels[0] = {0, 0, 0, 3};  // float3 position
    layout.channels[3] = {0, 12, 2, 4}; // unorm8x4 colour
    void* decl = device.GetVertexDeclaration(&layout);
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(device.GetVertexDeclaration(&layout), decl);

    // Frame 1: a green triangle over the lower-left half, on black.
    // Clockwise: the device's front faces.
    const Vertex tri[3] = {{-1, -1, 0, {0, 255, 0, 255}}, {-1, 1, 0, {0, 255, 0, 255}}, {1, -1, 0, {0, 255, 0, 255}}};
    GfxBufferDesc vd;
    vd.size = sizeof(tri);
    vd.stride = sizeof(Vertex);
    GfxBuffer* triangle = device.CreateBuffer(vd);
    device.UpdateBuffer(triangle, tri, 0);

    std::vector<uint8_t> px(W * H * 4);
    {
        device.BeginFrame();
        Offscreen target(api, W, H);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(1, black, 1.0f, 0);
        DrawBuffersRange range;
        range.vertexCount = 3;
        GfxBuffer* streams[1] = {triangle};
        device.DrawBuffers(nullptr, 0, streams, nullptr, 1, &range, 1, decl);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        device.EndFrame();
    }
    WritePng("GlesDraw_Triangle", W, H, px);
    EXPECT_EQ(CompareImage(px, W, H, [](float x, float y, uint8_t out[4]) {
        if (std::fabs(x + y) < 0.1f)
            return false;
        const uint8_t g = x + y < 0 ? 255 : 0;
        out[0] = 0, out[1] = g, out[2] = 0, out[3] = 255;
        return true;
    }), 0);

    // Frame 2: two indexed quads in one call, the second through a base
    // vertex and an index offset; 16-bit indices from the index stride.
    const Vertex quads[8] = {
        {-0.75f, -0.75f, 0, {255, 0, 0, 255}}, {-0.25f, -0.75f, 0, {255, 0, 0, 255}},
        {-0.25f, -0.25f, 0, {255, 0, 0, 255}}, {-0.75f, -0.25f, 0, {255, 0, 0, 255}},
        {0.25f, 0.25f, 0, {0, 0, 255, 255}}, {0.75f, 0.25f, 0, {0, 0, 255, 255}},
        {0.75f, 0.75f, 0, {0, 0, 255, 255}}, {0.25f, 0.75f, 0, {0, 0, 255, 255}}};
    const uint16_t indices[12] = {0, 2, 1, 0, 3, 2, 0, 2, 1, 0, 3, 2};
    vd.size = sizeof(quads);
    vd.usageMode = 2; // stream: written through a mapping
    GfxBuffer* vertices = device.CreateBuffer(vd);
    void* w = device.BeginBufferWrite(vertices, 0, 0);
    ASSERT_NE(w, nullptr);
    std::memcpy(w, quads, sizeof(quads));
    device.EndBufferWrite(vertices, sizeof(quads));
    GfxBufferDesc id;
    id.size = sizeof(indices);
    id.stride = 2;
    id.target = kGfxBufferTargetIndex;
    GfxBuffer* index = device.CreateBuffer(id);
    device.UpdateBuffer(index, indices, 0);
    {
        device.BeginFrame();
        Offscreen target(api, W, H);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(1, black, 1.0f, 0);
        DrawBuffersRange ranges[2];
        ranges[0].indexCount = 6;
        ranges[1].indexCount = 6;
        ranges[1].firstIndexByte = 12;
        ranges[1].baseVertex = 4;
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {sizeof(Vertex)};
        const uint32_t before = device.GetFrameStats().drawCalls;
        device.DrawBuffers(index, 0, streams, strides, 1, ranges, 2, decl);
        EXPECT_EQ(device.GetFrameStats().drawCalls - before, 2u);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        device.EndFrame();
    }
    WritePng("GlesDraw_IndexedQuads", W, H, px);
    EXPECT_EQ(CompareImage(px, W, H, [](float x, float y, uint8_t out[4]) {
        auto near = [](float v, float edge) { return std::fabs(v - edge) < 0.07f; };
        for (float e : {-0.75f, -0.25f, 0.25f, 0.75f})
            if (near(x, e) || near(y, e))
                return false;
        const bool red = x > -0.75f && x < -0.25f && y > -0.75f && y < -0.25f;
        const bool blue = x > 0.25f && x < 0.75f && y > 0.25f && y < 0.75f;
        out[0] = red ? 255 : 0, out[1] = 0, out[2] = blue ? 255 : 0, out[3] = 255;
        return true;
    }), 0);

    // No declaration: nothing is drawn.
    const uint32_t calls = device.GetFrameStats().drawCalls;
    DrawBuffersRange one;
    one.vertexCount = 3;
    GfxBuffer* streams[1] = {triangle};
    device.DrawBuffers(nullptr, 0, streams, nullptr, 1, &one, 1, nullptr);
    EXPECT_EQ(device.GetFrameStats().drawCalls, calls);

    device.SetCurrentProgramGLES(0, 0);
    EXPECT_TRUE(api.CheckError("draws", __FILE__, __LINE__));
}

TEST(GlesConstantBuffers, UploadOnlyChangedBytesAndFeedTheDraw)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = mesa.Api();
    const char* text = "#version 300 es\n"
                       "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                       "#ifdef FRAGMENT\nprecision mediump float;\nuniform Colors { vec4 tint; };\nout vec4 c;\n"
                       "void main() { c = tint; }\n#endif\n";
    GlslGpuProgramGLES program(api, text, "Tint");
    ASSERT_TRUE(program.IsSupported());
    const GLuint block = glGetUniformBlockIndex(program.GetGLProgram(), "Colors");
    ASSERT_NE(block, GL_INVALID_INDEX);
    glUniformBlockBinding(program.GetGLProgram(), block, 2);
    device.SetCurrentProgramGLES(program.GetGLProgram(), program.GetVertexInputMask());

    const float red[4] = {1, 0, 0, 1};
    const int cb = device.CreateConstantBuffer(GfxDeviceGLES::ConstantBufferKey(42, 16), red);
    EXPECT_EQ(device.CreateConstantBuffer(GfxDeviceGLES::ConstantBufferKey(42, 16), nullptr), cb) << "same key, same buffer";
    EXPECT_NE(device.CreateConstantBuffer(GfxDeviceGLES::ConstantBufferKey(42, 32), nullptr), cb) << "the size is part of the key";
    device.SetConstantBufferBinding(cb, 2);

    VertexChannelsInfo layout;
    layout.channels[0] = {0, 0, 0, 3};
    void* decl = device.GetVertexDeclaration(&layout);
    const Vertex tri[3] = {{-1, -1, 0, {}}, {-1, 3, 0, {}}, {3, -1, 0, {}}};
    GfxBufferDesc vd;
    vd.size = sizeof(tri);
    vd.stride = sizeof(Vertex);
    GfxBuffer* vertices = device.CreateBuffer(vd);
    device.UpdateBuffer(vertices, tri, 0);
    GfxBuffer* streams[1] = {vertices};
    DrawBuffersRange range;
    range.vertexCount = 3;

    auto drawAndRead = [&](uint8_t out[4]) {
        device.BeginFrame();
        Offscreen target(api, 4, 4);
        device.DrawBuffers(nullptr, 0, streams, nullptr, 1, &range, 1, decl);
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
        device.EndFrame();
    };
    uint8_t px[4] = {};
    drawAndRead(px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_FALSE(device.GetConstantBuffer(cb)->dirty);

    EXPECT_TRUE(device.UpdateConstantBuffer(cb, 0, red, sizeof(red)));
    EXPECT_FALSE(device.GetConstantBuffer(cb)->dirty) << "same bytes: nothing to upload";
    const float blue = 1.0f, zero = 0.0f;
    EXPECT_TRUE(device.UpdateConstantBuffer(cb, 8, &blue, 4));
    EXPECT_TRUE(device.UpdateConstantBuffer(cb, 0, &zero, 4));
    EXPECT_TRUE(device.GetConstantBuffer(cb)->dirty);

    // Writes beyond the buffer and bad handles are refused, the copy intact.
    const float big[8] = {};
    EXPECT_FALSE(device.UpdateConstantBuffer(cb, 8, big, sizeof(big)));
    EXPECT_FALSE(device.UpdateConstantBuffer(cb, SIZE_MAX - 2, big, 4));
    EXPECT_FALSE(device.UpdateConstantBuffer(-1, 0, big, 4));
    EXPECT_FALSE(device.UpdateConstantBuffer(99, 0, big, 4));

    // The buffer was used last frame: the new bytes go to a fresh GL buffer.
    const DataBufferGLES* before = device.GetConstantBuffer(cb)->buffer;
    drawAndRead(px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
    EXPECT_NE(device.GetConstantBuffer(cb)->buffer, before) << "orphaned while in flight";
    device.SetCurrentProgramGLES(0, 0);
    EXPECT_TRUE(api.CheckError("constant buffers", __FILE__, __LINE__));
}

namespace
{
decltype(&::glShaderSource) g_RealShaderSource = nullptr;
void BrokenShaderSource(GLuint shader, GLsizei, const GLchar* const*, const GLint*)
{
    const char* text = "this is not GLSL";
    g_RealShaderSource(shader, 1, &text, nullptr);
}
} // namespace

TEST(GlesBlitProgram, CopiesTexturesAndReportsABrokenBuild)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = mesa.Api();

    std::string vs, fs;
    GetBlitProgramSources(kGfxLevelES3, 0, false, vs, fs);
    EXPECT_NE(fs.find("FRAG_COLOR = vec4(c.rgb, 1.0);"), std::string::npos);
    GetBlitProgramSources(kGfxLevelES3, 1, true, vs, fs);
    EXPECT_NE(fs.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);
    EXPECT_NE(fs.find("vec3 LinearToSRGB(vec3 c)"), std::string::npos);
    GetBlitProgramSources(kGfxLevelES2, 0, false, vs, fs);
    EXPECT_EQ(vs.find("#version"), std::string::npos);

    // A program that does not build is reported, not kept.
    BlitProgramGLES blit;
    {
        Capture capture;
        g_RealShaderSource = reinterpret_cast<decltype(g_RealShaderSource)>(api.gl.fn[kGLEP_glShaderSource]);
        api.gl.fn[kGLEP_glShaderSource] = reinterpret_cast<void*>(&BrokenShaderSource);
        EXPECT_FALSE(blit.Create(device, 0, false));
        api.gl.fn[kGLEP_glShaderSource] = reinterpret_cast<void*>(g_RealShaderSource);
        EXPECT_EQ(blit.program, 0u);
        EXPECT_EQ(blit.vertexBuffer, 0u);
        bool reported = false;
        for (const LoggedEntry& e : Logged())
            reported |= e.message.find("Blit program: shader compilation failed") != std::string::npos;
        EXPECT_TRUE(reported);
    }
    ASSERT_TRUE(blit.Create(device, 1, false));
    const uint32_t first = blit.program;
    EXPECT_TRUE(blit.Create(device, 0, true));
    EXPECT_EQ(blit.program, first) << "a built record is not rebuilt";

    // A 4x4 texture of four coloured quadrants.
    uint8_t texels[4 * 4 * 4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* t = &texels[(y * 4 + x) * 4];
            t[0] = x < 2 ? 255 : 0;
            t[1] = y < 2 ? 255 : 0;
            t[2] = (x >= 2 && y >= 2) ? 255 : 0;
            t[3] = 128;
        }
    const TextureID texId = 777;
    const uint32_t tex = TextureIdMapGLES::QueryOrCreate(api, GL_TEXTURE_2D, texId)->texture;
    api.CreateTexture(tex, GL_TEXTURE_2D, 8, 1, 4, 4, 1);
    api.UploadTexture(tex, GL_TEXTURE_2D, 8, 0, 0, 4, 4, 1, sizeof(texels), texels);
    api.BindTexture(0, tex, GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::vector<uint8_t> px(4 * 4 * 4);
    {
        Offscreen target(api, 4, 4);
        const float clear[4] = {0, 0, 0, 0};
        device.Clear(1, clear, 1.0f, 0);
        blit.DrawFull(device, 9999); // no record: nothing drawn
        glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        EXPECT_EQ(px[3], 0) << "an unknown id draws nothing";
        blit.DrawFull(device, texId);
        glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    EXPECT_EQ(px, std::vector<uint8_t>(texels, texels + sizeof(texels))) << "alpha kept in mode 1";
    WritePng("GlesBlit_Full", 4, 4, px);

    // One quadrant into the lower-left 2x2 pixels; viewport and scissor kept.
    RectInt viewport{0, 0, 4, 4}, scissor{1, 1, 2, 2};
    device.SetViewport(viewport);
    device.SetScissorRect(scissor);
    {
        Offscreen target(api, 4, 4);
        device.DisableScissor();
        const float black[4] = {0, 0, 0, 1};
        device.Clear(1, black, 1.0f, 0);
        device.SetScissorRect(scissor);
        blit.DrawRect(device, 4, 4, texId, 2, 2, 2, 2, RectInt{0, 0, 2, 2});
        glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    EXPECT_EQ(device.GetViewport(), viewport);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect(), scissor);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255) << "texel (2, 2) is blue";
    EXPECT_EQ(px[(3 * 4 + 3) * 4 + 2], 0) << "outside the destination stays black";

    blit.Release(device);
    EXPECT_EQ(blit.program, 0u);
    EXPECT_EQ(blit.indexBuffer, 0u);
    EXPECT_EQ(blit.blendState, nullptr);
    device.DeleteTexture(texId);
    EXPECT_TRUE(api.CheckError("blit", __FILE__, __LINE__));
}

TEST(GlesDraw, IndirectArgumentsComeFromAComputeBuffer)
{
    DeviceOnMesa mesa(3, 11, 4); // ES 3.1: indirect draws
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = mesa.Api();
    GlslGpuProgramGLES program(api, ReadShader("VertexColor.glsl"), "VertexColor");
    ASSERT_TRUE(program.IsSupported());
    device.SetCurrentProgramGLES(program.GetGLProgram(), program.GetVertexInputMask());
    VertexChannelsInfo layout;
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[3] = {0, 12, 2, 4};
    void* decl = device.GetVertexDeclaration(&layout);

    const Vertex tri[3] = {{-1, -1, 0, {255, 0, 255, 255}}, {-1, 3, 0, {255, 0, 255, 255}}, {3, -1, 0, {255, 0, 255, 255}}};
    GfxBufferDesc vd;
    vd.size = sizeof(tri);
    vd.stride = sizeof(Vertex);
    GfxBuffer* vertices = device.CreateBuffer(vd);
    device.UpdateBuffer(vertices, tri, 0);
    const uint16_t idx[3] = {0, 1, 2};
    GfxBufferDesc id;
    id.size = sizeof(idx);
    id.stride = 2;
    id.target = kGfxBufferTargetIndex;
    GfxBuffer* index = device.CreateBuffer(id);
    device.UpdateBuffer(index, idx, 0);
    // Indexed arguments at offset 0 (count, instances, first, base, base
    // instance) and array arguments at 20 (count, instances, first, base instance).
    const uint32_t words[9] = {3, 1, 0, 0, 0, 3, 1, 0, 0};
    GfxBufferDesc ad;
    ad.size = sizeof(words);
    ad.target = 1u << 8; // indirect arguments
    ad.bufferId = 5;
    GfxBuffer* argsBuffer = device.CreateBuffer(ad);
    device.UpdateBuffer(argsBuffer, words, 0);
    GfxBuffer* streams[1] = {vertices};

    struct Case { GfxBuffer* index; ComputeBufferID args; uint32_t offset; bool drawn; };
    const Case cases[] = {{index, 5, 0, true}, {nullptr, 5, 20, true}, {index, 6, 0, false}};
    for (const Case& c : cases)
    {
        uint8_t px[4] = {};
        const uint32_t before = device.GetFrameStats().drawCalls;
        {
            Offscreen target(api, 4, 4);
            const float black[4] = {0, 0, 0, 1};
            device.Clear(1, black, 1.0f, 0);
            device.DrawBuffersIndirect(c.index, 0, streams, nullptr, 1, c.args, c.offset, decl);
            glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
        EXPECT_EQ(px[0], c.drawn ? 255 : 0) << c.args << "/" << c.offset;
        EXPECT_EQ(px[2], c.drawn ? 255 : 0);
        EXPECT_EQ(device.GetFrameStats().drawCalls - before, c.drawn ? 1u : 0u);
    }
    device.SetCurrentProgramGLES(0, 0);
    EXPECT_TRUE(api.CheckError("indirect", __FILE__, __LINE__));
}

TEST(GlesTextureIds, RecordsLiveInTheIdMapAndIdsBeyondItAreRefused)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = mesa.Api();
    const TextureID id = 4321;
    EXPECT_EQ(TextureIdMapGLES::Query(id), nullptr);
    TextureGLES* record = TextureIdMapGLES::QueryOrCreate(api, GL_TEXTURE_2D, id);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->texture, 0u);
    EXPECT_EQ(TextureIdMapGLES::Query(id), record);
    EXPECT_EQ(TextureIdMapGLES::QueryOrCreate(api, GL_TEXTURE_CUBE_MAP, id), record);
    EXPECT_EQ(record->target, uint32_t(GL_TEXTURE_2D)) << "a named texture keeps its target";

    // Mips regenerate on the record's texture: level 1 gets the average.
    api.CreateTexture(record->texture, GL_TEXTURE_2D, 8, 2, 2, 2, 1);
    const uint8_t grey[16] = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    api.UploadTexture(record->texture, GL_TEXTURE_2D, 8, 0, 0, 2, 2, 1, sizeof(grey), grey);
    device.GenerateMips(id);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->texture, 1);
    uint8_t px[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_NEAR(px[0], 128, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    device.InvalidateState(); // the test bound a framebuffer behind the call layer

    // Deletion frees the GL texture and the record; a second one is a no-op.
    const uint32_t name = record->texture;
    device.DeleteTexture(id);
    EXPECT_EQ(TextureIdMapGLES::Query(id), nullptr);
    EXPECT_FALSE(glIsTexture(name));
    device.DeleteTexture(id);

    // Beyond the map: logged, and no record that nobody could free.
    {
        Capture capture;
        EXPECT_EQ(TextureIdMapGLES::QueryOrCreate(api, GL_TEXTURE_2D, 0x100000), nullptr);
        EXPECT_EQ(TextureIdMapGLES::Query(0x100000), nullptr);
        device.DeleteTexture(0x100000);
        bool logged = false;
        for (const LoggedEntry& e : Logged())
            logged |= e.message.find("Resource ID out of range in GetResource: 1048576 (max is 1048575)") != std::string::npos;
        EXPECT_TRUE(logged);
    }
    EXPECT_TRUE(api.CheckError("texture ids", __FILE__, __LINE__));
}
