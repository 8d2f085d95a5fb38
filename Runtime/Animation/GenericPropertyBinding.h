#pragma once
// A table of named float properties, each read and written through accessor
// functions. Component bindings of the animation system register their
// properties here and forward name lookups, binding and value transfers.
#include <cstdint>
#include <cstring>

#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Utilities/CRC32.h"

typedef float (*GenericPropertyGetter)(Object& target);
typedef void (*GenericPropertySetter)(Object& target, float value);

template<int N>
class GenericPropertyBindingT
{
public:
    struct Entry
    {
        uint32_t nameHash;
        GenericPropertyGetter getter;
        GenericPropertySetter setter;
        const Type* valueType;
        uint8_t flags;
    };

    // Appends an entry keyed by the CRC-32 of the name; a full table refuses.
    bool Register(const char* name, const Type* valueType, GenericPropertyGetter getter, GenericPropertySetter setter,
                  uint8_t flags)
    {
        if (m_Count >= N)
            return false;
        m_Entries[m_Count++] = Entry{CRC32::Compute(name, std::strlen(name)), getter, setter, valueType, flags};
        return true;
    }

    bool BindByName(const char* attribute, bool pptrCurve, GenericBinding& out) const
    {
        const int i = Find(CRC32::Compute(attribute, std::strlen(attribute)));
        if (i < 0 || pptrCurve)
            return false;
        out.attribute = m_Entries[i].nameHash;
        out.flags = m_Entries[i].flags;
        return true;
    }

    const Type* GetBoundValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
    {
        const int i = Find(binding.attribute);
        if (i < 0 || binding.isPPtrCurve)
            return nullptr;
        bound.targetObject = &target;
        bound.bindIndex = i;
        return m_Entries[i].valueType;
    }

    float GetValue(const BoundCurve& bound) const { return m_Entries[bound.bindIndex].getter(*bound.targetObject); }
    void SetValue(const BoundCurve& bound, float value) const { m_Entries[bound.bindIndex].setter(*bound.targetObject, value); }
    int GetCount() const { return m_Count; }
    const Entry& GetEntry(int i) const { return m_Entries[i]; }

private:
    int Find(uint32_t hash) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_Entries[i].nameHash == hash)
                return i;
        return -1;
    }

    Entry m_Entries[N] = {};
    int m_Count = 0;
};
