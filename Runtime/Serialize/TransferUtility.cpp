#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/ObjectTransferRegistry.h"
#include "Runtime/Serialize/TypeTreeCache.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t transferFlags)
{
    buffer.clear();
    buffer.shrink_to_fit();
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer(transferFlags, -2, 0);
    transfer.GetCachedWriter().InitWrite(cache);
    TransferObject(object, transfer);
    const size_t position = transfer.GetCachedWriter().GetPosition();
    const bool ok = transfer.GetCachedWriter().CompleteWriting();
    if (!ok || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t transferFlags)
{
    MemoryCacheReader cache(buffer);
    BinaryReadTransfer transfer(transferFlags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
    TransferObject(object, transfer);
    const size_t position = transfer.GetCachedReader().End();
    if (position > buffer.size() || transfer.GetCachedReader().IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.IsScriptedObject())
    {
        TypeTree a(kMemTypeTree), b(kMemTypeTree);    // the cache may keep them
        GenerateTypeTree(source, kIgnoreGameObjectComponentLinksFlag, a);
        GenerateTypeTree(destination, kIgnoreGameObjectComponentLinksFlag, b);
        if (!AreTypeTreesEqual(a.Root(), b.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(source, buffer, kIgnoreGameObjectComponentLinksFlag);
    ReadObjectFromVector(destination, buffer, kIgnoreGameObjectComponentLinksFlag);
    destination.CheckConsistency();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

int32_t IDCollectorFunctor::RemapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if (!(metaFlags & kStrongPPtrMask))
        return instanceID;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return instanceID;
    if (!m_IDs.insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(0, false);
    transfer.SetIDFunctor(this);
    TransferObject(*object, transfer);
    return instanceID;
}

void CollectPPtrs(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor functor(ids);
    functor.RemapInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}

bool AreTypeTreesEqual(TypeTreeIterator a, TypeTreeIterator b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    const TypeTreeNode* na = a.GetNode();
    const TypeTreeNode* nb = b.GetNode();
    if (na->m_ByteSize != nb->m_ByteSize || na->m_Version != nb->m_Version)
        return false;
    if (!TypeTreeNamesEqual(a.Name(), b.Name()) || !TypeTreeNamesEqual(a.Type(), b.Type()))
        return false;
    if (((na->m_MetaFlag ^ nb->m_MetaFlag) & kAlignBytesFlag) != 0)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    while (!ca.IsNull())
    {
        if (cb.IsNull() || !AreTypeTreesEqual(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    return cb.IsNull();
}

TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path)
{
    if (node.IsNull() || path == nullptr)
        return TypeTreeIterator();
    const char* dot = std::strchr(path, '.');
    const size_t len = dot ? size_t(dot - path) : std::strlen(path);
    for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.Next())
    {
        const char* name = c.Name();
        if (std::strlen(name) == len && std::strncmp(name, path, len) == 0)
            return dot ? FindTypeTreeNodeByPath(c, dot + 1) : c;
    }
    return TypeTreeIterator();
}
