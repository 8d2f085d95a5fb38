#pragma once
// Memory under labels. Every engine allocation and free names a memory label;
// the memory manager routes each request to the allocator that serves the label.
// The manager is built on first use inside a static arena, so static
// constructors of any unit may allocate.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"

// A 32-bit label number: 0-155 are built in (0-8 temporary, 9 opens the regular
// ones), 156 and above are custom labels registered at run time.
enum MemLabelIdentifier : uint32_t
{
#define QUELT_DECLARE_MEM_LABEL(name, number) kMem##name = number,
    QUELT_BUILTIN_MEMORY_LABELS(QUELT_DECLARE_MEM_LABEL)
#undef QUELT_DECLARE_MEM_LABEL
    kMemLabelCount = 156,
    kMemFirstCustomLabel = 156,
    kMemLastTempLabel = 8,
};

// Name of a label for reports: "Custom" for numbers above 155.
const char* GetMemLabelName(MemLabelIdentifier label);

// Options passed with every allocate and reallocate: a bit set.
typedef uint32_t AllocateOptions;
enum : uint32_t
{
    kAllocateOptionNone = 0,
    // Return null instead of stopping the process when memory runs out.
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0,
};

class BaseAllocator;
class Mutex;
template<class T> class TLSAllocator;
class StackAllocator;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kMaxCustomLabels = 512;
    static constexpr size_t kArenaSize = 24448;

    void* Allocate(size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options = kAllocateOptionNone,
                   const char* file = nullptr, int line = 0);
    void* Reallocate(void* ptr, size_t size, size_t align, MemLabelIdentifier label,
                     AllocateOptions options = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, MemLabelIdentifier label);

    BaseAllocator* GetAllocator(MemLabelIdentifier label);
    static MemLabelIdentifier GetCorrespondingLabel(MemLabelIdentifier label);
    BaseAllocator* FindAllocatorContaining(const void* ptr);
    BaseAllocator* GetAllocatorByIndex(int index);
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetInitialAllocator() { return m_InitialAllocator; }
    BaseAllocator* GetPerThreadAllocator();

    static void ThreadInitialize(size_t stackAllocatorSize);
    static void ThreadCleanup();
    void FrameMaintenance(bool cleanup);

    size_t GetTotalAllocatedMemory();
    // Called by object loading around a batch; nothing to do on this platform.
    void StartLoadingBatch() {}
    void EndLoadingBatch() {}

    // Custom labels: an allocator registered here serves the returned label
    // (156 + table index) until it is released. kMemDefault when the table is full.
    MemLabelIdentifier RegisterCustomLabel(BaseAllocator* allocator);
    void ReleaseCustomLabel(MemLabelIdentifier label);

    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }
    bool IsDebugAllocatorForAll() const { return m_DebugAllocatorForAll.load(std::memory_order_relaxed); }
    int GetPreInitializationTempAllocationCount() const { return m_PreInitTempAllocations.load(); }

    // Out-of-memory report: builds the text and logs it as a fatal error.
    void OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file);

    // Places an object of the manager's own inside the static arena.
    static void* AllocateInArena(size_t size, size_t align);

private:
    friend MemoryManager& GetMemoryManager();
    MemoryManager();
    void InitializeMainThread();
    void InitializeDefaultAllocators();
    void AddAllocator(BaseAllocator* allocator);
    void FreeBySearch(void* ptr);
    void* MoveToLabel(void* ptr, size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options,
                      const char* file, int line);
    bool CheckSizeOverflow(size_t size, size_t align, AllocateOptions options);
    void DoThreadInitialize(size_t stackAllocatorSize);
    void DoThreadCleanup();

    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemLabelIdentifier substitute;
    };

    bool m_MainThreadInitialized = false;
    std::atomic<bool> m_Initialized{false};
    std::atomic<bool> m_DebugAllocatorForAll{false};
    BaseAllocator* m_InitialAllocator = nullptr;
    TLSAllocator<StackAllocator>* m_PerThreadAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_NumAllocators = 0;
    LabelEntry m_Labels[kMemLabelCount] = {};
    std::atomic<int> m_PreInitTempAllocations{0};
    Mutex* m_CustomLabelMutex = nullptr;
    uintptr_t m_CustomLabels[kMaxCustomLabels] = {};
    uintptr_t m_FirstFreeCustomLabel = 0;
    int m_NumCustomLabels = 0;
};

// The manager, built in the static arena on the first call.
MemoryManager& GetMemoryManager();

void* MallocWithLabel(size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options, const char* file,
                      int line);
void* MallocAlignedWithLabel(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line);
void* ReallocWithLabel(void* ptr, size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options,
                       const char* file, int line);
void FreeWithLabel(void* ptr, MemLabelIdentifier label);
void FreeWithLabelNoThrow(void* ptr, MemLabelIdentifier label) noexcept;
// count x elementSize bytes, cleared; an overflowing product is treated like
// the allocator's size overflow (warning and null with the may-fail option,
// otherwise fatal).
void* CallocWithLabel(size_t count, size_t elementSize, size_t align, MemLabelIdentifier label,
                      AllocateOptions options, const char* file, int line);

// What the global operator new and delete do (exposed for tests, since a
// sanitizer's own operators replace ours in instrumented builds).
void* QueltOverloadedNew(size_t size, bool isArray, bool nothrow, size_t align = 16);
void QueltOverloadedDelete(void* ptr) noexcept;

// Call-site conveniences.
#define QUELT_MALLOC(label, size) MallocWithLabel((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define QUELT_MALLOC_ALIGNED(label, size, align) MallocWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define QUELT_MALLOC_NULL(label, size) MallocWithLabel((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define QUELT_CALLOC(label, count, size) CallocWithLabel((count), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define QUELT_REALLOC(label, ptr, size) ReallocWithLabel((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define QUELT_REALLOC_ALIGNED(label, ptr, size, align) ReallocWithLabel((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define QUELT_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Objects under a label: QUELT_NEW(Foo, kMemDefault)(args...), QUELT_DELETE(p, kMemDefault).
#define QUELT_NEW(type, label) new (MallocWithLabel(sizeof(type), alignof(type) > 16 ? alignof(type) : 16, (label), kAllocateOptionNone, __FILE__, __LINE__)) type
#define QUELT_DELETE(ptr, label) QueltDeleteWithLabel((ptr), (label))

template<class T>
inline void QueltDeleteWithLabel(T* ptr, MemLabelIdentifier label)
{
    if (ptr == nullptr)
        return;
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = const_cast<void*>(dynamic_cast<const volatile void*>(ptr));
    else
        block = const_cast<void*>(static_cast<const volatile void*>(ptr));
    ptr->~T();
    FreeWithLabel(block, label);
}
