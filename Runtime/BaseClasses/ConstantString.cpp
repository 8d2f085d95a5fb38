#include "Runtime/BaseClasses/ConstantString.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace
{
struct CountedHeader
{
    std::atomic<int32_t> refCount;
    uint32_t label;
};
static_assert(sizeof(CountedHeader) == 8, "counted string header is 8 bytes");

CountedHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<CountedHeader*>(const_cast<char*>(text) - sizeof(CountedHeader));
}
} // namespace

ConstantString::ConstantString() : m_Buffer(GetEmptyCommonString())
{
}

ConstantString::ConstantString(const char* text, MemLabelIdentifier label) : m_Buffer(GetEmptyCommonString())
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(GetEmptyCommonString())
{
    assign(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

ConstantString::~ConstantString()
{
    release();
    m_Buffer = nullptr;
}

void ConstantString::release()
{
    if (m_Buffer == nullptr || IsCommonString(m_Buffer))
        return;
    CountedHeader* h = HeaderOf(m_Buffer);
    if (h->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelIdentifier label = static_cast<MemLabelIdentifier>(h->label);
        h->~CountedHeader();
        FreeWithLabel(h, label);
    }
}

void ConstantString::assign(const char* text, MemLabelIdentifier label)
{
    if (text == nullptr)
        text = "";
    // Hold the new value before releasing the old one: the text may be our own.
    const char* shared = GetCommonStringTable() ? GetCommonStringTable()->Find(text) : (IsCommonString(text) ? text : nullptr);
    if (shared == nullptr && text[0] == '\0')
        shared = GetEmptyCommonString();
    if (shared != nullptr)
    {
        release();
        m_Buffer = shared;
        return;
    }
    const size_t len = std::strlen(text);
    void* block = MallocWithLabel(sizeof(CountedHeader) + len + 1, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    CountedHeader* h = new (block) CountedHeader;
    h->refCount.store(1);
    h->label = static_cast<uint32_t>(label);
    char* dst = reinterpret_cast<char*>(h + 1);
    std::memcpy(dst, text, len + 1);
    release();
    m_Buffer = dst;
}

void ConstantString::assign(const ConstantString& other)
{
    const char* p = other.m_Buffer ? other.m_Buffer : GetEmptyCommonString();
    if (!IsCommonString(p))
        HeaderOf(p)->refCount.fetch_add(1, std::memory_order_seq_cst);
    release();
    m_Buffer = p;
}

void ConstantString::clear()
{
    release();
    m_Buffer = GetEmptyCommonString();
}

int ConstantString::ref_count() const
{
    if (m_Buffer == nullptr || IsCommonString(m_Buffer))
        return 0;
    return HeaderOf(m_Buffer)->refCount.load();
}

MemLabelIdentifier ConstantString::label() const
{
    if (m_Buffer == nullptr || IsCommonString(m_Buffer))
        return kMemString;
    return static_cast<MemLabelIdentifier>(HeaderOf(m_Buffer)->label);
}
