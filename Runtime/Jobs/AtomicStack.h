#pragma once
// A lock-free intrusive stack (last in, first out) of nodes whose first word
// is the next link. The head carries a counter beside the pointer, changed
// with the same 128-bit compare-and-swap, so a node popped and pushed again by
// another thread between a read and the swap cannot corrupt the stack. Nodes
// pushed here must stay readable for the stack's lifetime (they are recycled,
// never returned to the heap while the stack is in use).
#include "Runtime/Threads/AtomicQueue.h"

class AtomicStack
{
public:
    AtomicStack() { AtomicStore128(&m_Head, AtomicWord128{0, 0}); }
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) { PushAll(node, node); }

    // Links last to the old head and makes first the head, in one step.
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        AtomicWord128 current = AtomicLoad128(&m_Head);
        for (;;)
        {
            last->SetNext(reinterpret_cast<AtomicNode*>(current.lo));
            if (AtomicCompareExchange128(&m_Head, current, AtomicWord128{uint64_t(first), current.hi + 1}))
                return;
        }
    }

    AtomicNode* Pop()
    {
        AtomicWord128 current = AtomicLoad128(&m_Head);
        for (;;)
        {
            AtomicNode* head = reinterpret_cast<AtomicNode*>(current.lo);
            if (head == nullptr)
                return nullptr;
            AtomicNode* next = head->Next();
            if (AtomicCompareExchange128(&m_Head, current, AtomicWord128{uint64_t(next), current.hi + 1}))
                return head;
        }
    }

    // Takes the whole chain.
    AtomicNode* PopAll()
    {
        AtomicWord128 current = AtomicLoad128(&m_Head);
        while (!AtomicCompareExchange128(&m_Head, current, AtomicWord128{0, current.hi + 1}))
        {
        }
        return reinterpret_cast<AtomicNode*>(current.lo);
    }

    bool IsEmpty() const { return AtomicLoad128(&m_Head).lo == 0; }

private:
    mutable AtomicWord128 m_Head;
};
