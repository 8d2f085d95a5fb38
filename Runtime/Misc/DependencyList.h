#pragma once
// Two-way link lists between objects that depend on each other (an animator on
// its controller, a controller on its clips). Either side finds and drops its
// links in constant time; an owner being destroyed can notify its dependents.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct DependencyList;

struct DependencyNode
{
    explicit DependencyNode(Object* o = nullptr) : owner(o) {}
    Object* owner;
    DependencyList* list = nullptr;
    int32_t index = -1;
};

struct DependencyEntry
{
    void* target;       // a DependencyNode (backIndex -1) or a DependencyList
    int32_t backIndex;  // position of the matching entry in the target list
};

struct DependencyList
{
    explicit DependencyList(Object* o = nullptr) : owner(o) {}
    ~DependencyList();
    Object* owner;
    dynamic_array<DependencyEntry> entries{kMemDynamicArray};
};

void AddNode(DependencyList& list, DependencyNode& node);
void RemoveNode(DependencyNode& node);
void LinkLists(DependencyList& a, DependencyList& b);
void RemoveEntryAt(DependencyList& list, int32_t position);
void ClearList(DependencyList& list);
void ReserveEntries(DependencyList& list, size_t count);
void NotifyDependents(DependencyList& list, const MessageIdentifier& message, MessageData& argument);
