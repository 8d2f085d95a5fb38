#pragma once
// The transfer kind that turns a class's field declaration into its type tree.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    TypeTreeTransfer(TypeTree& tree, uint32_t transferFlags, void* object, size_t objectSize);

    bool IsTypeTreeTransfer() const { return true; }
    void SetScriptingObject(void* base, size_t size)
    {
        m_ScriptBase = static_cast<uint8_t*>(base);
        m_ScriptSize = size;
    }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginNode(name, SerializeTraits<T>::GetTypeString(&data), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }
    // Declares a field under another type name than its C++ type's.
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        BeginNode(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        m_Current.GetNodeMutable()->m_ByteSize = int32_t(sizeof(T));
    }
    void TransferStringData(core::string& data);
    template<class Container>
    void TransferSTLStyleArray(Container&, uint32_t metaFlags = 0)
    {
        int32_t size = 0;
        BeginArrayNode(CommonString::Array, CommonString::Array, &size, metaFlags);
        typename Container::value_type element{};
        Transfer(element, CommonString::data);
        EndArrayNode();
    }
    void TransferPPtr(int32_t& instanceID, const Type* type);

    // A "string" field (the shape every string node has).
    void TransferString(core::string& data, const char* name, uint32_t metaFlags);
    void TransferTypelessData(const char* name, uint32_t metaFlags = 0);
    void EndTypelessData() {}
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    void SetVersion(int version);
    void Align();

    void BeginNode(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndNode();
    void BeginArrayNode(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags);
    void EndArrayNode();

    TypeTreeIterator GetCurrentNode() const { return m_Current; }
    TypeTree& GetTree() { return m_Tree; }
    int32_t GetNextIndex() const { return m_NextIndex; }

private:
    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    uint8_t* m_ObjectBase;
    size_t m_ObjectSize;
    uint8_t* m_ScriptBase = nullptr;
    size_t m_ScriptSize = 0;
    int32_t m_NextIndex = 0;
};
