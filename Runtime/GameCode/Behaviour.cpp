#include "Runtime/GameCode/Behaviour.h"

#include <map>
#include <vector>

IMPLEMENT_REGISTER_CLASS(Behaviour, 8, Component, ClassRegistrationOptions());

Behaviour::Behaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode), m_Enabled(1), m_IsAdded(0)
{
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Component::Deactivate(operation);
    if (m_IsAdded)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled && !m_IsAdded)
    {
        m_IsAdded = 1;
        AddToManager();
    }
    else if (m_IsAdded && (!active || !m_Enabled))
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

// ------------------------------------------------------------------- managers

// Slots in insertion order; a behaviour that leaves clears its slot, and the
// cleared slots are squeezed out between passes.
struct BehaviourList
{
    struct Entry
    {
        BehaviourListNode* node;
        Behaviour* owner;
    };
    std::vector<Entry> entries;
    size_t cleared = 0;
    // Passes walking this list: slots must not move while one runs.
    int walking = 0;

    BehaviourList() = default;
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;
    ~BehaviourList()
    {
        for (Entry& e : entries)
            if (e.node != nullptr)
                e.node->list = nullptr;
    }

    void Append(BehaviourListNode& n)
    {
        n.RemoveFromList();
        n.list = this;
        n.index = entries.size();
        entries.push_back(Entry{&n, n.owner});
    }

    void Compact()
    {
        if (cleared == 0 || walking != 0)
            return;
        size_t kept = 0;
        for (const Entry& e : entries)
            if (e.node != nullptr)
            {
                e.node->index = kept;
                entries[kept++] = e;
            }
        entries.resize(kept);
        cleared = 0;
    }

    // Moves every behaviour of `other` to the end of this list, in order.
    void MoveAllFrom(BehaviourList& other)
    {
        for (size_t i = 0; i < other.entries.size(); ++i)
            if (BehaviourListNode* n = other.entries[i].node)
            {
                n->list = this;
                n->index = entries.size();
                entries.push_back(other.entries[i]);
            }
        other.entries.clear();
        other.cleared = 0;
    }
};

void BehaviourListNode::Unlink()
{
    list->entries[index] = BehaviourList::Entry{nullptr, nullptr};
    ++list->cleared;
    list = nullptr;
}

struct BaseBehaviourManager::Impl
{
    struct Lists
    {
        BehaviourList active;
        BehaviourList pending;
    };
    std::map<int, Lists*> lists;
};

BaseBehaviourManager::BaseBehaviourManager() : m_Impl(new Impl())
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [key, l] : m_Impl->lists)
        delete l;
    m_Impl->lists.clear();
    delete m_Impl;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int orderKey)
{
    Impl::Lists*& l = m_Impl->lists[orderKey];
    if (l == nullptr)
        l = new Impl::Lists();
    l->pending.Append(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, l] : m_Impl->lists)
    {
        l->active.Compact();
        if (!l->pending.entries.empty())
            l->active.MoveAllFrom(l->pending);
    }
}

size_t BaseBehaviourManager::GetKeyCount() const
{
    return m_Impl->lists.size();
}

template<class Call>
void BaseBehaviourManager::CommonUpdate(Call call)
{
    IntegrateLists();
    // New keys added during the pass do not disturb the walk (map iterators stay valid).
    for (auto it = m_Impl->lists.begin(); it != m_Impl->lists.end(); ++it)
    {
        BehaviourList& active = it->second->active;
        // Only the behaviours active when the walk starts are called; the
        // array may grow (never shrink) meanwhile, so it is re-read each step.
        const size_t count = active.entries.size();
        struct Walk
        {
            explicit Walk(BehaviourList& l) : list(l) { ++list.walking; }
            ~Walk() { --list.walking; }
            BehaviourList& list;
        } walk(active);
        for (size_t i = 0; i < count; ++i)
            if (Behaviour* b = active.entries[i].owner)
                call(*b);
    }
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& b) { b.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& b) { b.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& b) { b.LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate([](Behaviour& b) { b.Update(); });
}

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

void CreateBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        s_BehaviourManager = new BehaviourManager();
    if (s_FixedBehaviourManager == nullptr)
        s_FixedBehaviourManager = new FixedBehaviourManager();
    if (s_LateBehaviourManager == nullptr)
        s_LateBehaviourManager = new LateBehaviourManager();
    if (s_UpdateManager == nullptr)
        s_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete s_BehaviourManager;
    s_BehaviourManager = nullptr;
    delete s_FixedBehaviourManager;
    s_FixedBehaviourManager = nullptr;
    delete s_LateBehaviourManager;
    s_LateBehaviourManager = nullptr;
    delete s_UpdateManager;
    s_UpdateManager = nullptr;
}

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}
