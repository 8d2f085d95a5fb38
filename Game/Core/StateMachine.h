#pragma once
// A small finite state machine kept by a game object (the owner): states are
// identified by a 32-bit id, transitions name a source id (-1: any state) and
// a target id and decide by a condition whether they may be taken. Per switch
// the order is: old state's OnExit, new state's OnEnter(old), then the change
// of CurrentState.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace game {

template <class TOwner>
class StateMachine;

// The owner and machine a state or transition is registered with.
template <class TOwner>
class MachinePart {
protected:
    void Store(TOwner* owner, StateMachine<TOwner>* machine)
    {
        owner_ = owner;
        machine_ = machine;
    }
    TOwner* owner_ = nullptr;
    StateMachine<TOwner>* machine_ = nullptr;
};

template <class TOwner>
class MachineState : public MachinePart<TOwner> {
public:
    virtual ~MachineState() = default;
    virtual int32_t Id() const = 0;
    virtual void OnEnter(MachineState* previous) = 0;
    virtual void OnExit() = 0;
    virtual void OnUpdate() = 0;

    void Init(TOwner* owner, StateMachine<TOwner>* machine) { this->Store(owner, machine); }
};

template <class TOwner>
class MachineTransition : public MachinePart<TOwner> {
public:
    virtual ~MachineTransition() = default;
    virtual void Init(TOwner* owner, StateMachine<TOwner>* machine) { this->Store(owner, machine); }
    virtual int32_t From() const = 0;
    virtual int32_t To() const = 0;
    virtual bool Check() = 0;
};

template <class TOwner>
class StateMachine {
public:
    using State = MachineState<TOwner>;
    using Transition = MachineTransition<TOwner>;
    static constexpr int32_t kAnyState = -1;

    explicit StateMachine(TOwner* owner) : owner_(owner) {}

    State* CurrentState() const { return currentState; }
    void SetCurrentState(State* state) { currentState = state; }

    // A second state with an id already registered is neither stored nor initialised.
    void AddState(const std::shared_ptr<State>& state)
    {
        Require(state.get());
        const int32_t id = state->Id();
        if (states_.count(id) != 0)
            return;
        states_.emplace(id, state);
        state->Init(owner_, this);
    }
    void RemoveState(const std::shared_ptr<State>& state)
    {
        Require(state.get());
        RemoveState(state->Id());
    }
    // The current state stays current even when it is removed (it is kept alive).
    void RemoveState(int32_t id)
    {
        auto found = states_.find(id);
        if (found == states_.end())
            return;
        if (found->second.get() == currentState)
            retired_.push_back(found->second);
        states_.erase(found);
    }

    void AddTransition(const std::shared_ptr<Transition>& transition)
    {
        Require(transition.get());
        for (const auto& existing : transitions_)
            if (existing->From() == transition->From() && existing->To() == transition->To())
                return;
        transition->Init(owner_, this);
        transitions_.push_back(transition);
    }
    void RemoveTransition(const std::shared_ptr<Transition>& transition)
    {
        Require(transition.get());
        const int32_t from = transition->From();
        const int32_t to = transition->To();
        std::erase_if(transitions_, [&](const auto& t) { return t->From() == from && t->To() == to; });
    }

    void ChangeState(int32_t id)
    {
        if (currentState != nullptr && currentState->Id() == id)
            return;
        if (State* state = Find(id))
            ChangeState(state);
    }
    void ChangeState(State* state)
    {
        Require(state);
        if (currentState != nullptr && currentState->Id() == state->Id())
            return;
        if (currentState != nullptr)
            currentState->OnExit();
        EnterState(state);
    }

    void TryChangeState(int32_t id)
    {
        if (currentState != nullptr && currentState->Id() == id)
            return;
        if (State* state = Find(id))
            TryChangeState(state);
    }
    void TryChangeState(State* target)
    {
        if (target == nullptr)
            return;
        if (currentState != nullptr)
        {
            if (currentState->Id() == target->Id())
                return;
            Transition* found = nullptr;
            for (const auto& t : transitions_)
                if (t->From() == currentState->Id() && t->To() == target->Id())
                {
                    found = t.get();
                    break;
                }
            if (found == nullptr || !found->Check())
                return;
            currentState->OnExit();
        }
        EnterState(target);
    }

    void EnterState(State* state)
    {
        Require(state);
        state->OnEnter(currentState);
        currentState = state;
    }

    void Update()
    {
        for (size_t i = 0; i < transitions_.size(); ++i)
        {
            std::shared_ptr<Transition> t = transitions_[i];
            if (t->From() == kAnyState)
            {
                if (t->Check())
                {
                    ChangeState(t->To());
                    break;
                }
                continue;
            }
            if (currentState != nullptr && t->From() == currentState->Id() && t->Check())
                TryChangeState(t->To());
        }
        if (currentState != nullptr)
            currentState->OnUpdate();
    }

private:
    static void Require(const void* p)
    {
        if (p == nullptr)
            throw std::invalid_argument("state machine: null state or transition");
    }
    State* Find(int32_t id) const
    {
        auto found = states_.find(id);
        return found == states_.end() ? nullptr : found->second.get();
    }

    TOwner* owner_;
    State* currentState = nullptr;
    std::unordered_map<int32_t, std::shared_ptr<State>> states_;
    std::vector<std::shared_ptr<Transition>> transitions_;
    std::vector<std::shared_ptr<State>> retired_;
};

} // namespace game
