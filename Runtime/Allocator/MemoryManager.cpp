#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/QueltDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

static const char* const kMemoryManagerFile = "./Runtime/Allocator/MemoryManager.cpp";

namespace
{
// The manager and its built-in allocators live here, handed out front to back.
// Zero-initialised static storage: usable before any constructor has run.
alignas(64) unsigned char s_Arena[MemoryManager::kArenaSize];
size_t s_ArenaUsed = 0;
// Arena position after the manager and its initial allocator: the built
// allocators of one engine run start here.
size_t s_ArenaBuiltAllocatorsMark = 0;
// 0 not built, 1 being built, 2 ready.
std::atomic<int> s_ManagerState{0};
MemoryManager* s_Manager = nullptr;
// For each built-in label, its allocator when that is a heap allocator the
// entry points serve through their inlined fast paths; null otherwise and
// whenever the manager is not initialized or the debug allocator serves all.
std::atomic<BaseAllocator*> s_FastHeapAllocators[kMemLabelCount];
// Changes whenever the table above does: the threads' own copies below are
// then stale.
std::atomic<uint32_t> s_FastHeapGeneration{1};

static_assert(kMemLabelCount <= ThreadBlockCache::kMaxLabels, "the per-thread label view holds every built-in label");
using ThreadHeapLabel = ThreadBlockCache::ThreadCaches::Label;

void PublishFastHeapAllocators(const MemoryManager& manager, bool publish)
{
    for (uint32_t label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = nullptr;
        if (publish && !manager.IsDebugAllocatorForAll())
        {
            allocator = const_cast<MemoryManager&>(manager).GetAllocator((MemLabelIdentifier)label);
            if (allocator && allocator->GetKind() == BaseAllocator::Kind::kOther)
                allocator = nullptr;
        }
        s_FastHeapAllocators[label].store(allocator, std::memory_order_release);
    }
    s_FastHeapGeneration.fetch_add(1, std::memory_order_acq_rel);
}

inline size_t RoundAlign(size_t align)
{
    return ((align - 1) | 15) + 1;
}

inline bool IsTempLabel(MemLabelIdentifier label)
{
    return (uint32_t)label <= kMemLastTempLabel;
}

template<class T, class... Args>
T* ConstructInArena(Args&&... args)
{
    return new (MemoryManager::AllocateInArena(sizeof(T), alignof(T))) T(static_cast<Args&&>(args)...);
}

size_t PhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return (size_t)pages * (size_t)pageSize / (1024 * 1024);
}
}

void* MemoryManager::AllocateInArena(size_t size, size_t align)
{
    size_t start = (s_ArenaUsed + align - 1) & ~(align - 1);
    if (start + size > kArenaSize)
        __builtin_trap();
    s_ArenaUsed = start + size;
    return s_Arena + start;
}

MemoryManager& GetMemoryManager()
{
    if (__builtin_expect(s_ManagerState.load(std::memory_order_acquire) == 2, 1))
        return *s_Manager;
    int expected = 0;
    if (s_ManagerState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        void* storage = MemoryManager::AllocateInArena(sizeof(MemoryManager), alignof(MemoryManager));
        s_Manager = new (storage) MemoryManager();
        s_ManagerState.store(2, std::memory_order_release);
        return *s_Manager;
    }
    // Another thread is building it: the first allocation of the process is
    // normally alone, but never hand out a half-built manager.
    while (s_ManagerState.load(std::memory_order_acquire) != 2)
        sched_yield();
    return *s_Manager;
}

MemoryManager::MemoryManager()
{
    m_CustomLabelMutex = ConstructInArena<Mutex>();
    m_InitialAllocator = ConstructInArena<IphoneNewLabelAllocator>("IOS new_delete");
    for (int i = 0; i < kMaxCustomLabels; ++i)
        m_CustomLabels[i] = (uintptr_t)(i + 1);
    m_FirstFreeCustomLabel = 0;
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_InitialAllocator, kMemTempLabels};
    s_ArenaBuiltAllocatorsMark = s_ArenaUsed;
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators >= kMaxAllocators)
        __builtin_trap();
    m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::InitializeDefaultAllocators()
{
    BaseAllocator* defaultAllocator = ConstructInArena<QueltDefaultAllocator<LowLevelAllocator>>("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    for (LabelEntry& entry : m_Labels)
        entry.allocator = defaultAllocator;

    const uint32_t blockSize = PhysicalMemoryMB() < 2048 ? 256 * 1024 : 1024 * 1024;
    const uint32_t maxBlocks = 64;
    auto* job1 = ConstructInArena<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 1u, true, "ALLOC_TEMP_JOB_1_FRAME");
    AddAllocator(job1);
    m_Labels[kMemTempJob1Frame].allocator = job1;
    auto* job2 = ConstructInArena<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 2u, true, "ALLOC_TEMP_JOB_2_FRAMES");
    AddAllocator(job2);
    m_Labels[kMemTempJob2Frame].allocator = job2;
    auto* job4 = ConstructInArena<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 4u, true, "ALLOC_TEMP_JOB_4_FRAMES");
    AddAllocator(job4);
    m_Labels[kMemTempJob4Frame].allocator = job4;
    m_Labels[kMemTempJobAlloc].allocator = job4;
    auto* jobAsync = ConstructInArena<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 15u, false, "ALLOC_TEMP_JOB_ASYNC");
    AddAllocator(jobAsync);
    m_Labels[kMemTempJobAsync].allocator = jobAsync;
    m_Labels[kMemTempBackgroundJobAlloc].allocator = jobAsync;

    BaseAllocator* newDelete = ConstructInArena<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDelete);
    m_Labels[kMemNewDelete].allocator = newDelete;

    BaseAllocator* gameObject = ConstructInArena<QueltDefaultAllocator<LowLevelAllocator>>("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    m_Labels[kMemBaseObject].allocator = gameObject;

    BaseAllocator* gfx = ConstructInArena<QueltDefaultAllocator<LowLevelAllocator>>("ALLOC_GFX");
    AddAllocator(gfx);
    for (MemLabelIdentifier label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                                     kMemBatchedGeometry, kMemTexture})
        m_Labels[label].allocator = gfx;

    m_Labels[kMemBootstrap].allocator = m_InitialAllocator;
}

void MemoryManager::InitializeMainThread()
{
    const char* value = nullptr;
    if (CoreRuntimeHasSwitch("debugallocator", &value))
    {
        int mode = 2;
        if (value && value[0] == '0')
            mode = 0;
        else if (value && value[0] == '1')
            mode = 1;
        DebugAllocator* debug = ConstructInArena<DebugAllocator>("ALLOC_DEBUG", mode);
        AddAllocator(debug);
        for (LabelEntry& entry : m_Labels)
            entry.allocator = debug;
        m_DebugAllocatorForAll.store(true, std::memory_order_relaxed);
    }
    else if (!m_DebugAllocatorForAll.load(std::memory_order_relaxed))
    {
        InitializeDefaultAllocators();
    }
    // Looked up for compatibility; the system allocator is not offered here.
    CoreRuntimeHasSwitch("systemallocator", nullptr);

    m_PerThreadAllocator = ConstructInArena<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_Labels[kMemTempAlloc].allocator = m_PerThreadAllocator;
    m_Labels[kMemTempAlloc].substitute = kMemTempJobAlloc;
    AddAllocator(m_PerThreadAllocator);
    m_MainThreadInitialized = true;
    m_Initialized.store(true, std::memory_order_release);
    PublishFastHeapAllocators(*this, true);
}

void MemoryManager::ThreadInitialize(size_t stackAllocatorSize)
{
    GetMemoryManager().DoThreadInitialize(stackAllocatorSize);
}

void MemoryManager::ThreadCleanup()
{
    GetMemoryManager().DoThreadCleanup();
}

void MemoryManager::DoThreadInitialize(size_t stackAllocatorSize)
{
    const bool isMainThread = Thread::CurrentThreadIsMainThread();
    if (isMainThread && !m_MainThreadInitialized)
        InitializeMainThread();
    if (m_DebugAllocatorForAll.load(std::memory_order_relaxed))
        return;
    // Before the main thread set the manager up there is no per-thread
    // allocator to bind to; such a thread's "TempAlloc" goes to "TempOverflow".
    if (m_PerThreadAllocator == nullptr || m_PerThreadAllocator->GetCurrentAllocator() != nullptr)
        return;
    static_assert(sizeof(StackAllocator) <= 256, "stack allocator record must fit its 256 bytes");
    void* memory = Allocate(256, 64, kMemManager, kAllocateOptionNone, kMemoryManagerFile, __LINE__);
    StackAllocator* stack = new (memory)
        StackAllocator(stackAllocatorSize, isMainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD");
    m_PerThreadAllocator->ThreadInitialize(stack);
}

void MemoryManager::DoThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread())
    {
        if (m_PerThreadAllocator)
            m_PerThreadAllocator->ThreadCleanup();
        return;
    }
    if (!m_MainThreadInitialized)
        return;
    PublishFastHeapAllocators(*this, false);
    m_Initialized.store(false, std::memory_order_release);
    m_MainThreadInitialized = false;
    for (LabelEntry& entry : m_Labels)
        entry.allocator = m_InitialAllocator;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    m_PerThreadAllocator = nullptr;
    m_DebugAllocatorForAll.store(false, std::memory_order_relaxed);
    // The destroyed allocators are unreachable now; a later start-up builds its
    // set in the same arena space instead of running past the arena's end.
    s_ArenaUsed = s_ArenaBuiltAllocatorsMark;
}

BaseAllocator* MemoryManager::GetPerThreadAllocator()
{
    return m_PerThreadAllocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelIdentifier label)
{
    if ((uint32_t)label < kMemLabelCount)
    {
        if (m_DebugAllocatorForAll.load(std::memory_order_relaxed) && m_NumAllocators > 0)
            return m_Allocators[0];
        return m_Labels[label].allocator;
    }
    uint32_t index = (uint32_t)label - kMemFirstCustomLabel;
    if (index >= (uint32_t)kMaxCustomLabels)
        return nullptr;
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    uintptr_t value = m_CustomLabels[index];
    return value > (uintptr_t)kMaxCustomLabels ? (BaseAllocator*)value : nullptr;
}

MemLabelIdentifier MemoryManager::GetCorrespondingLabel(MemLabelIdentifier label)
{
    return label == kMemTempAlloc ? kMemTempJobAlloc : label;
}

MemLabelIdentifier MemoryManager::RegisterCustomLabel(BaseAllocator* allocator)
{
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    if (allocator == nullptr || m_FirstFreeCustomLabel >= (uintptr_t)kMaxCustomLabels)
        return kMemDefault;
    uintptr_t index = m_FirstFreeCustomLabel;
    m_FirstFreeCustomLabel = m_CustomLabels[index];
    m_CustomLabels[index] = (uintptr_t)allocator;
    ++m_NumCustomLabels;
    return (MemLabelIdentifier)(kMemFirstCustomLabel + index);
}

void MemoryManager::ReleaseCustomLabel(MemLabelIdentifier label)
{
    uint32_t index = (uint32_t)label - kMemFirstCustomLabel;
    if ((uint32_t)label < kMemFirstCustomLabel || index >= (uint32_t)kMaxCustomLabels)
        return;
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    if (m_CustomLabels[index] <= (uintptr_t)kMaxCustomLabels)
        return;
    m_CustomLabels[index] = m_FirstFreeCustomLabel;
    m_FirstFreeCustomLabel = index;
    --m_NumCustomLabels;
}

BaseAllocator* MemoryManager::FindAllocatorContaining(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsOwnerSearchable() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_InitialAllocator->Contains(ptr))
        return m_InitialAllocator;
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    for (uintptr_t value : m_CustomLabels)
    {
        if (value > (uintptr_t)kMaxCustomLabels && ((BaseAllocator*)value)->Contains(ptr))
            return (BaseAllocator*)value;
    }
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorByIndex(int index)
{
    if (index < m_NumAllocators)
        return index >= 0 ? m_Allocators[index] : nullptr;
    int custom = index - m_NumAllocators;
    if (custom >= kMaxCustomLabels)
        return nullptr;
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    uintptr_t value = m_CustomLabels[custom];
    return value > (uintptr_t)kMaxCustomLabels ? (BaseAllocator*)value : nullptr;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = m_InitialAllocator->GetAllocatedMemorySize();
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    for (uintptr_t value : m_CustomLabels)
        if (value > (uintptr_t)kMaxCustomLabels)
            total += ((BaseAllocator*)value)->GetAllocatedMemorySize();
    return total;
}

bool MemoryManager::CheckSizeOverflow(size_t size, size_t align, AllocateOptions options)
{
    size_t extra = ((align - 1) | 15) + 65537;
    if (size <= SIZE_MAX - extra)
        return true;
    if (options & kAllocateOptionReturnNullIfOutOfMemory)
        CoreRuntimeLogText("Overflow in memory allocator.", kCoreLogWarning, kMemoryManagerFile, __LINE__);
    else
        CoreRuntimeLogText("Overflow in memory allocator.", kCoreLogError | kCoreLogFatal, kMemoryManagerFile,
                           __LINE__);
    return false;
}

void* MemoryManager::Allocate(size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options,
                              const char* file, int line)
{
    if (size == 0)
        size = 1;
    if (align == 0)
        align = 1;
    if (!CheckSizeOverflow(size, align, options))
        return nullptr;
    align = RoundAlign(align);

    BaseAllocator* allocator;
    if (!m_Initialized.load(std::memory_order_acquire))
    {
        if (IsTempLabel(label))
            m_PreInitTempAllocations.fetch_add(1, std::memory_order_relaxed);
        allocator = m_InitialAllocator;
    }
    else if (label == kMemTempAlloc)
    {
        if (void* block = m_PerThreadAllocator->Allocate(size, (int)align))
            return block;
        return Allocate(size, align, kMemTempOverflow, options, file, line);
    }
    else
    {
        allocator = GetAllocator(label);
    }
    void* block = allocator ? allocator->Allocate(size, (int)align) : nullptr;
    if (block || (options & kAllocateOptionReturnNullIfOutOfMemory))
        return block;
    OutOfMemoryError(size, align, label, line, file);
    return nullptr;
}

void MemoryManager::FreeBySearch(void* ptr)
{
    if (BaseAllocator* owner = FindAllocatorContaining(ptr))
        owner->Deallocate(ptr);
    else if (m_Initialized.load(std::memory_order_acquire))
        free(ptr);
}

void MemoryManager::Deallocate(void* ptr, MemLabelIdentifier label)
{
    if (ptr == nullptr)
        return;
    if (!m_Initialized.load(std::memory_order_acquire))
    {
        if (IsTempLabel(label))
            m_PreInitTempAllocations.fetch_sub(1, std::memory_order_relaxed);
        FreeBySearch(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (!m_PerThreadAllocator->TryDeallocate(ptr))
            Deallocate(ptr, kMemTempOverflow);
        return;
    }
    // Any label may free a block of another: the owner is found by search.
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator && allocator->TryDeallocate(ptr))
        return;
    FreeBySearch(ptr);
}

// Moves a block the label's allocator does not own into a new block of the label.
void* MemoryManager::MoveToLabel(void* ptr, size_t size, size_t align, MemLabelIdentifier label,
                                 AllocateOptions options, const char* file, int line)
{
    void* block = Allocate(size, align, label, options, file, line);
    if (!block)
        return nullptr;
    BaseAllocator* owner = FindAllocatorContaining(ptr);
    size_t oldSize;
    if (owner)
        oldSize = owner->GetPtrSize(ptr);
    else if (m_Initialized.load(std::memory_order_acquire))
        oldSize = malloc_usable_size(ptr); // an unknown block is a platform heap block
    else
        oldSize = 0; // a block of allocators already destroyed: its size is unknown
    memcpy(block, ptr, oldSize < size ? oldSize : size);
    if (owner)
        owner->Deallocate(ptr);
    else if (m_Initialized.load(std::memory_order_acquire))
        free(ptr);
    return block;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemLabelIdentifier label,
                                AllocateOptions options, const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    if (align == 0)
        align = 1;
    if (!CheckSizeOverflow(size, align, options))
        return nullptr;
    align = RoundAlign(align);

    void* block;
    if (!m_Initialized.load(std::memory_order_acquire))
    {
        if (!m_InitialAllocator->Contains(ptr))
            return MoveToLabel(ptr, size, align, label, options, file, line);
        block = m_InitialAllocator->Reallocate(ptr, size, (int)align);
    }
    else if (label == kMemTempAlloc)
    {
        block = m_PerThreadAllocator->Reallocate(ptr, size, (int)align);
        if (!block)
            return Reallocate(ptr, size, align, kMemTempOverflow, options, file, line);
        return block;
    }
    else
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (!allocator || !allocator->Contains(ptr))
            return MoveToLabel(ptr, size, align, label, options, file, line);
        block = allocator->Reallocate(ptr, size, (int)align);
        // A temporary label that cannot grow the block retries under
        // "TempOverflow"; "TempOverflow" itself has nowhere else to go.
        if (!block && IsTempLabel(label) && label != kMemTempOverflow)
            return MoveToLabel(ptr, size, align, kMemTempOverflow, options, file, line);
    }
    if (!block && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        OutOfMemoryError(size, align, label, line, file);
    return block;
}

void MemoryManager::OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file)
{
    const size_t kLargeSize = 32768;
    char smallBuffer[512];
    char* buffer = (char*)Allocate(kLargeSize, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                                   kMemoryManagerFile, __LINE__);
    size_t capacity = buffer ? kLargeSize : sizeof(smallBuffer);
    char* text = buffer ? buffer : smallBuffer;
    int written = snprintf(text, capacity,
                           "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                           "alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
                           size, align, GetMemLabelName(label), line, file ? file : "");
    if (written < 0 || (size_t)written >= capacity)
    {
        const char* shortText = "Could not allocate memory: System out of memory!\n";
        printf("%s", shortText);
        snprintf(text, capacity, "%s", shortText);
    }
    else if (buffer && capacity - (size_t)written > 16)
    {
        size_t used = (size_t)written;
        auto append = [&](const char* piece) {
            size_t length = strlen(piece);
            if (used + length >= capacity)
                return false;
            memcpy(text + used, piece, length + 1);
            used += length;
            return true;
        };
        bool fits = append("Memory overview\n\n");
        auto appendAllocator = [&](BaseAllocator* allocator) {
            char lineText[512];
            int n = snprintf(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                             allocator->GetName(), allocator->GetAllocatedMemorySize(),
                             allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
            if (n < 0 || n > 255)
                return true;
            return append(lineText);
        };
        for (int i = 0; fits && i < m_NumAllocators; ++i)
            fits = appendAllocator(m_Allocators[i]);
        if (fits)
        {
            Mutex::AutoLock lock(*m_CustomLabelMutex);
            for (uintptr_t value : m_CustomLabels)
            {
                if (value > (uintptr_t)kMaxCustomLabels && !(fits = appendAllocator((BaseAllocator*)value)))
                    break;
            }
        }
        printf("%s", text);
    }
    CoreRuntimeLogText(text, 0x8011, kMemoryManagerFile, __LINE__);
    if (buffer)
        Deallocate(buffer, kMemTempAlloc);
}

// Entry points.

namespace
{
// "TempAlloc" on a thread with a stack allocator, the most frequent request:
// a bump in the thread's buffer, reached without leaving this function. Null
// sends the request the full way. A thread has a stack allocator only while
// the manager is initialized, so no other state needs checking.
inline void* TryTempAllocFast(size_t size, size_t align)
{
    if (size - 1 >= 0x40000000u || align > 16)
        return nullptr;
    auto* stack = static_cast<StackAllocator*>(TLSAllocatorKey::GetValue());
    return stack ? stack->TryAllocateInBuffer(size, 16) : nullptr;
}

inline bool TryTempFreeFast(void* ptr)
{
    auto* stack = static_cast<StackAllocator*>(TLSAllocatorKey::GetValue());
    return stack && stack->TryDeallocateTop(ptr);
}

// The calling thread's slot of the heap allocator of a built-in label (kept in
// the thread's caches, beside the slots), or null: manager not initialized, no
// heap allocator, no slot yet, thread ending. A slot emptied by the thread's
// end has no owner any more; a changed label table changes the generation.
inline ThreadHeapLabel* HeapLabelOfThread(MemLabelIdentifier label)
{
    ThreadBlockCache::ThreadCaches* caches = ThreadBlockCache::t_Caches;
    if ((uint32_t)label >= kMemLabelCount || caches == nullptr ||
        caches->labelGeneration != s_FastHeapGeneration.load(std::memory_order_acquire))
        return nullptr;
    ThreadHeapLabel* entry = &caches->labels[label];
    return entry->slot && entry->slot->ownerId != 0 ? entry : nullptr;
}

// Fills the thread's view of one label (after a fast path found nothing).
__attribute__((noinline)) void LearnHeapLabel(MemLabelIdentifier label)
{
    if ((uint32_t)label >= kMemLabelCount)
        return;
    BaseAllocator* allocator = s_FastHeapAllocators[label].load(std::memory_order_acquire);
    ThreadBlockCache::Slot* slot = nullptr;
    if (allocator && allocator->GetKind() == BaseAllocator::Kind::kDefaultHeap)
        slot = static_cast<QueltDefaultAllocator<LowLevelAllocator>*>(allocator)->GetThreadSlot();
    else if (allocator && allocator->GetKind() == BaseAllocator::Kind::kPlatformHeap)
        slot = IphoneNewLabelAllocator::GetThreadSlot();
    ThreadBlockCache::ThreadCaches* caches = ThreadBlockCache::t_Caches;
    if (caches == nullptr)
        return;
    const uint32_t generation = s_FastHeapGeneration.load(std::memory_order_acquire);
    if (caches->labelGeneration != generation)
    {
        for (ThreadHeapLabel& entry : caches->labels)
            entry = ThreadHeapLabel{};
        caches->labelGeneration = generation;
    }
    caches->labels[label] = ThreadHeapLabel{slot, slot ? allocator : nullptr};
}

// A request of the heap allocators served from the calling thread's cache,
// without the general routing. Null sends the request the full way.
inline void* TryHeapAllocFast(size_t size, size_t align, MemLabelIdentifier label)
{
    if (size - 1 >= 0x40000000u || align > 16)
        return nullptr;
    ThreadHeapLabel* entry = HeapLabelOfThread(label);
    if (!entry)
    {
        LearnHeapLabel(label);
        return nullptr;
    }
    auto* allocator = static_cast<BaseAllocator*>(entry->allocator);
    if (allocator->GetKind() == BaseAllocator::Kind::kDefaultHeap)
        return static_cast<QueltDefaultAllocator<LowLevelAllocator>*>(allocator)->AllocateFromSlot(entry->slot, size);
    return IphoneNewLabelAllocator::AllocateFromSlot(entry->slot, size);
}

// A free into the calling thread's cache of the label's allocator, when the
// block is that allocator's. False sends it the full way.
inline bool TryHeapFreeFast(void* ptr, MemLabelIdentifier label)
{
    ThreadHeapLabel* entry = HeapLabelOfThread(label);
    if (!entry || ptr == nullptr)
        return false;
    auto* allocator = static_cast<BaseAllocator*>(entry->allocator);
    if (allocator->GetKind() == BaseAllocator::Kind::kDefaultHeap)
        return static_cast<QueltDefaultAllocator<LowLevelAllocator>*>(allocator)->DeallocateToSlot(entry->slot, ptr);
    return IphoneNewLabelAllocator::DeallocateToSlot(entry->slot, ptr);
}
}

namespace
{
// The full ways, kept out of the entry points so that their fast paths need
// no stack frame.
__attribute__((noinline)) void* MallocFullWay(size_t size, size_t align, MemLabelIdentifier label,
                                              AllocateOptions options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

__attribute__((noinline)) void FreeFullWay(void* ptr, MemLabelIdentifier label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
}

void* MallocWithLabel(size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options, const char* file,
                      int line)
{
    if (label == kMemTempAlloc)
    {
        if (void* block = TryTempAllocFast(size, align))
            return block;
    }
    else if (void* block = TryHeapAllocFast(size, align, label))
        return block;
    return MallocFullWay(size, align, label, options, file, line);
}

void* MallocAlignedWithLabel(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line)
{
    return MallocWithLabel(size, align, label, kAllocateOptionNone, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options,
                       const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void FreeWithLabel(void* ptr, MemLabelIdentifier label)
{
    if (label == kMemTempAlloc ? TryTempFreeFast(ptr) : TryHeapFreeFast(ptr, label))
        return;
    FreeFullWay(ptr, label);
}

void FreeWithLabelNoThrow(void* ptr, MemLabelIdentifier label) noexcept
{
    FreeWithLabel(ptr, label);
}

void* CallocWithLabel(size_t count, size_t elementSize, size_t align, MemLabelIdentifier label,
                      AllocateOptions options, const char* file, int line)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize)
    {
        if (options & kAllocateOptionReturnNullIfOutOfMemory)
        {
            CoreRuntimeLogText("Overflow in memory allocator.", kCoreLogWarning, kMemoryManagerFile, __LINE__);
            return nullptr;
        }
        CoreRuntimeLogText("Overflow in memory allocator.", kCoreLogError | kCoreLogFatal, kMemoryManagerFile,
                           __LINE__);
        return nullptr;
    }
    size_t size = count * elementSize;
    void* block = GetMemoryManager().Allocate(size, align, label, options, file, line);
    if (block)
        memset(block, 0, size);
    return block;
}
