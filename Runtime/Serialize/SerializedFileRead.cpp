// Object reads of SerializedFile: the layout check against the running
// engine's tree, the plain or converting read, and the mismatch reports.
#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ObjectTransferRegistry.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kPersistentReadFlag = 0x800000;
constexpr uint32_t kTypeTreeGenerationFlag = 0x2000;
} // namespace

bool SerializedFile::ReadObject(int64_t pathID, int readMode, bool persistent, const TypeTree** outTree, bool* usedConverter,
                                Object& object)
{
    if (usedConverter)
        *usedConverter = false;
    if (outTree)
        *outTree = nullptr;
    const ObjectEntry* entry = FindEntry(pathID);
    if (entry == nullptr)
        return false;
    StoredType& record = m_Types[entry->typeIndex];
    if (m_HasTypeTrees && record.comparisonAllowed && record.layoutState == -1)
    {
        if (record.typeTree == nullptr)
            record.layoutState = 1;
        else
        {
            // Not a temporary label: the generated tree joins the process-wide
            // cache, and a loading thread's temporary memory ends with the thread.
            TypeTree current(kMemTypeTree);
            GenerateTypeTree(object, m_Options | kTypeTreeGenerationFlag, current);
            record.layoutState = AreTypeTreesEqual(current.Root(), record.typeTree->Root()) ? 0 : 1;
        }
    }
    Object::SetIsPersistent(&object, persistent);
    uint32_t flags = m_Options | kReadWriteFromSerializedFile;
    if (m_Swap)
        flags |= kSwapEndianess;
    if (readMode == 1)
        flags |= kPersistentReadFlag;
    const MemLabelIdentifier label = object.GetMemoryLabel();

    bool ok = true;
    if (entry->byteSize == 0)
        object.Reset();
    else
    {
        const size_t position = size_t(m_Start) + entry->byteStart;
        if (record.typeTree != nullptr && (record.layoutState != 0 || m_Swap || record.needsConversionRead))
        {
            SafeBinaryRead transfer;
            CachedReader& reader = transfer.InitRead(record.typeTree->Root(), position, entry->byteSize, flags, label);
            reader.InitRead(*m_Source, position, entry->byteSize);
            reader.SetActiveResourceImages(m_Images[0], m_Images[1], m_Images[2]);
            object.Reset();
            TransferObject(object, transfer);
            const size_t consumed = reader.End() - position;
            if (consumed > entry->byteSize)
                ReportMismatch(record, object, consumed, entry->byteSize);
            ok = consumed <= entry->byteSize && !reader.IsOutOfBounds();
            if (usedConverter)
                *usedConverter = true;
        }
        else if (record.typeTree == nullptr && m_Swap)
        {
            // Nothing can be read: the layout of byte-swapped data is unknown.
            ok = false;
        }
        else
        {
            BinaryReadTransfer transfer(flags, label);
            CachedReader& reader = transfer.GetCachedReader();
            reader.InitRead(*m_Source, position, entry->byteSize);
            reader.SetActiveResourceImages(m_Images[0], m_Images[1], m_Images[2]);
            TransferObject(object, transfer);
            const size_t consumed = reader.End() - position;
            if (consumed != entry->byteSize)
                ReportMismatch(record, object, consumed, entry->byteSize);
            ok = consumed == entry->byteSize && !reader.IsOutOfBounds();
        }
    }
    if (outTree)
        *outTree = record.typeTree;
    if (m_Options & kSerializedFileBuiltinResources)
        object.SetHideFlags(63);
    return ok;
}

void SerializedFile::ReportMismatch(const StoredType& record, Object& object, size_t read, size_t expected)
{
    const Type* type = record.type;
    if (type == nullptr)
    {
        ErrorStringMsg("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", int(read),
                       int(expected));
        return;
    }
    if (IsScriptObjectClass(type))
    {
        core::string name("script unknown or not yet loaded");
        const ScriptObjectSerializationHooks& hooks = GetScriptObjectSerializationHooks();
        if (hooks.scriptInstanceID)
        {
            if (Object* script = Object::FindLoadedObject(hooks.scriptInstanceID(object)))
            {
                const char* className = hooks.scriptClassName ? hooks.scriptClassName(*script) : nullptr;
                if (className)
                    name = Format("probably %s?", className);
            }
        }
        ErrorStringMsg("A scripted object (%s) has a different serialization layout when loading. (Read %d bytes but "
                       "expected %d bytes)\nDid you #ifdef QUELT_EDITOR a section of your serialized properties in any "
                       "of your scripts?",
                       name.c_str(), int(read), int(expected));
        return;
    }
    if (type->factory != nullptr)
        ErrorStringMsg("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                       type->className, int(read), int(expected));
    else
        ErrorStringMsg("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected %d "
                       "bytes)",
                       type->persistentTypeID, int(read), int(expected));
}
