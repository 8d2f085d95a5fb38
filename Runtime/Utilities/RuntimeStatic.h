#pragma once
// Engine-wide singletons without static constructors of their own: a
// RuntimeStatic names the object's memory label, alignment and report names,
// and creates the object in heap memory either at engine start (through the
// runtime initialize/cleanup list) or on first access. Creation is serialised
// by a spin lock; readers that see the published pointer use it without locks.

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class RuntimeStaticBase
{
public:
    typedef void* (*Constructor)(void* memory, MemLabelIdentifier label);
    typedef void (*Destructor)(void* object);

    RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, const char* area, const char* object);
    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    // Creates the instance unless it exists (exactly one instance under
    // concurrent first accesses).
    void Initialize(size_t size, Constructor constructor);
    // Runs the destructor, frees the memory with the label, clears the pointer.
    void Destroy(Destructor destructor);
    void SetNames(const char* area, const char* object);

    void* GetInstance() const { return m_Instance.load(std::memory_order_acquire); }
    MemLabelIdentifier GetLabel() const { return m_Label; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

protected:
    std::atomic<void*> m_Instance{ nullptr };
    MemLabelIdentifier m_Label;
    size_t m_Alignment;
    char m_AreaName[32] = {};
    char m_ObjectName[32] = {};
    RuntimeInitializeAndCleanup m_Record;
    ReadWriteSpinLock m_Lock;
};

// CreateAtStart: the instance is made by the runtime initialize list (order 0);
// otherwise on first access. Both are destroyed at engine cleanup.
template<typename T, bool CreateAtStart = true>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    explicit RuntimeStatic(MemLabelIdentifier label, const char* area = nullptr, const char* object = nullptr)
        : RuntimeStaticBase(label, alignof(T) > 16 ? alignof(T) : 16, area, object)
    {
        RegisterRuntimeInitializeAndCleanup(&m_Record, CreateAtStart ? &InitializeStep : nullptr, &CleanupStep, 0, this);
    }
    ~RuntimeStatic() { UnregisterRuntimeInitializeAndCleanup(&m_Record); }

    T* EnsureInitialized()
    {
        void* p = GetInstance();
        if (p == nullptr)
        {
            Initialize(sizeof(T), &Construct);
            p = GetInstance();
        }
        return static_cast<T*>(p);
    }
    // The instance or null (no creation).
    T* GetPointer() const { return static_cast<T*>(GetInstance()); }
    bool IsInitialized() const { return GetInstance() != nullptr; }
    void Destroy() { RuntimeStaticBase::Destroy(&DestroyObject); }

    T& operator*() { return *EnsureInitialized(); }
    T* operator->() { return EnsureInitialized(); }

private:
    static void* Construct(void* memory, MemLabelIdentifier label)
    {
        if constexpr (std::is_constructible_v<T, MemLabelIdentifier>)
            return new (memory) T(label);
        else
            return new (memory) T();
    }
    static void DestroyObject(void* object) { static_cast<T*>(object)->~T(); }
    static void InitializeStep(void* self) { static_cast<RuntimeStatic*>(self)->Initialize(sizeof(T), &Construct); }
    static void CleanupStep(void* self) { static_cast<RuntimeStatic*>(self)->Destroy(); }
};
