#pragma once
// Fixed-size list of plain function callbacks. Entries are called in
// registration order; an entry removed while the list is being invoked is only
// blanked, and the list is compacted after the pass.

#include <cstdint>

namespace callback_array_detail
{
// Registering past the capacity is a fatal error of the engine log.
void ReportRegistrationFailed();
}

template<typename... Args>
class CallbackArray
{
public:
    typedef void (*FunctionPtr)(Args...);
    typedef void (*FunctionPtrWithUserData)(const void* userData, Args...);
    enum { kMaxCallback = 128 };

    struct Entry
    {
        void (*function)();
        const void* userData;
        bool hasUserData;
    };

    constexpr CallbackArray() : m_NumRegistered(0), m_CurrentlyInvoking(nullptr), m_NeedsCompaction(false), m_InvokeDepth(0) {}

    void Register(FunctionPtr function, FunctionPtrWithUserData functionWithUserData = nullptr, const void* userData = nullptr)
    {
        if (m_NumRegistered >= kMaxCallback)
        {
            callback_array_detail::ReportRegistrationFailed();
            return;
        }
        Entry& e = m_Callbacks[m_NumRegistered];
        if (function)
        {
            e.function = reinterpret_cast<void (*)()>(function);
            e.hasUserData = false;
        }
        else
        {
            e.function = reinterpret_cast<void (*)()>(functionWithUserData);
            e.hasUserData = true;
        }
        e.userData = userData;
        ++m_NumRegistered;
    }

    void Register(FunctionPtrWithUserData function, const void* userData) { Register(nullptr, function, userData); }

    void Unregister(FunctionPtr function, const void* userData = nullptr) { UnregisterRaw(reinterpret_cast<void (*)()>(function), userData); }
    void Unregister(FunctionPtrWithUserData function, const void* userData) { UnregisterRaw(reinterpret_cast<void (*)()>(function), userData); }

    bool IsRegistered(FunctionPtr function, const void* userData = nullptr) const { return Find(reinterpret_cast<void (*)()>(function), userData) >= 0; }
    bool IsRegistered(FunctionPtrWithUserData function, const void* userData) const { return Find(reinterpret_cast<void (*)()>(function), userData) >= 0; }

    // A callback may invoke the same list again: only the outermost pass
    // compacts the entries blanked meanwhile and clears the invoking marker,
    // so the outer walk neither skips nor repeats an entry.
    void Invoke(Args... args)
    {
        ++m_InvokeDepth;
        m_CurrentlyInvoking = this;
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
        {
            const Entry& e = m_Callbacks[i];
            if (e.function == nullptr)
                continue;
            if (e.hasUserData)
                reinterpret_cast<FunctionPtrWithUserData>(e.function)(e.userData, args...);
            else
                reinterpret_cast<FunctionPtr>(e.function)(args...);
        }
        if (--m_InvokeDepth == 0)
            CompactAfterInvoke();
    }

    // Removes the entries blanked during an invocation, keeping the order of
    // the others, and clears the invoking marker.
    void CompactAfterInvoke()
    {
        if (m_NeedsCompaction)
            Compact();
        m_CurrentlyInvoking = nullptr;
    }

    uint32_t GetNumRegistered() const { return m_NumRegistered; }
    bool IsInvoking() const { return m_CurrentlyInvoking != nullptr; }
    const Entry& GetEntry(uint32_t i) const { return m_Callbacks[i]; }
    void Clear()
    {
        m_NumRegistered = 0;
        m_NeedsCompaction = false;
    }

private:
    int Find(void (*function)(), const void* userData) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
                return int(i);
        return -1;
    }

    void UnregisterRaw(void (*function)(), const void* userData)
    {
        int index = Find(function, userData);
        if (index < 0)
            return;
        m_Callbacks[index].function = nullptr;
        m_Callbacks[index].userData = nullptr;
        m_Callbacks[index].hasUserData = false;
        if (m_CurrentlyInvoking)
        {
            m_NeedsCompaction = true;
            return;
        }
        for (uint32_t i = uint32_t(index) + 1; i < m_NumRegistered; ++i)
            m_Callbacks[i - 1] = m_Callbacks[i];
        --m_NumRegistered;
    }

    void Compact()
    {
        uint32_t out = 0;
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function != nullptr)
                m_Callbacks[out++] = m_Callbacks[i];
        m_NumRegistered = out;
        m_NeedsCompaction = false;
    }

    Entry m_Callbacks[kMaxCallback] = {};
    uint32_t m_NumRegistered;
    CallbackArray* m_CurrentlyInvoking;
    bool m_NeedsCompaction;
    uint32_t m_InvokeDepth;
};
