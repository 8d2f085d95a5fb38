#include "Runtime/GameCode/Behaviour.h"

#include <map>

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

namespace
{
// A circular list with a sentinel head.
struct NodeList
{
    BehaviourListNode head;
    NodeList()
    {
        head.next = head.prev = &head;
    }
    ~NodeList()
    {
        while (!empty())
            head.next->RemoveFromList();
        head.next = head.prev = nullptr;
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    bool empty() const { return head.next == &head; }
    void push_back(BehaviourListNode& n)
    {
        n.RemoveFromList();
        n.prev = head.prev;
        n.next = &head;
        head.prev->next = &n;
        head.prev = &n;
    }
    // Moves every node of `other` to the end of this list.
    void splice_back(NodeList& other)
    {
        if (other.empty())
            return;
        BehaviourListNode* first = other.head.next;
        BehaviourListNode* last = other.head.prev;
        other.head.next = other.head.prev = &other.head;
        first->prev = head.prev;
        head.prev->next = first;
        last->next = &head;
        head.prev = last;
    }
};
} // namespace

struct BaseBehaviourManager::Impl
{
    struct Lists
    {
        NodeList active;
        NodeList pending;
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
    l->pending.push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, l] : m_Impl->lists)
        l->active.splice_back(l->pending);
}

size_t BaseBehaviourManager::GetKeyCount() const
{
    return m_Impl->lists.size();
}

void BaseBehaviourManager::CommonUpdate(void (*call)(Behaviour&))
{
    IntegrateLists();
    // New keys added during the pass do not disturb the walk (map iterators stay valid).
    for (auto it = m_Impl->lists.begin(); it != m_Impl->lists.end(); ++it)
    {
        Impl::Lists& l = *it->second;
        NodeList local;
        local.splice_back(l.active);
        while (!local.empty())
        {
            BehaviourListNode* n = local.head.next;
            l.active.push_back(*n);
            call(*n->owner);
        }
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
