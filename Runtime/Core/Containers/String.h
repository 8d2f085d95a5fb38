#pragma once
// core::string: the engine's text type. Every heap block it owns is allocated
// and freed under the string's memory label. Short texts (up to 15 bytes) live
// in an inline buffer; a string can also borrow text it does not own (a
// literal, a slice of a larger buffer) and copies it only before the first
// change.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "Runtime/Allocator/MemoryManager.h"

namespace core
{
// A non-owning (pointer, length) view of text.
struct string_ref
{
    const char* m_data = "";
    size_t m_size = 0;

    string_ref() = default;
    string_ref(const char* text) : m_data(text ? text : ""), m_size(text ? std::strlen(text) : 0) {}
    string_ref(const char* text, size_t size) : m_data(text), m_size(size) {}
    string_ref(std::string_view v) : m_data(v.data()), m_size(v.size()) {}
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t length() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* begin() const { return m_data; }
    const char* end() const { return m_data + m_size; }
    char operator[](size_t i) const { return m_data[i]; }
    operator std::string_view() const { return std::string_view(m_data, m_size); }
};

class string
{
public:
    typedef char value_type;
    typedef size_t size_type;
    typedef char* iterator;
    typedef const char* const_iterator;
    static constexpr size_t npos = static_cast<size_t>(-1);
    enum { kInlineCapacity = 15 };
    enum CompareMode { kComparisonCaseSensitive = 0, kComparisonIgnoreCase = 1 };

    string() : string(kMemString) {}
    explicit string(MemLabelIdentifier label);
    string(const char* text);
    string(const char* text, MemLabelIdentifier label);
    string(const char* text, size_t length, MemLabelIdentifier label = kMemString);
    string(const std::string& text, MemLabelIdentifier label = kMemString);
    string(string_ref text, MemLabelIdentifier label);
    string(const char* first, const char* last, MemLabelIdentifier label);
    string(size_t count, char c, MemLabelIdentifier label = kMemString);
    string(const string& other);
    string(const string& other, MemLabelIdentifier label);
    string(string&& other) noexcept;
    ~string();

    string& operator=(const string& other) { return assign(other); }
    string& operator=(string&& other) noexcept;
    string& operator=(const char* text) { return assign(text, text ? std::strlen(text) : 0); }
    string& operator=(string_ref text) { return assign(text.data(), text.size()); }
    string& operator=(const std::string& text) { return assign(text.data(), text.size()); }
    string& operator=(char c) { return assign(&c, 1); }

    // Storage queries.
    const char* c_str() const { return m_data ? m_data : m_inline; }
    const char* data() const { return c_str(); }
    char* data();
    size_t size() const { return m_size; }
    size_t length() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_data ? (m_capacity ? m_capacity : m_size) : size_t(kInlineCapacity); }
    bool is_inline() const { return m_data == nullptr; }
    bool is_borrowed() const { return m_data != nullptr && m_capacity == 0; }
    bool owns_data() const { return !is_borrowed(); }
    MemLabelIdentifier get_memory_label() const { return m_label; }

    // Mutable iteration makes a borrowed text private first.
    char* begin();
    char* end();
    const char* begin() const { return c_str(); }
    const char* end() const { return c_str() + m_size; }
    const char* cbegin() const { return begin(); }
    const char* cend() const { return end(); }

    char operator[](size_t i) const { return c_str()[i]; }
    char& operator[](size_t i) { return begin()[i]; }
    char at(size_t i) const { return c_str()[i]; }
    char front() const { return c_str()[0]; }
    char back() const { return c_str()[m_size - 1]; }

    // Assignment.
    string& assign(const string& other);
    string& assign(const char* text, size_t length);
    string& assign(const char* text) { return assign(text, text ? std::strlen(text) : 0); }
    string& assign(const char* first, const char* last) { return assign(first, size_t(last - first)); }
    string& assign(size_t count, char c);
    // Refers to text owned by someone else without copying it; the text must
    // outlive every string that borrows it.
    string& assign_external(const char* text, size_t length);
    string& assign_external(const char* text) { return assign_external(text, std::strlen(text)); }
    static string create_from_external(const char* text, size_t length, MemLabelIdentifier label = kMemString);
    static string create_from_external(const char* text) { return create_from_external(text, std::strlen(text)); }

    // Appending.
    // Fast path inline: enough room in owned storage.
    string& append(const char* text, size_t length)
    {
        char* buffer = m_data ? m_data : m_inline;
        size_t cap = m_data ? m_capacity : size_t(kInlineCapacity);
        if (cap != 0 && length <= cap - m_size)
        {
            std::memmove(buffer + m_size, text, length);
            m_size += length;
            buffer[m_size] = 0;
            return *this;
        }
        return append_grow(text, length);
    }
    string& append(const char* text) { return append(text, std::strlen(text)); }
    string& append(const string& other) { return append(other.c_str(), other.size()); }
    string& append(string_ref text) { return append(text.data(), text.size()); }
    string& append(const char* first, const char* last) { return append(first, size_t(last - first)); }
    string& append(size_t count, char c);
    string& operator+=(const string& other) { return append(other.c_str(), other.size()); }
    string& operator+=(const char* text) { return append(text); }
    string& operator+=(string_ref text) { return append(text.data(), text.size()); }
    string& operator+=(char c)
    {
        push_back(c);
        return *this;
    }
    void push_back(char c)
    {
        char* buffer = m_data ? m_data : m_inline;
        size_t cap = m_data ? m_capacity : size_t(kInlineCapacity);
        if (cap > m_size)
        {
            buffer[m_size++] = c;
            buffer[m_size] = 0;
            return;
        }
        append_grow(&c, 1);
    }
    void pop_back() { if (m_size) resize(m_size - 1); }

    // Size and capacity.
    void resize(size_t n, bool grow = false);
    void resize(size_t n, char fill);
    void reserve(size_t n);
    void reallocate(size_t capacity);
    void shrink_to_fit();
    void clear();
    void deallocate();

    // Editing.
    string& erase(size_t pos = 0, size_t count = npos);
    char* erase(const char* position) { size_t i = size_t(position - c_str()); erase(i, 1); return begin() + i; }
    char* erase(const char* first, const char* last) { size_t i = size_t(first - c_str()); erase(i, size_t(last - first)); return begin() + i; }
    string& replace(size_t pos, size_t count, const char* text, size_t length);
    string& replace(size_t pos, size_t count, const char* text) { return replace(pos, count, text, std::strlen(text)); }
    string& replace(size_t pos, size_t count, const string& text) { return replace(pos, count, text.c_str(), text.size()); }
    string& insert(size_t pos, const char* text, size_t length) { return replace(pos, 0, text, length); }
    string& insert(size_t pos, const char* text) { return replace(pos, 0, text, std::strlen(text)); }
    string& insert(size_t pos, const string& text) { return replace(pos, 0, text.c_str(), text.size()); }
    string& insert(size_t pos, size_t count, char c);

    // Searching (byte exact); npos when absent.
    size_t find(const char* text, size_t pos, size_t length) const;
    size_t find(const char* text, size_t pos = 0) const { return find(text, pos, std::strlen(text)); }
    size_t find(const string& text, size_t pos = 0) const { return find(text.c_str(), pos, text.size()); }
    size_t find(char c, size_t pos = 0) const;
    size_t rfind(const char* text, size_t pos, size_t length) const;
    size_t rfind(const char* text, size_t pos = npos) const { return rfind(text, pos, std::strlen(text)); }
    size_t rfind(const string& text, size_t pos = npos) const { return rfind(text.c_str(), pos, text.size()); }
    size_t rfind(char c, size_t pos = npos) const;
    size_t find_first_of(const char* set, size_t pos = 0) const;
    size_t find_first_not_of(const char* set, size_t pos = 0) const;
    size_t find_last_of(const char* set, size_t pos = npos) const;
    size_t find_last_not_of(const char* set, size_t pos = npos) const;
    size_t find_first_of(char c, size_t pos = 0) const { return find(c, pos); }
    size_t find_last_of(char c, size_t pos = npos) const { return rfind(c, pos); }

    string substr(size_t pos, size_t count = npos) const;
    bool contains(const char* text) const { return find(text) != npos; }

    // Comparison: mode 1 folds case through the C library, any other mode
    // compares unsigned bytes; the result is the difference of the first
    // differing bytes, else the difference of the sizes.
    int compare(const string& other, int mode = kComparisonCaseSensitive) const { return compare(other.c_str(), other.size(), mode); }
    int compare(const char* text, size_t length, int mode = kComparisonCaseSensitive) const;
    int compare(const char* text) const { return compare(text, std::strlen(text)); }
    bool Equals(const char* text) const;

    void swap(string& other);

    operator string_ref() const { return string_ref(c_str(), m_size); }
    operator std::string_view() const { return std::string_view(c_str(), m_size); }
    std::string to_std() const { return std::string(c_str(), m_size); }

private:
    string& append_grow(const char* text, size_t length);
    void init_empty(MemLabelIdentifier label);
    void make_private();
    char* heap_alloc(size_t capacity);

    char* m_data;          // null while the text is inline
    union
    {
        size_t m_capacity; // heap: capacity in bytes; 0 = borrowed text
        char m_inline[16];
    };
    size_t m_size;
    MemLabelIdentifier m_label;
};

string operator+(const string& a, const string& b);
string operator+(const string& a, const char* b);
string operator+(const char* a, const string& b);
string operator+(const string& a, char b);

inline bool operator==(const string& a, const string& b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}
inline bool operator!=(const string& a, const string& b) { return !(a == b); }
inline bool operator==(const string& a, const char* b) { return a.Equals(b); }
inline bool operator!=(const string& a, const char* b) { return !a.Equals(b); }
inline bool operator==(const char* a, const string& b) { return b.Equals(a); }
inline bool operator!=(const char* a, const string& b) { return !b.Equals(a); }
inline bool operator==(const string& a, string_ref b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.data(), a.size()) == 0;
}
bool operator<(const string& a, const string& b);
inline bool operator>(const string& a, const string& b) { return b < a; }
inline bool operator<=(const string& a, const string& b) { return !(b < a); }
inline bool operator>=(const string& a, const string& b) { return !(a < b); }

inline void swap(string& a, string& b) { a.swap(b); }
} // namespace core

template<>
struct std::hash<core::string>
{
    size_t operator()(const core::string& s) const noexcept
    {
        return std::hash<std::string_view>()(std::string_view(s.c_str(), s.size()));
    }
};
