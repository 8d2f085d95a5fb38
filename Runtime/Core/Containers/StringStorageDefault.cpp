#include "Runtime/Core/Containers/String.h"

#include <algorithm>
#include <cctype>

namespace core
{
namespace
{
const char* const kStringFile = "./Runtime/Core/Containers/StringStorageDefault.h";
const size_t kStringAlign = 16;

// True when [p, p+1) lies inside [first, first+size].
inline bool points_into(const char* p, const char* first, size_t size)
{
    return p >= first && p <= first + size;
}
} // namespace

char* string::heap_alloc(size_t capacity)
{
    return static_cast<char*>(MallocWithLabel(capacity + 1, kStringAlign, m_label, 0, kStringFile, __LINE__));
}

void string::init_empty(MemLabelIdentifier label)
{
    m_data = nullptr;
    std::memset(m_inline, 0, sizeof(m_inline));
    m_size = 0;
    m_label = label;
}

string::string(MemLabelIdentifier label) { init_empty(label); }

string::string(const char* text)
{
    init_empty(kMemString);
    assign(text, text ? std::strlen(text) : 0);
}

string::string(const char* text, MemLabelIdentifier label)
{
    init_empty(label);
    assign(text, text ? std::strlen(text) : 0);
}

string::string(const char* text, size_t length, MemLabelIdentifier label)
{
    init_empty(label);
    assign(text, length);
}

string::string(const std::string& text, MemLabelIdentifier label)
{
    init_empty(label);
    assign(text.data(), text.size());
}

string::string(string_ref text, MemLabelIdentifier label)
{
    init_empty(label);
    assign(text.data(), text.size());
}

string::string(const char* first, const char* last, MemLabelIdentifier label)
{
    init_empty(label);
    assign(first, size_t(last - first));
}

string::string(size_t count, char c, MemLabelIdentifier label)
{
    init_empty(label);
    assign(count, c);
}

string::string(const string& other)
{
    init_empty(other.m_label);
    assign(other);
}

string::string(const string& other, MemLabelIdentifier label)
{
    init_empty(label);
    assign(other);
}

string::string(string&& other) noexcept
{
    init_empty(other.m_label);
    swap(other);
}

string& string::operator=(string&& other) noexcept
{
    if (this != &other)
    {
        if (m_label == other.m_label)
            swap(other);
        else
            assign(other);
    }
    return *this;
}

string::~string()
{
    if (m_data && m_capacity)
        FreeWithLabel(m_data, m_label);
}

void string::deallocate()
{
    if (m_data && m_capacity)
        FreeWithLabel(m_data, m_label);
    init_empty(m_label);
}

char* string::data() { return begin(); }

char* string::begin()
{
    if (is_borrowed())
        make_private();
    return m_data ? m_data : m_inline;
}

char* string::end() { return begin() + m_size; }

void string::make_private()
{
    // A borrowed text gets storage of exactly its size.
    const char* text = m_data;
    size_t size = m_size;
    if (size <= kInlineCapacity)
    {
        m_data = nullptr;
        std::memcpy(m_inline, text, size);
        m_inline[size] = 0;
    }
    else
    {
        char* block = heap_alloc(size);
        std::memcpy(block, text, size);
        block[size] = 0;
        m_data = block;
        m_capacity = size;
    }
}

void string::reallocate(size_t n)
{
    if (m_data == nullptr)
    {
        if (n <= kInlineCapacity)
            return;
        char* block = heap_alloc(n);
        std::memcpy(block, m_inline, m_size + 1);
        m_data = block;
        m_capacity = n;
    }
    else if (m_capacity != 0)
    {
        if (n > kInlineCapacity)
        {
            m_data = static_cast<char*>(ReallocWithLabel(m_data, n + 1, kStringAlign, m_label, 0, kStringFile, __LINE__));
            m_capacity = n;
        }
        else
        {
            char* block = m_data;
            size_t keep = std::min(m_size, n);
            m_data = nullptr;
            std::memcpy(m_inline, block, keep);
            m_inline[keep] = 0;
            m_size = keep;
            FreeWithLabel(block, m_label);
        }
    }
    else
    {
        const char* text = m_data;
        size_t keep = std::min(m_size, n);
        if (n <= kInlineCapacity)
        {
            m_data = nullptr;
            std::memcpy(m_inline, text, keep);
            m_inline[keep] = 0;
        }
        else
        {
            char* block = heap_alloc(n);
            std::memcpy(block, text, keep);
            block[keep] = 0;
            m_data = block;
            m_capacity = n;
        }
        m_size = keep;
    }
}

void string::resize(size_t n, bool grow)
{
    size_t cap = capacity();
    if (cap < n)
    {
        if (grow && n < 2 * cap)
            reallocate(2 * cap);
        else
            reallocate(n);
    }
    else if (is_borrowed())
    {
        make_private();
    }
    m_size = n;
    begin()[n] = 0;
}

void string::resize(size_t n, char fill)
{
    size_t old = m_size;
    resize(n, false);
    if (n > old)
        std::memset(begin() + old, fill, n - old);
}

void string::reserve(size_t n)
{
    if (is_borrowed())
        make_private();
    if (n > capacity())
        reallocate(n);
}

void string::shrink_to_fit()
{
    if (m_data && m_capacity > m_size)
        reallocate(m_size);
}

void string::clear()
{
    if (is_borrowed())
        init_empty(m_label);
    else
        resize(0);
}

string& string::assign(const string& other)
{
    if (this == &other)
        return *this;
    if (other.is_borrowed())
    {
        if (m_data && m_capacity)
            FreeWithLabel(m_data, m_label);
        m_data = other.m_data;
        m_capacity = 0;
        m_size = other.m_size;
        return *this;
    }
    return assign(other.c_str(), other.size());
}

string& string::assign(const char* src, size_t len)
{
    const char* current = c_str();
    if (len != 0 && points_into(src, current, m_size) && !is_borrowed())
    {
        size_t available = size_t(current + m_size - src);
        len = std::min(len, available);
        char* buffer = m_data ? m_data : m_inline;
        std::memmove(buffer, src, len);
        buffer[len] = 0;
        m_size = len;
        return *this;
    }
    if (is_borrowed())
    {
        m_data = nullptr;
        if (len > kInlineCapacity)
        {
            m_data = heap_alloc(len);
            m_capacity = len;
        }
    }
    else if (capacity() < len)
    {
        if (m_data)
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
        if (len > kInlineCapacity)
        {
            m_data = heap_alloc(len);
            m_capacity = len;
        }
    }
    char* buffer = m_data ? m_data : m_inline;
    if (len)
        std::memcpy(buffer, src, len);
    buffer[len] = 0;
    m_size = len;
    return *this;
}

string& string::assign(size_t count, char c)
{
    resize(0);
    resize(count, c);
    return *this;
}

string& string::assign_external(const char* text, size_t length)
{
    if (m_data && m_capacity)
        FreeWithLabel(m_data, m_label);
    if (length == 0)
    {
        init_empty(m_label);
        return *this;
    }
    m_data = const_cast<char*>(text);
    m_capacity = 0;
    m_size = length;
    return *this;
}

string string::create_from_external(const char* text, size_t length, MemLabelIdentifier label)
{
    string s(label);
    s.assign_external(text, length);
    return s;
}

string& string::append_grow(const char* src, size_t len)
{
    if (len == 0)
        return *this;
    const char* old = c_str();
    bool inside = points_into(src, old, m_size);
    size_t offset = inside ? size_t(src - old) : 0;
    size_t oldSize = m_size;
    resize(oldSize + len, true);
    char* buffer = m_data ? m_data : m_inline;
    if (inside)
        src = buffer + offset;
    std::memmove(buffer + oldSize, src, len);
    return *this;
}

string& string::append(size_t count, char c)
{
    if (count == 0)
        return *this;
    size_t oldSize = m_size;
    resize(oldSize + count, true);
    std::memset(begin() + oldSize, c, count);
    return *this;
}

string& string::erase(size_t pos, size_t count)
{
    if (pos > m_size)
        return *this;
    count = std::min(count, m_size - pos);
    if (count == 0)
        return *this;
    char* buffer = begin();
    std::memmove(buffer + pos, buffer + pos + count, m_size - pos - count);
    m_size -= count;
    buffer[m_size] = 0;
    return *this;
}

string& string::replace(size_t pos, size_t count, const char* src, size_t len)
{
    if (pos > m_size)
        pos = m_size;
    count = std::min(count, m_size - pos);
    if (is_borrowed())
        make_private();

    // Replacement bytes that lie inside this string are copied aside first.
    char stackBuffer[2000];
    char* temp = nullptr;
    const char* current = c_str();
    if (len && points_into(src, current, m_size))
    {
        if (len < sizeof(stackBuffer))
            temp = stackBuffer;
        else
            temp = static_cast<char*>(MallocWithLabel(len, 16, kMemTempAlloc, 0, kStringFile, __LINE__));
        std::memcpy(temp, src, len);
        src = temp;
    }

    size_t oldSize = m_size;
    size_t newSize = oldSize - count + len;
    if (newSize > oldSize)
        resize(newSize, true);
    char* buffer = begin();
    std::memmove(buffer + pos + len, buffer + pos + count, oldSize - pos - count);
    if (len)
        std::memcpy(buffer + pos, src, len);
    if (newSize < oldSize)
        resize(newSize);
    else
        buffer[newSize] = 0;

    if (temp && temp != stackBuffer)
        FreeWithLabel(temp, kMemTempAlloc);
    return *this;
}

string& string::insert(size_t pos, size_t count, char c)
{
    string fill(count, c, m_label);
    return replace(pos, 0, fill.c_str(), fill.size());
}

size_t string::find(const char* s, size_t pos, size_t len) const
{
    if (len == 0)
        return pos;
    if (m_size < pos + len)
        return npos;
    const char* text = c_str();
    const char* last = text + m_size - len;
    for (const char* p = text + pos; p <= last; ++p)
    {
        p = static_cast<const char*>(std::memchr(p, s[0], size_t(last - p) + 1));
        if (!p)
            return npos;
        if (std::memcmp(p + 1, s + 1, len - 1) == 0)
            return size_t(p - text);
    }
    return npos;
}

size_t string::find(char c, size_t pos) const
{
    if (pos >= m_size)
        return npos;
    const char* text = c_str();
    const void* p = std::memchr(text + pos, c, m_size - pos);
    return p ? size_t(static_cast<const char*>(p) - text) : npos;
}

size_t string::rfind(const char* s, size_t pos, size_t len) const
{
    if (len == 0)
        return std::min(pos, m_size);
    if (m_size < len)
        return npos;
    const char* text = c_str();
    size_t i = std::min(pos, m_size - len);
    for (;;)
    {
        if (text[i] == s[0] && std::memcmp(text + i + 1, s + 1, len - 1) == 0)
            return i;
        if (i == 0)
            return npos;
        --i;
    }
}

size_t string::rfind(char c, size_t pos) const
{
    if (m_size == 0)
        return npos;
    const char* text = c_str();
    size_t i = std::min(pos, m_size - 1);
    for (;;)
    {
        if (text[i] == c)
            return i;
        if (i == 0)
            return npos;
        --i;
    }
}

size_t string::find_first_of(const char* set, size_t pos) const
{
    const char* text = c_str();
    for (size_t i = pos; i < m_size; ++i)
        if (std::strchr(set, text[i]) && text[i] != 0)
            return i;
    return npos;
}

size_t string::find_first_not_of(const char* set, size_t pos) const
{
    const char* text = c_str();
    for (size_t i = pos; i < m_size; ++i)
        if (text[i] == 0 || !std::strchr(set, text[i]))
            return i;
    return npos;
}

size_t string::find_last_of(const char* set, size_t pos) const
{
    if (m_size == 0)
        return npos;
    const char* text = c_str();
    for (size_t i = std::min(pos, m_size - 1) + 1; i-- > 0;)
        if (text[i] != 0 && std::strchr(set, text[i]))
            return i;
    return npos;
}

size_t string::find_last_not_of(const char* set, size_t pos) const
{
    if (m_size == 0)
        return npos;
    const char* text = c_str();
    for (size_t i = std::min(pos, m_size - 1) + 1; i-- > 0;)
        if (text[i] == 0 || !std::strchr(set, text[i]))
            return i;
    return npos;
}

string string::substr(size_t pos, size_t count) const
{
    if (pos > m_size)
        pos = m_size;
    count = std::min(count, m_size - pos);
    return string(c_str() + pos, count, m_label);
}

int string::compare(const char* other, size_t otherSize, int mode) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other);
    size_t n = std::min(m_size, otherSize);
    for (size_t i = 0; i < n; ++i)
    {
        int ca = a[i], cb = b[i];
        if (mode == kComparisonIgnoreCase)
        {
            ca = std::tolower(ca);
            cb = std::tolower(cb);
        }
        if (ca != cb)
            return ca - cb;
    }
    return int(int64_t(m_size) - int64_t(otherSize));
}

bool string::Equals(const char* text) const
{
    if (!text)
        return m_size == 0;
    const char* mine = c_str();
    for (size_t i = 0; i < m_size; ++i)
    {
        if (text[i] == 0 || text[i] != mine[i])
            return false;
    }
    return text[m_size] == 0;
}

void string::swap(string& other)
{
    if (m_label == other.m_label)
    {
        char tmp[sizeof(string)];
        std::memcpy(tmp, static_cast<void*>(this), sizeof(string));
        std::memcpy(static_cast<void*>(this), static_cast<void*>(&other), sizeof(string));
        std::memcpy(static_cast<void*>(&other), tmp, sizeof(string));
    }
    else
    {
        string tmp(*this, m_label);
        assign(other);
        other.assign(tmp);
    }
}

bool operator<(const string& a, const string& b)
{
    size_t n = std::min(a.size(), b.size());
    int c = std::memcmp(a.c_str(), b.c_str(), n);
    if (c != 0)
        return c < 0;
    return a.size() < b.size();
}

string operator+(const string& a, const string& b)
{
    string r(a.get_memory_label());
    r.reserve(a.size() + b.size());
    r.append(a.c_str(), a.size());
    r.append(b.c_str(), b.size());
    return r;
}

string operator+(const string& a, const char* b)
{
    size_t n = std::strlen(b);
    string r(a.get_memory_label());
    r.reserve(a.size() + n);
    r.append(a.c_str(), a.size());
    r.append(b, n);
    return r;
}

string operator+(const char* a, const string& b)
{
    size_t n = std::strlen(a);
    string r(b.get_memory_label());
    r.reserve(n + b.size());
    r.append(a, n);
    r.append(b.c_str(), b.size());
    return r;
}

string operator+(const string& a, char b)
{
    string r(a.get_memory_label());
    r.reserve(a.size() + 1);
    r.append(a.c_str(), a.size());
    r.append(&b, 1);
    return r;
}
} // namespace core
