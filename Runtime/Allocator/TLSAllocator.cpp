#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
std::atomic<int> s_InstanceCount{0};

// The table mutex: created on first use in static storage, never destroyed.
Mutex& TableMutex()
{
    alignas(Mutex) static unsigned char s_Storage[sizeof(Mutex)];
    static Mutex* s_Mutex = new (s_Storage) Mutex();
    return *s_Mutex;
}

void CleanupKey(void*)
{
    TLSAllocatorKey::Recreate();
}

// Registered at load for the runtime cleanup at order -1000000; unregistered
// at process exit.
struct KeyRegistration
{
    RuntimeInitializeAndCleanup record;
    KeyRegistration()
    {
        RegisterRuntimeInitializeAndCleanup(&record, nullptr, CleanupKey, -1000000, nullptr);
    }
    ~KeyRegistration()
    {
        UnregisterRuntimeInitializeAndCleanup(&record);
    }
};
KeyRegistration s_KeyRegistration;
}

namespace TLSAllocatorKey
{
thread_local constinit ThreadValue t_Value __attribute__((tls_model("initial-exec"))) = {nullptr, 0};
// Starts above the zero of a fresh thread's value.
std::atomic<uint32_t> g_Generation{1};

void SetValue(void* value)
{
    t_Value = ThreadValue{value, g_Generation.load(std::memory_order_relaxed)};
}

void Recreate()
{
    g_Generation.fetch_add(1, std::memory_order_relaxed);
}
}

template<class T>
TLSAllocator<T>::TLSAllocator(const char* name)
    : BaseAllocator(name, true)
{
    if (s_InstanceCount.fetch_add(1) != 0)
        CoreRuntimeLogText("Only one instance of the TLS allocator is allowed because of TLS implementation",
                           kCoreLogError, "./Runtime/Allocator/TLSAllocator.cpp", __LINE__);
}

template<class T>
TLSAllocator<T>::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(TableMutex());
        for (T*& allocator : m_Allocators)
        {
            if (allocator)
            {
                allocator->~T();
                FreeWithLabel(allocator, kMemManager);
                allocator = nullptr;
            }
        }
        // No thread may reach a destroyed stack allocator through the key.
        TLSAllocatorKey::Recreate();
    }
    s_InstanceCount.fetch_sub(1);
}

template<class T>
T* TLSAllocator<T>::GetCurrentAllocator() const
{
    return static_cast<T*>(TLSAllocatorKey::GetValue());
}

template<class T>
int TLSAllocator<T>::GetInstanceCount()
{
    return s_InstanceCount.load();
}

template<class T>
void* TLSAllocator<T>::Allocate(size_t size, int align)
{
    T* allocator = GetCurrentAllocator();
    return allocator ? allocator->Allocate(size, align) : nullptr;
}

template<class T>
void* TLSAllocator<T>::Reallocate(void* ptr, size_t size, int align)
{
    T* allocator = GetCurrentAllocator();
    return allocator ? allocator->Reallocate(ptr, size, align) : nullptr;
}

template<class T>
void TLSAllocator<T>::Deallocate(void* ptr)
{
    if (T* allocator = GetCurrentAllocator())
        allocator->Deallocate(ptr);
}

template<class T>
bool TLSAllocator<T>::TryDeallocate(void* ptr)
{
    T* allocator = GetCurrentAllocator();
    return allocator ? allocator->TryDeallocate(ptr) : false;
}

template<class T>
bool TLSAllocator<T>::Contains(const void* ptr) const
{
    T* allocator = GetCurrentAllocator();
    if (!allocator)
        return false;
    if (allocator->OwnsBlock(ptr))
        return true;
    BaseAllocator* fallback = GetMemoryManager().GetAllocator(allocator->GetFallbackLabel());
    return fallback && fallback->Contains(ptr);
}

template<class T>
size_t TLSAllocator<T>::GetPtrSize(const void* ptr) const
{
    return T::BlockSize(ptr);
}

template<class T>
size_t TLSAllocator<T>::GetAllocatedMemorySize() const
{
    Mutex::AutoLock lock(TableMutex());
    size_t total = 0;
    for (T* allocator : m_Allocators)
        if (allocator)
            total += allocator->GetAllocatedMemorySize();
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetReservedMemorySize() const
{
    Mutex::AutoLock lock(TableMutex());
    size_t total = 0;
    for (T* allocator : m_Allocators)
        if (allocator)
            total += allocator->GetReservedMemorySize();
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetBookkeepingMemorySize() const
{
    Mutex::AutoLock lock(TableMutex());
    size_t total = 0;
    for (T* allocator : m_Allocators)
        if (allocator)
            total += allocator->GetBookkeepingMemorySize();
    return total;
}

template<class T>
void TLSAllocator<T>::ThreadInitialize(BaseAllocator* allocator)
{
    TLSAllocatorKey::SetValue(allocator);
    Mutex::AutoLock lock(TableMutex());
    for (T*& slot : m_Allocators)
    {
        if (slot == nullptr)
        {
            slot = static_cast<T*>(allocator);
            break;
        }
    }
}

template<class T>
void TLSAllocator<T>::ThreadCleanup()
{
    T* allocator = GetCurrentAllocator();
    if (!allocator)
        return;
    TLSAllocatorKey::SetValue(nullptr);
    {
        Mutex::AutoLock lock(TableMutex());
        for (T*& slot : m_Allocators)
        {
            if (slot == allocator)
            {
                slot = nullptr;
                break;
            }
        }
    }
    allocator->~T();
    FreeWithLabel(allocator, kMemManager);
}

template<class T>
void TLSAllocator<T>::FrameMaintenance(bool cleanup)
{
    if (T* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

template class TLSAllocator<StackAllocator>;
