#include "Runtime/Misc/DependencyList.h"

#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

DependencyList::~DependencyList()
{
    ClearList(*this);
}

void AddNode(DependencyList& list, DependencyNode& node)
{
    RemoveNode(node);
    node.list = &list;
    node.index = int32_t(list.entries.size());
    list.entries.push_back(DependencyEntry{&node, -1});
}

void RemoveNode(DependencyNode& node)
{
    if (node.list == nullptr)
        return;
    RemoveEntryAt(*node.list, node.index);
    node.list = nullptr;
    node.index = -1;
}

void LinkLists(DependencyList& a, DependencyList& b)
{
    const int32_t aSize = int32_t(a.entries.size());
    const int32_t bSize = int32_t(b.entries.size());
    a.entries.push_back(DependencyEntry{&b, bSize});
    b.entries.push_back(DependencyEntry{&a, aSize});
}

void RemoveEntryAt(DependencyList& list, int32_t position)
{
    const int32_t last = int32_t(list.entries.size()) - 1;
    if (position < 0 || position > last)
        return;
    if (position != last)
    {
        DependencyEntry& moved = list.entries[position];
        moved = list.entries[last];
        if (moved.backIndex == -1)
            static_cast<DependencyNode*>(moved.target)->index = position;
        else
            static_cast<DependencyList*>(moved.target)->entries[moved.backIndex].backIndex = position;
    }
    list.entries.pop_back();
}

void ClearList(DependencyList& list)
{
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        const DependencyEntry e = list.entries[i];
        if (e.backIndex == -1)
        {
            DependencyNode* node = static_cast<DependencyNode*>(e.target);
            node->list = nullptr;
            node->index = -1;
        }
        else
        {
            // The other side's entry may move into e.backIndex's place; it
            // repairs the back index in this list, which is only read below.
            RemoveEntryAt(*static_cast<DependencyList*>(e.target), e.backIndex);
        }
    }
    list.entries.clear_and_free();
}

void ReserveEntries(DependencyList& list, size_t count)
{
    list.entries.reserve(count);
}

void NotifyDependents(DependencyList& list, const MessageIdentifier& message, MessageData& argument)
{
    int64_t p = int64_t(list.entries.size()) - 1;
    while (p >= 0)
    {
        const DependencyEntry& e = list.entries[size_t(p)];
        Object* owner = e.backIndex == -1 ? static_cast<DependencyNode*>(e.target)->owner
                                          : static_cast<DependencyList*>(e.target)->owner;
        if (owner)
            SendMessageToObject(*owner, message, argument);
        p = std::min<int64_t>(p, int64_t(list.entries.size())) - 1;
    }
}
