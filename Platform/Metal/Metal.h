#pragma once
// Recording stand-in of the Metal framework and its layer: devices, textures,
// command queues and buffers, and a layer that hands out drawables. Nothing is
// drawn; every call that would reach the GPU is appended to a call log that
// tests read. Whether a device exists is scripted (none by default, as on a
// machine without Metal).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum MTLPixelFormat : std::uint32_t {
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
};
enum MTLTextureType : std::uint32_t { MTLTextureType2D = 2, MTLTextureType2DMultisample = 4 };
enum MTLStorageMode : std::uint32_t { MTLStorageModeShared = 0, MTLStorageModePrivate = 2, MTLStorageModeMemoryless = 3 };

struct MTLTextureDescriptor {
    std::uint32_t textureType = MTLTextureType2D;
    std::uint32_t pixelFormat = MTLPixelFormatBGRA8Unorm;
    std::uint32_t width = 1, height = 1, depth = 1;
    std::uint32_t mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
    std::uint32_t usage = 0;
    std::uint32_t storageMode = MTLStorageModePrivate;
};

class MTLTexture {
public:
    explicit MTLTexture(const MTLTextureDescriptor& d) : descriptor(d) {}
    MTLTextureDescriptor descriptor;
    std::string label;
    int purgeableState = 0; // 0 keep, 1 empty
    std::uint32_t width() const { return descriptor.width; }
    std::uint32_t height() const { return descriptor.height; }
    std::uint32_t sampleCount() const { return descriptor.sampleCount; }
    std::uint32_t pixelFormat() const { return descriptor.pixelFormat; }
    std::uint32_t storageMode() const { return descriptor.storageMode; }
};
using MTLTexturePtr = std::shared_ptr<MTLTexture>;

class CAMetalDrawable;
class MTLCommandBuffer {
public:
    void presentDrawable(std::shared_ptr<CAMetalDrawable> drawable, double afterMinimumDuration = 0.0);
    void enqueue();
    void commit();
    bool committed = false;
};
using MTLCommandBufferPtr = std::shared_ptr<MTLCommandBuffer>;

class MTLCommandQueue {
public:
    MTLCommandBufferPtr commandBuffer() { return std::make_shared<MTLCommandBuffer>(); }
};
using MTLCommandQueuePtr = std::shared_ptr<MTLCommandQueue>;

class MTLDevice {
public:
    std::string name = "Quelt Recording Metal Device";
    std::uint32_t maxSampleCount = 4;
    bool supportsTextureSampleCount(std::uint32_t n) const { return n >= 1 && n <= maxSampleCount && (n & (n - 1)) == 0; }
    MTLTexturePtr newTextureWithDescriptor(const MTLTextureDescriptor& d);
    MTLCommandQueuePtr newCommandQueue() { return std::make_shared<MTLCommandQueue>(); }
};
using MTLDevicePtr = std::shared_ptr<MTLDevice>;

class CAMetalDrawable {
public:
    MTLTexturePtr texture;
    bool presented = false;
};
using CAMetalDrawablePtr = std::shared_ptr<CAMetalDrawable>;

class CAMetalLayer {
public:
    MTLDevicePtr device;
    std::uint32_t pixelFormat = MTLPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    bool opaque = true;
    double drawableWidth = 0, drawableHeight = 0;
    // Null when no drawable can be had (no device, zero size, or scripted off).
    CAMetalDrawablePtr nextDrawable();
    bool drawablesAvailable = true;
    int drawablesHandedOut = 0;
    std::mutex monitor; // the layer object's monitor lock
};
using CAMetalLayerPtr = std::shared_ptr<CAMetalLayer>;

// The system default device: null unless a test or the process enabled Metal.
MTLDevicePtr MTLCreateSystemDefaultDevice();
void MetalStandInSetDeviceAvailable(bool available);
bool MetalStandInDeviceAvailable();

// The call log ("newTexture 80 750x1334 label", "present", "commit", ...).
std::vector<std::string> MetalCallLog();
void MetalCallLogClear();
void MetalCallLogAppend(std::string line);

} // namespace platform
