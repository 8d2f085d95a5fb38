#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace
{
void CopyName(char (&buffer)[32], const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > 31)
        n = 31;
    if (n)
        std::memcpy(buffer, text, n);
    buffer[n] = 0;
}
} // namespace

RuntimeStaticBase::RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, const char* area, const char* object)
    : m_Label(label), m_Alignment(alignment)
{
    SetNames(area, object);
}

void RuntimeStaticBase::SetNames(const char* area, const char* object)
{
    CopyName(m_AreaName, area);
    CopyName(m_ObjectName, object);
}

void RuntimeStaticBase::Initialize(size_t size, Constructor constructor)
{
    m_Lock.WriteLock();
    if (m_Instance.load(std::memory_order_relaxed) == nullptr)
    {
        void* memory = MallocWithLabel(size, m_Alignment, m_Label, kAllocateOptionNone,
            "./Runtime/Utilities/RuntimeStatic.cpp", __LINE__);
        void* object = constructor(memory, m_Label);
        m_Instance.store(object, std::memory_order_release);
    }
    m_Lock.WriteUnlock();
}

void RuntimeStaticBase::Destroy(Destructor destructor)
{
    m_Lock.WriteLock();
    void* object = m_Instance.load(std::memory_order_relaxed);
    if (object)
    {
        destructor(object);
        FreeWithLabel(object, m_Label);
        m_Instance.store(nullptr, std::memory_order_release);
    }
    m_Lock.WriteUnlock();
}
