#pragma once
// A stream of records from one writing thread to one reading thread over a
// ring (mode 0): each side keeps its own position and publishes it in a word on
// a cache line of its own; a side that runs out of data or space spins, then
// sleeps on a semaphore the other side signals when it publishes progress.
// Also a single-threaded growable recording buffer (mode 2) and a reader over
// given memory (mode 1).
//
// Both sides must use identical sequences of (size, alignment) steps: a step
// starts at the position rounded up to its alignment (no rounding for 4 or
// less); a step that would pass the buffer end moves to the buffer start.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    struct BufferRange
    {
        uint32_t start;
        uint32_t end;
    };

    typedef void (*WaitHook)(bool waiting);
    typedef bool (*SpinHook)();
    typedef void (*ProgressHook)();

    ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelIdentifier label = kMemGfxThread);
    explicit ThreadedStreamBuffer(MemLabelIdentifier label = kMemGfxThread);
    // Reads the given memory; no writer side.
    ThreadedStreamBuffer(const void* data, uint32_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Reset(Mode mode, uint32_t size);

    virtual void WakeReader();
    void WakeWriter();

    // Writer side ------------------------------------------------------------
    void* GetWritePointer(uint32_t size, uint32_t alignment = 4)
    {
        uint32_t start = alignment > 4 ? Align(m_Writer.position, alignment) : m_Writer.position;
        BufferRange range{start, start + size};
        if (range.end > m_Writer.limit)
            range = HandleWriteOverflow(range);
        m_Writer.position = range.end;
        return m_Writer.buffer + range.start;
    }
    template<class T>
    void WriteValueType(const T& value, uint32_t alignment = alignof(T) > 4 ? alignof(T) : 4)
    {
        memcpy(GetWritePointer(sizeof(T), alignment), &value, sizeof(T));
    }
    // Publishes what was written.
    void WriteSubmitData()
    {
        m_Committed.position.store(m_Writer.wrapBase + m_Writer.position, std::memory_order_seq_cst);
        if (m_Committed.readerSleeping.load(std::memory_order_seq_cst))
            WakeReader();
    }
    void WriteStreamingData(const void* data, uint32_t size, int flushMode = 0, uint32_t alignment = 4,
                            uint32_t chunkSize = 32768);
    // Mode 2: record again from the start.
    void ResetWriter();
    uint32_t GetCurrentSize() const;
    void SetWriterWaitHook(WaitHook hook) { m_Writer.waitHook = hook; }

    // Reader side ------------------------------------------------------------
    const void* GetReadPointer(uint32_t size, uint32_t alignment = 4)
    {
        uint32_t start = alignment > 4 ? Align(m_Reader.position, alignment) : m_Reader.position;
        BufferRange range{start, start + size};
        if (range.end > m_Reader.limit)
            range = HandleReadOverflow(range);
        m_Reader.position = range.end;
        return m_Reader.buffer + range.start;
    }
    template<class T>
    T ReadValueType(uint32_t alignment = alignof(T) > 4 ? alignof(T) : 4)
    {
        T value;
        memcpy(&value, GetReadPointer(sizeof(T), alignment), sizeof(T));
        return value;
    }
    // Publishes what was consumed.
    void ReadReleaseData()
    {
        m_Read.position.store(m_Reader.wrapBase + m_Reader.position, std::memory_order_seq_cst);
        if (m_Read.writerSleeping.load(std::memory_order_seq_cst))
            WakeWriter();
    }
    // destination may be null (the data is skipped).
    void ReadStreamingData(void* destination, uint32_t size, int releaseMode = 0, uint32_t alignment = 4,
                           uint32_t chunkSize = 32768);
    const char* GetReadDataPointer() const { return m_Reader.buffer; }
    void SetReaderWaitHook(WaitHook hook) { m_Reader.waitHook = hook; }
    void SetReaderSpinHook(SpinHook hook) { m_Reader.spinHook = hook; }
    void SetProgressHook(ProgressHook hook) { m_ProgressHook.store(hook); }

    Mode GetMode() const { return m_Mode; }
    uint32_t GetBufferSize() const { return m_Writer.size; }
    uint32_t GetLargestChunk() const { return m_LargestChunk; }

protected:
    virtual BufferRange HandleReadOverflow(BufferRange range);
    virtual BufferRange HandleWriteOverflow(BufferRange range);

private:
    static uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    uint32_t ComputeWriteLimit() const;
    uint32_t ComputeReadLimit() const;
    uint32_t ChunkLength(uint32_t remaining, uint32_t chunkSize) const;
    void FreeSemaphores();

    // Set-up
    alignas(64) Mode m_Mode = kModeReadOnly;
    uint32_t m_LargestChunk = 0x7FFFFFFF;
    char* m_Buffer = nullptr;
    MemLabelIdentifier m_Label;
    Semaphore* m_WriterWakes = nullptr;
    Semaphore* m_ReaderWakes = nullptr;
    bool m_OwnsBuffer = true;

    // Published by the reader.
    struct alignas(64) ReadShared
    {
        std::atomic<uint32_t> position{0};
        std::atomic<uint32_t> writerSleeping{0};
    } m_Read;
    // Published by the writer.
    struct alignas(64) CommitShared
    {
        std::atomic<uint32_t> position{0};
        std::atomic<uint32_t> readerSleeping{0};
    } m_Committed;

    struct alignas(64) ReaderSide
    {
        char* buffer = nullptr;
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t size = 0;
        uint32_t wrapBase = 0;
        WaitHook waitHook = nullptr;
        SpinHook spinHook = nullptr;
    } m_Reader;

    struct alignas(64) WriterSide
    {
        char* buffer = nullptr;
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t size = 0;
        uint32_t wrapBase = 0;
        WaitHook waitHook = nullptr;
    } m_Writer;

    std::atomic<ProgressHook> m_ProgressHook{nullptr};
};
