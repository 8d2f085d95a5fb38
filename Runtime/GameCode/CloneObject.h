#pragma once
// Object cloning (Instantiate): an engine object, or a game object with its
// whole transform subtree and every component on it. The new objects are
// built first (under the object-creation mutex), then every cloned object's
// serialized state is copied into its clone with references remapped: a
// reference into the cloned set points at the clone, any other reference
// keeps its target. The result is named "<name>(Clone)", placed, and every
// clone is awoken in the instantiate mode.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

class Object;
class Transform;

Object* CloneObject(Object& source);
Object* CloneObject(Object& source, Transform* parent, bool instantiateInWorldSpace);
Object* CloneObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* CloneObject(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation);

// The script bridge's step that gives a freshly produced clone the source's
// script class before any data is copied (objects with a script binding).
typedef void (*CloneScriptClassHook)(Object& source, Object& clone);
void SetCloneScriptClassHook(CloneScriptClassHook hook);

// Source id in the low half, clone id in the high half; sorted by source id.
typedef std::vector<uint64_t> TempRemapTable;

inline uint64_t MakeRemapPair(int32_t source, int32_t clone)
{
    return uint64_t(uint32_t(source)) | (uint64_t(uint32_t(clone)) << 32);
}

// Redirects references into the cloned set; any other id is returned unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};
