#pragma once
// Versioned handles onto pooled nodes, and the intrusive list link through
// which graphs keep their playables and outputs and the manager its graphs.
#include <cstdint>

#include "Runtime/Threads/AtomicQueue.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// A pooled node: the link area of the lock-free free list comes first, then
// the version and what the node points at. Releasing a node advances its
// version by 2, so every handle taken before no longer matches.
struct HandleNode
{
    AtomicNode link;
    uint32_t version = 0;
    void* target = nullptr;
};

template <class T>
struct HandleOf
{
    HandleNode* node = nullptr;
    uint32_t version = 0;

    bool IsNull() const { return node == nullptr && version == 0; }
    // Live: the node exists and its version equals ours with bit 0 cleared.
    bool IsValid() const { return node != nullptr && node->version == (version & ~1u); }
    // The object, or null when the handle is not live.
    T* Resolve() const { return IsValid() ? static_cast<T*>(node->target) : nullptr; }
    bool operator==(const HandleOf& o) const { return node == o.node && version == o.version; }
    bool operator!=(const HandleOf& o) const { return !(*this == o); }
};

typedef HandleOf<Playable> HPlayable;
typedef HandleOf<PlayableGraph> HPlayableGraph;
typedef HandleOf<PlayableOutput> HPlayableOutput;

// Intrusive doubly linked list link; a list is a circular ring through a root.
class ListElement
{
public:
    ListElement() = default;
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (!m_Next)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    ListElement* GetNext() const { return m_Next; }

private:
    template <class T> friend class IntrusiveList;
    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};

template <class T>
class IntrusiveList
{
public:
    IntrusiveList() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~IntrusiveList() { clear(); }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    void push_back(T& element)
    {
        ListElement& e = element;
        e.RemoveFromList();
        e.m_Prev = m_Root.m_Prev;
        e.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &e;
        m_Root.m_Prev = &e;
    }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    T* front() const { return empty() ? nullptr : static_cast<T*>(m_Root.m_Next); }
    // Next element after `e`, null at the end.
    T* next(const T& e) const
    {
        ListElement* n = static_cast<const ListElement&>(e).m_Next;
        return n == &m_Root ? nullptr : static_cast<T*>(n);
    }
    size_t size() const
    {
        size_t n = 0;
        for (ListElement* e = m_Root.m_Next; e != &m_Root; e = e->m_Next)
            ++n;
        return n;
    }
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }

    struct iterator
    {
        ListElement* e;
        ListElement* next; // read ahead so the current element may unlink itself
        T& operator*() const { return *static_cast<T*>(e); }
        T* operator->() const { return static_cast<T*>(e); }
        iterator& operator++()
        {
            e = next;
            next = e->m_Next;
            return *this;
        }
        bool operator!=(const iterator& o) const { return e != o.e; }
    };
    iterator begin() { return iterator{m_Root.m_Next, m_Root.m_Next->m_Next}; }
    iterator end() { return iterator{&m_Root, nullptr}; }

private:
    ListElement m_Root;
};
