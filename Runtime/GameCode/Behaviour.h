#pragma once
// Behaviour: the component that can be enabled and disabled. While enabled on
// an active game object it is registered with one of the behaviour update
// managers, which call it once per pass in a fixed order.
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"

class Behaviour;
struct BehaviourList;

// A behaviour's membership of one manager list: the list and its slot there.
// The lists are arrays walked front to back, so a pass touches the behaviours
// in a predictable order; leaving a list only clears the slot.
struct BehaviourListNode
{
    Behaviour* owner = nullptr;
    BehaviourList* list = nullptr;
    size_t index = 0;

    explicit BehaviourListNode(Behaviour* o = nullptr) : owner(o) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;
    bool IsInList() const { return list != nullptr; }
    void RemoveFromList()
    {
        if (list != nullptr)
            Unlink();
    }

private:
    void Unlink();
};

class Behaviour : public Component
{
    REGISTER_CLASS(Behaviour);

public:
    Behaviour(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    bool IsBehaviour() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};

// Base of the four update managers: per order key, an active and a pending list.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Unlinks the node from any list and appends it to the key's pending list.
    void AddBehaviour(BehaviourListNode& node, int orderKey);
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    // Moves every key's pending list to the end of its active list.
    void IntegrateLists();
    size_t GetKeyCount() const;

protected:
    // One pass: integrate the pending lists, then call every active behaviour,
    // key by key in ascending order. Behaviours added during the pass wait for
    // the next one; removed ones are not called.
    template<class Call>
    void CommonUpdate(Call call);

private:
    struct Impl;
    Impl* m_Impl;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The fourth list, driven like the first.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
