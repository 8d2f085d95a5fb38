#pragma once
// Writes structures as one contiguous, relocatable blob: every structure is a
// block of the output, and a pointer field holds the distance from the field
// to the block it points to (4 or 8 bytes wide by target platform), so the
// blob can be copied or loaded anywhere and used in place. With reduce-copies
// on, a pointee equal to bytes written earlier is dropped and the pointer
// refers to the earlier copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class BlobWrite : public TransferBase
{
public:
    // Where a pointer was written: the pointer field, its pointee and the
    // output size before the pointee (all kNoTarget for a null pointer).
    struct OffsetPointerRecord
    {
        uint64_t field;
        uint64_t pointee;
        uint64_t sizeBefore;
    };
    static constexpr uint64_t kNoTarget = 0xFFFFF;

    BlobWrite(dynamic_array<uint8_t>& output, uint32_t flags, int32_t targetPlatform);

    bool IsWriting() const { return true; }
    bool Uses64BitOffsets() const { return m_64BitOffsets; }
    size_t OffsetPointerSize() const { return m_64BitOffsets ? 8 : 4; }
    bool IsNewBlock() const { return m_NewBlock; }
    void SetReduceCopies(bool on) { m_ReduceCopies = on; }
    static bool IsDebugOffsetPointerEnabled() { return false; }

    // Starts a zero-filled block of `size` bytes at the next multiple of `alignment`.
    void BeginBlock(size_t size, size_t alignment);
    // Closes the innermost block.
    void EndBlock();
    // Writes the pointer field at the current field position; with a target,
    // the next structure transferred opens its own block where the pointer points.
    void WriteOffsetPointer(bool hasTarget, OffsetPointerRecord& record, size_t alignment);
    // After the pointee was written: shares an equal earlier copy (reduce-copies on).
    void ReduceCopy(const OffsetPointerRecord& record, size_t alignment);

    // A value at the current field position (aligned to its own alignment).
    template<class T>
    void TransferBasicData(T& data)
    {
        static_assert(std::is_trivially_copyable_v<T>, "blob fields are plain values");
        WriteField(&data, sizeof(T), alignof(T));
    }
    template<class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            TransferBasicData(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    void Align() {}

    // A pointer to `count` values written as a block of their own.
    template<class T>
    void TransferArrayPointer(const T* values, size_t count, size_t alignment = 16)
    {
        OffsetPointerRecord record;
        const bool hasTarget = values != nullptr && count != 0;
        WriteOffsetPointer(hasTarget, record, alignment);
        if (!hasTarget)
            return;
        BeginBlock(sizeof(T) * count, alignment);
        for (size_t i = 0; i < count; ++i)
        {
            T copy = values[i];
            TransferBasicData(copy);
        }
        EndBlock();
        ReduceCopy(record, alignment);
    }

private:
    struct Block
    {
        uint64_t start;
        uint64_t fieldOffset;
        uint64_t size;
    };
    void WriteField(const void* data, size_t size, size_t alignment);
    void StoreOffset(uint64_t field, int64_t value);

    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    bool m_NewBlock = true;
    bool m_ReduceCopies = false;
    bool m_64BitOffsets;
    dynamic_array<Block> m_Blocks;
};
