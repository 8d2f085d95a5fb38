#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

static const char* const kStreamFile = "./Runtime/Threads/ThreadedStreamBuffer.cpp";
static const int kSpinCount = 10000;

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelIdentifier label)
    : m_Label(label)
{
    Reset(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelIdentifier label)
    : m_Label(label)
{
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, uint32_t size)
    : m_Label(kMemDefault)
    , m_OwnsBuffer(false)
{
    m_Mode = kModeReadOnly;
    m_Reader.buffer = (char*)data;
    m_Reader.limit = size;
    m_Reader.size = size;
    m_Committed.position.store(size, std::memory_order_relaxed);
    m_LargestChunk = 0x7FFFFFFF;
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, m_Label);
    FreeSemaphores();
}

void ThreadedStreamBuffer::FreeSemaphores()
{
    QUELT_DELETE(m_WriterWakes, kMemThread);
    QUELT_DELETE(m_ReaderWakes, kMemThread);
    m_WriterWakes = nullptr;
    m_ReaderWakes = nullptr;
}

void ThreadedStreamBuffer::Reset(Mode mode, uint32_t size)
{
    m_Mode = mode;
    m_Read.position.store(0, std::memory_order_relaxed);
    m_Read.writerSleeping.store(0, std::memory_order_relaxed);
    m_Committed.position.store(0, std::memory_order_relaxed);
    m_Committed.readerSleeping.store(0, std::memory_order_relaxed);
    m_Reader.position = m_Reader.limit = m_Reader.wrapBase = 0;
    m_Writer.position = m_Writer.limit = m_Writer.wrapBase = 0;
    if (size != 0)
    {
        m_Buffer = (char*)ReallocWithLabel(m_OwnsBuffer ? m_Buffer : nullptr, size, 64, m_Label, kAllocateOptionNone,
                                           kStreamFile, __LINE__);
        m_OwnsBuffer = true;
        m_Reader.buffer = m_Writer.buffer = m_Buffer;
        m_Reader.size = m_Writer.size = size;
        m_Writer.limit = size;
    }
    if (mode == kModeThreaded)
    {
        if (!m_WriterWakes)
            m_WriterWakes = QUELT_NEW(Semaphore, kMemThread)();
        if (!m_ReaderWakes)
            m_ReaderWakes = QUELT_NEW(Semaphore, kMemThread)();
    }
    m_LargestChunk = mode == kModeThreaded ? m_Writer.size / 2 : 0x7FFFFFFF;
}

void ThreadedStreamBuffer::WakeReader()
{
    if (m_Committed.readerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
        m_ReaderWakes->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    if (m_Read.writerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
        m_WriterWakes->Signal();
}

void ThreadedStreamBuffer::ResetWriter()
{
    m_Writer.position = 0;
    m_Committed.position.store(0, std::memory_order_relaxed);
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size;
}

uint32_t ThreadedStreamBuffer::ComputeWriteLimit() const
{
    int64_t ahead = (int32_t)(m_Read.position.load(std::memory_order_seq_cst) + m_Writer.size - m_Writer.wrapBase);
    return (uint32_t)std::min<int64_t>(m_Writer.size, std::max<int64_t>(0, ahead));
}

uint32_t ThreadedStreamBuffer::ComputeReadLimit() const
{
    int64_t available = (int32_t)(m_Committed.position.load(std::memory_order_seq_cst) - m_Reader.wrapBase);
    return (uint32_t)std::min<int64_t>(m_Reader.size, std::max<int64_t>(0, available));
}

ThreadedStreamBuffer::BufferRange ThreadedStreamBuffer::HandleWriteOverflow(BufferRange range)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t newSize = std::max(2 * m_Writer.size, std::max(range.end, 4096u));
        m_Buffer = (char*)ReallocWithLabel(m_Buffer, newSize, 64, m_Label, kAllocateOptionNone, kStreamFile, __LINE__);
        m_Reader.buffer = m_Writer.buffer = m_Buffer;
        m_Reader.size = m_Writer.size = newSize;
        m_Writer.limit = newSize;
        return range;
    }
    if (m_Mode != kModeThreaded)
    {
        CoreRuntimeLogText("Writing to a read-only stream buffer", kCoreLogError | kCoreLogFatal, kStreamFile,
                           __LINE__);
        return range;
    }
    if (range.end > m_Writer.size)
    {
        range.end -= range.start;
        range.start = 0;
        m_Writer.position = 0;
        m_Writer.wrapBase += m_Writer.size;
    }
    m_Writer.limit = ComputeWriteLimit();
    if (range.end <= m_Writer.limit)
        return range;

    for (int spin = 0; spin < kSpinCount; ++spin)
    {
        m_Writer.limit = ComputeWriteLimit();
        if (range.end <= m_Writer.limit)
            return range;
    }

    uint32_t lastRead = m_Read.position.load(std::memory_order_seq_cst);
    for (;;)
    {
        m_Read.writerSleeping.store(1, std::memory_order_seq_cst);
        uint32_t read = m_Read.position.load(std::memory_order_seq_cst);
        if (read != lastRead)
        {
            lastRead = read;
            if (m_Read.writerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
            {
                m_Writer.limit = ComputeWriteLimit();
                if (range.end <= m_Writer.limit)
                    return range;
                continue;
            }
            // The reader took the flag: its signal is on the way.
        }
        if (m_Committed.readerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
            m_ReaderWakes->Signal();
        if (m_Writer.waitHook)
            m_Writer.waitHook(true);
        m_WriterWakes->WaitForSignal(-1);
        if (m_Writer.waitHook)
            m_Writer.waitHook(false);
        lastRead = m_Read.position.load(std::memory_order_seq_cst);
        m_Writer.limit = ComputeWriteLimit();
        if (range.end <= m_Writer.limit)
            return range;
    }
}

ThreadedStreamBuffer::BufferRange ThreadedStreamBuffer::HandleReadOverflow(BufferRange range)
{
    if (m_Mode != kModeThreaded)
    {
        // One thread owns both sides: the data is there or it never will be.
        m_Reader.limit = ComputeReadLimit();
        if (range.end <= m_Reader.limit)
            return range;
        CoreRuntimeLogText("Reading past the end of a stream buffer", kCoreLogError | kCoreLogFatal, kStreamFile,
                           __LINE__);
        return BufferRange{m_Reader.limit, m_Reader.limit};
    }
    if (range.end > m_Reader.size)
    {
        range.end -= range.start;
        range.start = 0;
        m_Reader.position = 0;
        m_Reader.wrapBase += m_Reader.size;
    }
    m_Reader.limit = ComputeReadLimit();
    if (range.end <= m_Reader.limit)
        return range;

    int spins = 0;
    while (spins < kSpinCount)
    {
        if (ProgressHook progress = m_ProgressHook.load())
            progress();
        if (m_Reader.spinHook && m_Reader.spinHook())
            spins = 0;
        else
        {
            Thread::YieldProcessor();
            ++spins;
        }
        m_Reader.limit = ComputeReadLimit();
        if (range.end <= m_Reader.limit)
            return range;
    }

    uint32_t lastCommitted = m_Committed.position.load(std::memory_order_seq_cst);
    for (;;)
    {
        m_Committed.readerSleeping.store(1, std::memory_order_seq_cst);
        uint32_t committed = m_Committed.position.load(std::memory_order_seq_cst);
        if (committed != lastCommitted)
        {
            lastCommitted = committed;
            if (m_Committed.readerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
            {
                m_Reader.limit = ComputeReadLimit();
                if (range.end <= m_Reader.limit)
                    return range;
                continue;
            }
        }
        if (m_Read.writerSleeping.exchange(0, std::memory_order_seq_cst) != 0)
            m_WriterWakes->Signal();
        if (m_Reader.waitHook)
            m_Reader.waitHook(true);
        if (ProgressHook progress = m_ProgressHook.load())
            progress();
        m_ReaderWakes->WaitForSignal(-1);
        if (ProgressHook progress = m_ProgressHook.load())
            progress();
        if (m_Reader.waitHook)
            m_Reader.waitHook(false);
        lastCommitted = m_Committed.position.load(std::memory_order_seq_cst);
        m_Reader.limit = ComputeReadLimit();
        if (range.end <= m_Reader.limit)
            return range;
    }
}

uint32_t ThreadedStreamBuffer::ChunkLength(uint32_t remaining, uint32_t chunkSize) const
{
    uint32_t chunk = std::min(chunkSize, m_LargestChunk);
    if (chunk == 0)
        chunk = 1;
    return std::min(chunk, remaining);
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, int flushMode, uint32_t alignment,
                                              uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size, 4);
    const uint32_t rounding = std::max(alignment, 4u);
    // A chunk with its padding must fit in the ring.
    if (m_Mode == kModeThreaded && chunkSize + rounding > m_LargestChunk)
        chunkSize = m_LargestChunk > rounding ? m_LargestChunk - rounding : 1;
    const char* source = (const char*)data;
    uint32_t remaining = size;
    while (remaining > 0)
    {
        uint32_t chunk = ChunkLength(remaining, chunkSize);
        void* target = GetWritePointer(Align(chunk, rounding), alignment);
        memcpy(target, source, chunk);
        source += chunk;
        remaining -= chunk;
        WriteSubmitData();
    }
    WriteSubmitData();
    if (m_Mode == kModeThreaded && (flushMode == 1 || m_Committed.readerSleeping.load(std::memory_order_seq_cst)))
        WakeReader();
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, int releaseMode, uint32_t alignment,
                                             uint32_t chunkSize)
{
    GetReadPointer(4, 4);
    const uint32_t rounding = std::max(alignment, 4u);
    if (m_Mode == kModeThreaded && chunkSize + rounding > m_LargestChunk)
        chunkSize = m_LargestChunk > rounding ? m_LargestChunk - rounding : 1;
    char* target = (char*)destination;
    uint32_t remaining = size;
    while (remaining > 0)
    {
        uint32_t chunk = ChunkLength(remaining, chunkSize);
        const void* source = GetReadPointer(Align(chunk, rounding), alignment);
        if (target)
        {
            memcpy(target, source, chunk);
            target += chunk;
        }
        remaining -= chunk;
        ReadReleaseData();
    }
    ReadReleaseData();
    if (m_Mode == kModeThreaded && (releaseMode == 1 || m_Read.writerSleeping.load(std::memory_order_seq_cst)))
        WakeWriter();
}
