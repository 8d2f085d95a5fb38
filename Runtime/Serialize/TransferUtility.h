#pragma once
// Moving an object's serialized state through memory: writing into and reading
// from byte buffers, copying state between objects of one class, collecting
// strongly referenced objects, and comparing type trees.
#include <cstdint>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t transferFlags = 0);
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t transferFlags = 0);
void CopySerialized(Object& source, Object& destination);

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
};

// Adds the object and everything reachable from it through strong references.
void CollectPPtrs(Object& object, std::set<int32_t>& ids);

// Structural equality of two subtrees (sizes, versions, names, 0x4000, children).
bool AreTypeTreesEqual(TypeTreeIterator a, TypeTreeIterator b);
// The descendant reached by a "."-separated path of field names, or a null iterator.
TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path);
