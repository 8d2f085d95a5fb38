#pragma once
// State every transfer kind shares: transfer flags, user data, caller context.
#include <cstdint>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTraits.h"

class TransferBase
{
public:
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    void* GetCallerContext() const { return m_CallerContext; }
    void SetCallerContext(void* context) { m_CallerContext = context; }

    // Defaults for the kinds that do not read stored data.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool IsTypeTreeTransfer() const { return false; }
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool DidReadLastField() const { return false; }
    void SetVersion(int) {}

protected:
    explicit TransferBase(uint32_t flags = 0) : m_Flags(flags) {}
    uint32_t m_Flags;
    void* m_UserData = nullptr;
    void* m_CallerContext = nullptr;
};
