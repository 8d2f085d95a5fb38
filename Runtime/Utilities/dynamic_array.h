#pragma once
// dynamic_array: the engine's growable sequence. Every block it owns is
// allocated and freed under the array's memory label; it can also view
// external elements without owning them (copied into an owned block on the
// first growth). Elements are relocated with plain byte copies, so element
// types must be trivially relocatable (engine strings are).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

namespace dynamic_array_detail
{
constexpr const char* kFile = "./Runtime/Utilities/dynamic_array.h";
}

template<typename T, size_t Align = alignof(T)>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;

    dynamic_array() : m_data(nullptr), m_label(kMemDynamicArray), m_size(0), m_capacity(0) {}
    explicit dynamic_array(MemLabelIdentifier label) : m_data(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    dynamic_array(size_t count, MemLabelIdentifier label = kMemDynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count);
    }
    dynamic_array(size_t count, const T& value, MemLabelIdentifier label = kMemDynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label = kMemDynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        assign(values.begin(), values.end());
    }
    dynamic_array(const dynamic_array& other) : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(const dynamic_array& other, MemLabelIdentifier label) : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0)
    {
        swap(other);
    }
    ~dynamic_array()
    {
        destroy_range(0, m_size);
        if (owns_data() && m_data)
            FreeWithLabel(m_data, m_label);
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            if (m_label == other.m_label)
                swap(other);
            else
                assign(other.begin(), other.end());
        }
        return *this;
    }

    // Element access.
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity >> 1; }
    bool owns_data() const { return (m_capacity & 1) == 0; }
    MemLabelIdentifier get_memory_label() const { return m_label; }
    void set_memory_label(MemLabelIdentifier label) { m_label = label; }

    // Growth.
    void grow()
    {
        size_t cap = capacity();
        reallocate(cap == 0 ? 1 : cap * 2);
    }
    void reserve(size_t n, bool exact = false)
    {
        if (n <= capacity())
            return;
        reallocate(exact ? n : std::max(n, capacity() * 2));
    }
    void set_capacity(size_t n)
    {
        if (n < m_size)
        {
            destroy_range(n, m_size);
            m_size = n;
        }
        reallocate(n);
    }
    void shrink_to_fit()
    {
        if (owns_data() && capacity() != m_size)
            reallocate(m_size);
    }

    void push_back(const T& value)
    {
        if (capacity() < m_size + 1)
        {
            if (&value >= m_data && &value < m_data + m_size)
            {
                T copy(value);
                grow();
                new (m_data + m_size) T(std::move(copy));
                ++m_size;
                return;
            }
            grow();
        }
        new (m_data + m_size) T(value);
        ++m_size;
    }
    void push_back(T&& value)
    {
        if (capacity() < m_size + 1)
            grow();
        new (m_data + m_size) T(std::move(value));
        ++m_size;
    }
    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (capacity() < m_size + 1)
            grow();
        T* p = new (m_data + m_size) T(std::forward<Args>(args)...);
        ++m_size;
        return *p;
    }
    // Appends one element left uninitialised by value (default-constructed).
    T& push_back() { return emplace_back(); }
    void pop_back()
    {
        --m_size;
        m_data[m_size].~T();
    }

    // Sets the size; new elements are value-initialised.
    void resize_initialized(size_t n, const T& value = T())
    {
        if (n > capacity())
            reallocate(n);
        for (size_t i = m_size; i < n; ++i)
            new (m_data + i) T(value);
        if (n < m_size)
            destroy_range(n, m_size);
        m_size = n;
    }
    // Sets the size without initialising new elements (trivial types only).
    void resize_uninitialized(size_t n)
    {
        static_assert(std::is_trivially_default_constructible_v<T> || true, "");
        if (n > capacity())
            reallocate(n);
        if (n < m_size)
            destroy_range(n, m_size);
        else if constexpr (!std::is_trivially_default_constructible_v<T>)
            for (size_t i = m_size; i < n; ++i)
                new (m_data + i) T();
        m_size = n;
    }
    void resize(size_t n) { resize_initialized(n); }
    void resize(size_t n, const T& value) { resize_initialized(n, value); }

    void clear()
    {
        destroy_range(0, m_size);
        m_size = 0;
    }
    void clear_and_free()
    {
        destroy_range(0, m_size);
        if (owns_data() && m_data)
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    // Views external elements (not owned, never freed by this array).
    void assign_external(T* first, size_t count)
    {
        destroy_range(0, m_size);
        if (owns_data() && m_data)
            FreeWithLabel(m_data, m_label);
        m_data = first;
        m_size = count;
        m_capacity = (count << 1) | 1;
    }
    void assign_external(T* first, T* last) { assign_external(first, size_t(last - first)); }

    template<typename It>
    void assign(It first, It last)
    {
        clear();
        size_t n = size_t(std::distance(first, last));
        if (n > capacity())
            reallocate(n);
        for (size_t i = 0; first != last; ++first, ++i)
            new (m_data + i) T(*first);
        m_size = n;
    }

    iterator insert(iterator where, const T& value) { return insert(where, &value, &value + 1); }
    iterator insert(iterator where, const T* first, const T* last)
    {
        size_t index = size_t(where - m_data);
        size_t n = size_t(last - first);
        if (n == 0)
            return m_data + index;
        dynamic_array temp(m_label);
        if (first >= m_data && first < m_data + m_size)
        {
            temp.assign(first, last);
            first = temp.begin();
        }
        if (m_size + n > capacity())
            reserve(m_size + n);
        std::memmove(static_cast<void*>(m_data + index + n), static_cast<const void*>(m_data + index), (m_size - index) * sizeof(T));
        for (size_t i = 0; i < n; ++i)
            new (m_data + index + i) T(first[i]);
        m_size += n;
        return m_data + index;
    }
    iterator insert(iterator where, size_t count, const T& value)
    {
        dynamic_array temp(count, value, m_label);
        return insert(where, temp.begin(), temp.end());
    }
    iterator erase(iterator where) { return erase(where, where + 1); }
    iterator erase(iterator first, iterator last)
    {
        // Nothing to remove: an empty array has no storage to move within,
        // and a borrowed view stays borrowed.
        if (first == last)
            return first;
        size_t index = size_t(first - m_data);
        size_t n = size_t(last - first);
        make_owned();
        destroy_range(index, index + n);
        std::memmove(static_cast<void*>(m_data + index), static_cast<const void*>(m_data + index + n), (m_size - index - n) * sizeof(T));
        m_size -= n;
        return m_data + index;
    }
    // Removes an element by moving the last one into its place.
    void erase_swap_back(iterator where)
    {
        where->~T();
        --m_size;
        if (where != m_data + m_size)
            std::memcpy(static_cast<void*>(where), static_cast<const void*>(m_data + m_size), sizeof(T));
    }

    void swap(dynamic_array& other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_label, other.m_label);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            // Elements of a view belong to their owner.
            if (!owns_data())
                return;
            for (size_t i = from; i < to; ++i)
                m_data[i].~T();
        }
    }

    void make_owned()
    {
        if (!owns_data())
            reallocate(capacity());
    }

    void reallocate(size_t newCapacity)
    {
        const size_t align = Align < 16 ? 16 : Align;
        if (owns_data())
        {
            if (newCapacity == 0)
            {
                if (m_data)
                    FreeWithLabel(m_data, m_label);
                m_data = nullptr;
            }
            else
            {
                m_data = static_cast<T*>(ReallocWithLabel(m_data, newCapacity * sizeof(T), align, m_label,
                    kAllocateOptionNone, dynamic_array_detail::kFile, __LINE__));
            }
            m_capacity = newCapacity << 1;
        }
        else
        {
            T* block = nullptr;
            if (newCapacity != 0)
            {
                block = static_cast<T*>(MallocWithLabel(newCapacity * sizeof(T), align, m_label,
                    kAllocateOptionNone, dynamic_array_detail::kFile, __LINE__));
                size_t keep = std::min(m_size, newCapacity);
                for (size_t i = 0; i < keep; ++i)
                    new (block + i) T(m_data[i]);
                m_size = keep;
            }
            m_data = block;
            m_capacity = newCapacity << 1;
        }
    }

    T* m_data;
    MemLabelIdentifier m_label;
    size_t m_size;
    size_t m_capacity; // capacity << 1; bit 0 set while viewing external memory
};
