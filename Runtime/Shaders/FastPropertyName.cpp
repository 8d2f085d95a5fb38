#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <link.h>
#include <pthread.h>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace
{
const char kNonInit[] = "<noninit>";

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct Registry
{
    std::map<const char*, int, NameLess> map;  // owns the name copies
    std::vector<const char*> names;            // run-time names by serial
    int nextSerial = 0;
};

struct DeferredName
{
    int* id;
    const char* name;
};

std::atomic<Registry*> s_Registry{nullptr};
std::mutex s_StartMutex;  // start-up and clean-up
ReadWriteSpinLock s_Lock;

// Requests made before the registry existed. The list grows as needed (the
// fixed table of 500 would otherwise have to refuse the 501st static id), and
// it is kept after start-up so a restart resolves the same ids again.
std::vector<DeferredName>& DeferredNames()
{
    static std::vector<DeferredName>* list = new std::vector<DeferredName>();
    return *list;
}

// Remembers a static id so that every start-up resolves it again; an id
// initialised twice keeps one entry with its latest name.
void RememberStaticName(int* id, const char* name)
{
    static std::unordered_map<int*, size_t>* positions = new std::unordered_map<int*, size_t>();
    std::vector<DeferredName>& list = DeferredNames();
    auto it = positions->find(id);
    if (it != positions->end())
    {
        list[it->second].name = name;
        return;
    }
    positions->emplace(id, list.size());
    list.push_back({id, name});
}

// Whether an id lives in static storage (a writable loaded segment of the
// executable or of a shared library), as opposed to a stack or heap object
// that may be gone by the next start-up.
struct AddressRange
{
    uintptr_t begin, end;
};
struct StaticSegments
{
    std::mutex mutex;
    std::vector<AddressRange> ranges;
    unsigned long long loadCount = ~0ull;
};

StaticSegments& Segments()
{
    static StaticSegments* segments = new StaticSegments();
    return *segments;
}

int ReadLoadCount(dl_phdr_info* info, size_t, void* data)
{
    *static_cast<unsigned long long*>(data) = info->dlpi_adds;
    return 1;  // the first object is enough
}

int CollectWritableSegments(dl_phdr_info* info, size_t, void* data)
{
    auto* ranges = static_cast<std::vector<AddressRange>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) != 0)
            ranges->push_back({uintptr_t(info->dlpi_addr + ph.p_vaddr), uintptr_t(info->dlpi_addr + ph.p_vaddr + ph.p_memsz)});
    }
    return 0;
}

bool OnThisThreadsStack(uintptr_t address)
{
    thread_local uintptr_t low = 0, high = 0;
    if (high == 0)
    {
        pthread_attr_t attr;
        high = 1;
        if (pthread_getattr_np(pthread_self(), &attr) == 0)
        {
            void* base = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &base, &size) == 0)
                low = uintptr_t(base), high = low + size;
            pthread_attr_destroy(&attr);
        }
    }
    return address >= low && address < high;
}

bool IsStaticStorage(const void* p)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (OnThisThreadsStack(address))
        return false;
    StaticSegments& s = Segments();
    std::lock_guard<std::mutex> lock(s.mutex);
    unsigned long long loadCount = 0;
    dl_iterate_phdr(ReadLoadCount, &loadCount);
    if (loadCount != s.loadCount)
    {
        s.ranges.clear();
        dl_iterate_phdr(CollectWritableSegments, &s.ranges);
        s.loadCount = loadCount;
    }
    for (const AddressRange& r : s.ranges)
        if (address >= r.begin && address < r.end)
            return true;
    return false;
}

char* CopyName(const char* name)
{
    const size_t n = std::strlen(name) + 1;
    char* copy = new char[n];
    std::memcpy(copy, name, n);
    return copy;
}

int Intern(const char* name)
{
    if (std::strcmp(name, kNonInit) == 0)
        return -1;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        const Registry* r = s_Registry.load(std::memory_order_relaxed);
        auto it = r->map.find(name);
        if (it != r->map.end())
            return it->second;
    }
    int builtin = -1;
    uint32_t tag = 0;
    if (IsBuiltinVectorParam(name, &builtin))
        tag = FastPropertyName::kBuiltinVectorMarker;
    else if (IsBuiltinMatrixParam(name, &builtin))
        tag = FastPropertyName::kBuiltinMatrixMarker;
    else if (IsBuiltinTexParam(name, &builtin))
        tag = FastPropertyName::kBuiltinTextureMarker;

    char* copy = CopyName(name);
    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    Registry& r = *s_Registry.load(std::memory_order_relaxed);
    const int id = tag != 0 ? int(tag | uint32_t(builtin)) : r.nextSerial;
    auto inserted = r.map.emplace(copy, id);
    if (!inserted.second)
    {
        // Another thread interned the name since the shared lookup.
        delete[] copy;
        return inserted.first->second;
    }
    if (tag == 0)
    {
        r.names.push_back(copy);
        ++r.nextSerial;
    }
    return id;
}

void StaticInitializeThunk(void*) { FastPropertyName::StaticInitialize(); }
void StaticCleanupThunk(void*) { FastPropertyName::StaticCleanup(); }
RuntimeInitializeAndCleanupHandle s_RegistryInit(StaticInitializeThunk, StaticCleanupThunk, 0);
}  // namespace

void FastPropertyName::StaticInitialize()
{
    std::lock_guard<std::mutex> start(s_StartMutex);
    if (s_Registry.load(std::memory_order_acquire) != nullptr)
        return;
    BuiltinShaderParamNames::Initialize();
    s_Registry.store(new Registry(), std::memory_order_release);
    Intern("");  // serial 0
    const std::vector<DeferredName>& deferred = DeferredNames();
    for (size_t i = 0; i < deferred.size(); ++i)
        *deferred[i].id = Intern(deferred[i].name ? deferred[i].name : "");
}

void FastPropertyName::StaticCleanup()
{
    std::lock_guard<std::mutex> start(s_StartMutex);
    Registry* r = s_Registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        s_Registry.store(nullptr, std::memory_order_release);
    }
    for (auto& entry : r->map)
        delete[] entry.first;
    delete r;
    BuiltinShaderParamNames::Cleanup();
}

bool FastPropertyName::IsRegistryLive()
{
    return s_Registry.load(std::memory_order_acquire) != nullptr;
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
        name = "";
    const bool isStatic = IsStaticStorage(this);
    if (isStatic)
    {
        // Static ids are resolved again at every start-up (serials restart).
        std::lock_guard<std::mutex> start(s_StartMutex);
        RememberStaticName(&index, name);
        if (s_Registry.load(std::memory_order_acquire) == nullptr)
        {
            index = -1;  // resolved when the registry starts
            return;
        }
    }
    if (s_Registry.load(std::memory_order_acquire) == nullptr)
    {
        // Ids on the stack or heap cannot wait for start-up (their storage
        // may be gone by then), so their first use starts the registry.
        StaticInitialize();
    }
    index = Intern(name);
}

const char* FastPropertyName::GetName(int id)
{
    if (id == -1)
        return kNonInit;
    const uint32_t kind = uint32_t(id) >> 30;
    const int builtin = int(uint32_t(id) & kBuiltinIndexMask);
    switch (kind)
    {
    case 1: return BuiltinShaderParamNames::GetVectorParamName(builtin);
    case 2: return BuiltinShaderParamNames::GetMatrixParamName(builtin);
    case 3: return BuiltinShaderParamNames::GetTextureParamName(builtin);
    default: break;
    }
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    const Registry* r = s_Registry.load(std::memory_order_relaxed);
    if (r == nullptr || size_t(id) >= r->names.size())
        return kNonInit;
    return r->names[size_t(id)];
}

const char* FastPropertyName::GetName() const
{
    return GetName(index);
}

int FastPropertyName::FromName(const char* name)
{
    FastPropertyName temp;
    temp.Init(name);
    return temp.index;
}

uint32_t ComputePropertyNameHash(const char* name)
{
    if (name == nullptr)
        name = "";
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc) & 0x0FFFFFFFu;
}

int FastPropertyName::FindByNameHash(uint32_t hash)
{
    int result = -1;
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    const Registry* r = s_Registry.load(std::memory_order_relaxed);
    if (r == nullptr)
        return -1;
    for (const auto& entry : r->map)
        if (ComputePropertyNameHash(entry.first) == hash)
            result = entry.second;
    return result;
}

namespace BuiltinShaderParamNames
{
int FindVectorParam(const char* name)
{
    int index = -1;
    return IsBuiltinVectorParam(name, &index) ? index : -1;
}
int FindMatrixParam(const char* name)
{
    int index = -1;
    return IsBuiltinMatrixParam(name, &index) ? index : -1;
}
int FindTextureParam(const char* name)
{
    int index = -1;
    return IsBuiltinTexParam(name, &index) ? index : -1;
}
const char* GetVectorParamName(int index) { return GetBuiltinVectorParamName(index); }
const char* GetMatrixParamName(int index) { return GetBuiltinMatrixParamName(index); }
const char* GetTextureParamName(int index) { return GetBuiltinTexParamName(index); }
}  // namespace BuiltinShaderParamNames
