#include "Runtime/Math/Random/Random.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

float RangedRandom(Rand& r, float min, float max)
{
    float f = r.GetFloat();
    return f * min + (1.0f - f) * max;
}

int RangedRandom(Rand& r, int min, int max)
{
    if (min < max)
        return int(uint32_t(min) + r.Get() % (uint32_t(max) - uint32_t(min)));
    if (min > max)
        return int(uint32_t(min) - r.Get() % (uint32_t(min) - uint32_t(max)));
    return min;
}

#ifndef QUELT_SOURCE_REVISION
#define QUELT_SOURCE_REVISION "0"
#endif

namespace
{
Rand* s_GlobalRandom = nullptr;
std::atomic<int64_t> s_SeedCounter{0};

// The release string with its source revision, part of the fallback entropy.
const char kBuildIdentification[] = "4027.1.16e2_" QUELT_SOURCE_REVISION;

bool ReadDevice(const char* path, int flags, unsigned char* out, size_t size)
{
    int fd = ::open(path, flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return done == size;
}

struct Hash128
{
    uint64_t low, high;
};

// Fallback entropy only: a 128-bit hash of the record.
Hash128 HashBytes(const void* data, size_t size)
{
    XXH128_hash_t h = XXH3_128bits(data, size);
    return {h.low64, h.high64};
}

uint64_t Fold(const Hash128& h)
{
    return h.low ^ h.high;
}

std::string DeviceVendorIdentifier()
{
    // The machine id stands in for the device's vendor identifier.
    int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    ::close(fd);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}
}  // namespace

void FillRandomSeed(Rand& state)
{
    unsigned char bytes[16];
    bool ok = ReadDevice("/dev/urandom", 0, bytes, sizeof(bytes));
    if (!ok)
        ok = ReadDevice("/dev/random", O_NONBLOCK, bytes, sizeof(bytes));
    if (!ok)
    {
        struct timespec wall, mono;
        clock_gettime(CLOCK_REALTIME, &wall);
        clock_gettime(CLOCK_MONOTONIC, &mono);
        const std::string vendor = DeviceVendorIdentifier();
        int64_t record[6];
        // Wall-clock time in 100-nanosecond ticks, monotonic ticks, build,
        // counter, process id, device.
        record[0] = int64_t(wall.tv_sec) * 10000000 + wall.tv_nsec / 100;
        record[1] = int64_t(mono.tv_sec) * 1000000000 + mono.tv_nsec;
        record[2] = int64_t(Fold(HashBytes(kBuildIdentification, sizeof(kBuildIdentification) - 1)));
        record[3] = s_SeedCounter.fetch_add(1) + 1;
        record[4] = int64_t(::getpid());
        record[5] = int64_t(Fold(HashBytes(vendor.data(), vendor.size())));
        Hash128 h = HashBytes(record, sizeof(record));
        std::memcpy(bytes, &h.low, 8);
        std::memcpy(bytes + 8, &h.high, 8);
    }
    std::memcpy(&state.x, bytes + 0, 4);
    std::memcpy(&state.y, bytes + 4, 4);
    std::memcpy(&state.z, bytes + 8, 4);
    std::memcpy(&state.w, bytes + 12, 4);
}

void CreateGlobalRandom()
{
    if (s_GlobalRandom)
        return;
    void* memory = MallocWithLabel(sizeof(Rand), alignof(Rand), kMemUtility, kAllocateOptionNone,
                                   "Runtime/Math/Random/rand", __LINE__);
    Rand* r = new (memory) Rand(0);
    FillRandomSeed(*r);
    s_GlobalRandom = r;
}

void DestroyGlobalRandom()
{
    if (!s_GlobalRandom)
        return;
    FreeWithLabel(s_GlobalRandom, kMemUtility);
    s_GlobalRandom = nullptr;
}

namespace
{
void CreateGlobalRandomCallback(void*)
{
    CreateGlobalRandom();
}

void DestroyGlobalRandomCallback(void*)
{
    DestroyGlobalRandom();
}

RuntimeInitializeAndCleanup s_GlobalRandomRecord;
}  // namespace

void RegisterGlobalRandom()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterRuntimeInitializeAndCleanup(&s_GlobalRandomRecord, CreateGlobalRandomCallback, DestroyGlobalRandomCallback,
                                        0, nullptr);
}

namespace
{
// At static initialisation the generator joins the engine's start-up list:
// start-up creates it, shutdown frees it.
struct GlobalRandomRegistration
{
    GlobalRandomRegistration() { RegisterGlobalRandom(); }
    ~GlobalRandomRegistration() { UnregisterRuntimeInitializeAndCleanup(&s_GlobalRandomRecord); }
} s_GlobalRandomRegistration;
}  // namespace

Rand& GetGlobalRandom()
{
    // Engine start-up creates it; a call before that (a tool, a test) gets a
    // seeded generator rather than a null reference.
    if (!s_GlobalRandom)
        CreateGlobalRandom();
    return *s_GlobalRandom;
}
