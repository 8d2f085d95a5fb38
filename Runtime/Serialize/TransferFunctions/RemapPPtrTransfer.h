#pragma once
// The reference-remap transfer kind: visits every object reference of an
// object and hands its instance id, with the field's meta flags, to a functor.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class GenerateIDFunctor
{
public:
    virtual int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class ManagedObjectVisitor
{
public:
    virtual void Visit(void* managedObject, uint32_t metaFlags) = 0;
    virtual ~ManagedObjectVisitor() = default;
};

class TransferMetaFlagStack
{
public:
    TransferMetaFlagStack() : m_Stack(kMemTempAlloc)
    {
        m_Stack.reserve(4);
        m_Stack.push_back(0);
    }
    void Push(uint32_t flags) { m_Stack.push_back(m_Stack.back() | flags); }
    void Pop()
    {
        if (m_Stack.size() > 1)
            m_Stack.pop_back();
    }
    uint32_t Current() const { return m_Stack.back(); }
    size_t Depth() const { return m_Stack.size(); }

private:
    dynamic_array<uint32_t> m_Stack;
};

class PPtrRemapTransfer : public TransferBase
{
public:
    PPtrRemapTransfer(uint32_t transferFlags, bool writeBack) : TransferBase(transferFlags), m_WriteBack(writeBack) {}

    bool IsRemapPPtrTransfer() const { return true; }
    bool IsReadingPPtr() const { return m_WriteBack; }

    void SetIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetIDFunctor() const { return m_Functor; }
    void SetManagedObjectVisitor(ManagedObjectVisitor* visitor) { m_Visitor = visitor; }
    ManagedObjectVisitor* GetManagedObjectVisitor() const { return m_Visitor; }

    void PushMetaFlag(uint32_t flags) { m_MetaFlags.Push(flags); }
    void PopMetaFlag() { m_MetaFlags.Pop(); }
    uint32_t GetMetaFlags() const { return m_MetaFlags.Current(); }

    template<class T>
    void Transfer(T& data, const char*, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasicType || std::is_same_v<T, core::string>)
            return;
        else
        {
            if (metaFlags)
                m_MetaFlags.Push(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags)
                m_MetaFlags.Pop();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}
    void TransferStringData(core::string&) {}
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t = 0)
    {
        typedef typename Container::value_type E;
        if constexpr (!SerializeTraits<E>::kIsBasicType)
            for (auto& e : data)
                Transfer(e, "data");
    }
    void TransferPPtr(int32_t& instanceID, const Type*)
    {
        if (m_Functor == nullptr)
            return;
        const int32_t result = m_Functor->RemapInstanceID(instanceID, m_MetaFlags.Current());
        if (m_WriteBack)
            instanceID = result;
    }
    void TransferString(core::string&, const char*, uint32_t) {}
    void TransferTypelessData(const char*, uint32_t = 0) {}
    void TransferStreamingInfo(const char*, StreamingInfo&) {}
    void Align() {}

private:
    GenerateIDFunctor* m_Functor = nullptr;
    ManagedObjectVisitor* m_Visitor = nullptr;
    TransferMetaFlagStack m_MetaFlags;
    bool m_WriteBack;
};
