#pragma once
class Behaviour;

// A component's link in the render manager's list.
struct RenderObjectNode
{
    RenderObjectNode* prev = nullptr;
    RenderObjectNode* next = nullptr;
    Behaviour* owner = nullptr;

    explicit RenderObjectNode(Behaviour* o = nullptr) : owner(o) {}
    ~RenderObjectNode() { RemoveFromList(); }
    RenderObjectNode(const RenderObjectNode&) = delete;
    RenderObjectNode& operator=(const RenderObjectNode&) = delete;
    bool IsInList() const { return next != nullptr; }
    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};
