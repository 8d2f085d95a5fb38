#pragma once
// Transfer flags (per transfer) and meta flags (per field) shared by every
// transfer kind.
#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kTransferNoInstructions = 0,
    kReadWriteFromSerializedFile = 1u << 0,      // references as (file id, path id)
    kJSONSkipHideInEditor = 1u << 1,             // JSON leaves out fields with kHideInEditorMask
    kIgnoreDebugPropertiesForIndex = 1u << 5,    // nodes with kDebugPropertyMask get index -1
    kDontInvokeSerializationCallbacks = 1u << 7,
    kSwapEndianess = 1u << 9,                     // the stored data is big-endian
    kIgnoreGameObjectComponentLinksFlag = 1u << 14,
    kThreadedSerializationFlag = 1u << 23,
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 1u << 0,
    kStrongPPtrMask = 1u << 6,
    kTreatIntegerValueAsBoolean = 1u << 8,
    kDebugPropertyMask = 1u << 12,
    kAlignBytesFlag = 1u << 14,
    kAnyChildUsesAlignBytesFlag = 1u << 15,
    kIgnoreInMetaFiles = 1u << 19,
    kTransferAsArrayEntryNameInMetaFiles = 1u << 20,
    kTransferUsingFlowMappingStyle = 1u << 21,
    kGenerateBitwiseDifferences = 1u << 22,
    kDontAnimate = 1u << 23,
    kTransferHex64 = 1u << 24,
};

enum TypeTreeNodeTypeFlags : uint8_t
{
    kTypeFlagNone = 0,
    kTypeFlagIsArray = 1u << 0,
    kTypeFlagIsManagedReference = 1u << 1,
    kTypeFlagIsManagedReferenceRegistry = 1u << 2,
    kTypeFlagIsArrayOfRefs = 1u << 3,
};
