#pragma once
// The bytes of in-memory files, shared by reference count between the memory
// file system's nodes and open memory files.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// A semaphore holding at most `cap` pending signals.
class CappedSignal
{
public:
    explicit CappedSignal(int cap = 1) : m_Cap(cap) {}
    void Signal()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Count < m_Cap)
            ++m_Count;
        m_Condition.notify_one();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_Count > 0; });
        --m_Count;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Count = 0;
    int m_Cap;
};

class MemoryFileData
{
public:
    MemoryFileData() : m_RefCount(1) {}
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;
    virtual ~MemoryFileData() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    virtual bool MapContents(void*& outPointer) = 0;
    virtual void UnmapContents(void* pointer) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    virtual MemoryFileData* Clone() = 0;

private:
    std::atomic<int32_t> m_RefCount;
};

// A random-access file in fixed blocks; unwritten blocks read as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    explicit MultiBlocksMemoryFileData(uint64_t blockSize = 8192);
    ~MultiBlocksMemoryFileData() override;

    bool MapContents(void*& outPointer) override;
    void UnmapContents(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    // Test view: whether block `index` holds memory.
    bool HasBlock(size_t index);

private:
    uint64_t m_BlockSize;
    std::vector<uint8_t*> m_Blocks;
    uint64_t m_Size;
    std::recursive_mutex m_Mutex;
};

// One contiguous array; may use a caller's buffer in place.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer and a non-zero length the buffer is used in place: owned
    // when takeOwnership (it must come from the "File" label and is freed under
    // it), else borrowed and never grown.
    // Without a buffer, `length` bytes of capacity are reserved.
    SingleBlockMemoryFileData(void* buffer, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool MapContents(void*& outPointer) override;
    void UnmapContents(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

private:
    void Grow(uint64_t capacity);
    uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Borrowed;
    std::recursive_mutex m_Mutex;
};

// A one-writer, one-reader stream of fixed blocks with optional blocking.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData();
    ~RingBufferMemoryFileData() override;

    bool MapContents(void*&) override { return false; }
    void UnmapContents(void*) override {}
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t) override {}
    uint64_t GetSize() override;
    MemoryFileData* Clone() override { return nullptr; }

    void SetBlocking(bool blocking);
    void SetUnbounded(bool unbounded) { m_Unbounded.store(unbounded); }
    void SetMaxBlocks(uint64_t count);
    void ReleaseUpTo(uint64_t position);
    void EndWrite();

    static const uint64_t kBlockSize = 32768;
    uint64_t GetBasePosition();
    uint64_t GetAllocatedBlocks();

private:
    uint8_t* AcquireWriteBlock();

    uint64_t m_AllocatedBlocks;
    uint64_t m_MaxBlocks;
    uint64_t m_WriteOffset;
    uint8_t* m_WriteBlock;
    uint64_t m_BasePosition;
    uint64_t m_CommittedBytes;
    std::vector<uint8_t*> m_Committed;
    std::mutex m_CommittedMutex;
    std::vector<uint8_t*> m_FreeBlocks;
    std::mutex m_FreeMutex;
    std::atomic<bool> m_Unbounded;
    std::atomic<bool> m_WriteFinished;
    static constexpr uint64_t kNotStarved = ~uint64_t(0);
    std::atomic<uint64_t> m_StarvedAt{kNotStarved};
    CappedSignal m_BlockFreed;
    CappedSignal m_DataAvailable;
    std::atomic<bool> m_Blocking;
};
