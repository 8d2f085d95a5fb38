#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
uint64_t RoundUp(uint64_t value, size_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
} // namespace

BlobWrite::BlobWrite(dynamic_array<uint8_t>& output, uint32_t flags, int32_t targetPlatform)
    : TransferBase(flags), m_Output(output), m_TargetPlatform(targetPlatform), m_Blocks(kMemTempAlloc)
{
    const int32_t p = targetPlatform + 2;
    m_64BitOffsets = p == 0 || p == 21 || p == 26;
    m_Blocks.reserve(15);
}

void BlobWrite::BeginBlock(size_t size, size_t alignment)
{
    const uint64_t start = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back(Block{start, 0, size});
    m_Output.resize_initialized(size_t(start + size), 0);
    m_NewBlock = false;
}

void BlobWrite::EndBlock()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void BlobWrite::WriteField(const void* data, size_t size, size_t alignment)
{
    if (m_Blocks.empty())
    {
        ErrorString("Blob field written outside a block");
        return;
    }
    Block& block = m_Blocks.back();
    const uint64_t offset = RoundUp(block.fieldOffset, alignment);
    if (offset + size > block.size)
    {
        // The block was measured smaller than what is written into it: writing
        // on would overwrite the blocks that follow.
        ErrorString("Blob field does not fit in its block");
        block.fieldOffset = block.size;
        return;
    }
    std::memcpy(m_Output.data() + block.start + offset, data, size);
    block.fieldOffset = offset + size;
}

void BlobWrite::StoreOffset(uint64_t field, int64_t value)
{
    if (m_64BitOffsets)
        std::memcpy(m_Output.data() + field, &value, 8);
    else
    {
        const int32_t narrow = int32_t(value);
        std::memcpy(m_Output.data() + field, &narrow, 4);
    }
}

void BlobWrite::WriteOffsetPointer(bool hasTarget, OffsetPointerRecord& record, size_t alignment)
{
    m_NewBlock = hasTarget;
    record = OffsetPointerRecord{kNoTarget, kNoTarget, kNoTarget};
    if (m_Blocks.empty())
    {
        ErrorString("Blob pointer written outside a block");
        return;
    }
    Block& block = m_Blocks.back();
    const size_t width = OffsetPointerSize();
    const uint64_t fieldOffset = RoundUp(block.fieldOffset, width);
    if (fieldOffset + width > block.size)
    {
        ErrorString("Blob field does not fit in its block");
        block.fieldOffset = block.size;
        m_NewBlock = false;
        return;
    }
    const uint64_t field = block.start + fieldOffset;
    const uint64_t target = RoundUp(m_Output.size(), alignment);
    StoreOffset(field, hasTarget ? int64_t(target) - int64_t(field) : 0);
    if (hasTarget)
        record = OffsetPointerRecord{field, target, m_Output.size()};
    block.fieldOffset = fieldOffset + width;
}

void BlobWrite::ReduceCopy(const OffsetPointerRecord& record, size_t alignment)
{
    if (!m_ReduceCopies || record.pointee == kNoTarget || record.pointee == 0 || record.pointee > m_Output.size())
        return;
    const uint64_t length = m_Output.size() - record.pointee;
    const size_t step = alignment ? alignment : 1;
    for (uint64_t candidate = 0; candidate + length <= record.pointee; candidate += step)
    {
        if (std::memcmp(m_Output.data() + candidate, m_Output.data() + record.pointee, size_t(length)) != 0)
            continue;
        StoreOffset(record.field, int64_t(candidate) - int64_t(record.field));
        m_Output.resize_uninitialized(size_t(record.sizeBefore));
        return;
    }
}
