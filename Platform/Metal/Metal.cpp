#include "Platform/Metal/Metal.h"

#include <atomic>

namespace platform {

namespace {
std::mutex g_LogMutex;
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}
std::atomic<bool> g_Available{false};
} // namespace

void MetalCallLogAppend(std::string line)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    Log().push_back(std::move(line));
}

std::vector<std::string> MetalCallLog()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    return Log();
}

void MetalCallLogClear()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    Log().clear();
}

MTLTexturePtr MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& d)
{
    MetalCallLogAppend("newTexture " + std::to_string(d.pixelFormat) + " " + std::to_string(d.width) + "x" +
                       std::to_string(d.height) + " samples " + std::to_string(d.sampleCount));
    return std::make_shared<MTLTexture>(d);
}

void MTLCommandBuffer::presentDrawable(std::shared_ptr<CAMetalDrawable> drawable, double afterMinimumDuration)
{
    if (!drawable)
        return;
    drawable->presented = true;
    MetalCallLogAppend("presentDrawable " + std::to_string(afterMinimumDuration));
}

void MTLCommandBuffer::enqueue() { MetalCallLogAppend("enqueue"); }

void MTLCommandBuffer::commit()
{
    committed = true;
    MetalCallLogAppend("commit");
}

CAMetalDrawablePtr CAMetalLayer::nextDrawable()
{
    if (!device || !drawablesAvailable || drawableWidth < 1 || drawableHeight < 1)
        return nullptr;
    MTLTextureDescriptor d;
    d.pixelFormat = pixelFormat;
    d.width = static_cast<std::uint32_t>(drawableWidth);
    d.height = static_cast<std::uint32_t>(drawableHeight);
    d.usage = 5;
    auto drawable = std::make_shared<CAMetalDrawable>();
    drawable->texture = std::make_shared<MTLTexture>(d);
    ++drawablesHandedOut;
    MetalCallLogAppend("nextDrawable");
    return drawable;
}

MTLDevicePtr MTLCreateSystemDefaultDevice()
{
    if (!g_Available.load())
        return nullptr;
    static MTLDevicePtr device = std::make_shared<MTLDevice>();
    return device;
}

void MetalStandInSetDeviceAvailable(bool available) { g_Available.store(available); }
bool MetalStandInDeviceAvailable() { return g_Available.load(); }

} // namespace platform
