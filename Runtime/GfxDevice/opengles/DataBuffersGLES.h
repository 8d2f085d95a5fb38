#pragma once
// Every GL buffer object of the device is a DataBufferGLES lent out by one
// process-wide pool. The pool recycles buffers by usage and size, never hands
// back a buffer the GPU may still read (it waits on the pending list until its
// frame has completed), and deletes idle buffers over time. All of it runs on
// the thread that owns the GL context; there is no lock.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class DataBuffersGLES;

// Pool usages: 0-3 vertex (static, dynamic, stream, mode 3), 4-6 index
// (static, dynamic, stream), 7 constant static, 8 constant other, 9 compute
// and counter, 10 spare.
enum { kDataBufferUsageCount = 11 };

// The GL usage hint of a pool usage; an invalid usage prints its error and
// gives GL_DYNAMIC_DRAW.
uint32_t GetDataBufferUsageHintGLES(int usage);

class DataBufferGLES
{
public:
    // With `clear` the storage is made at once and filled with zeros.
    DataBufferGLES(DataBuffersGLES& owner, size_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    // (Re)specifies the storage with `size` bytes and optional data.
    void Allocate(size_t size, const void* data);
    void EnsureSize(size_t size);
    // Writes a range; a never-allocated buffer first gets its whole storage.
    // A range beyond the buffer is refused (false) and nothing is written.
    bool Upload(size_t offset, size_t size, const void* data);
    // Null when the range lies beyond the buffer or GL refuses the mapping.
    void* Map(size_t offset, size_t size, uint32_t access);
    void FlushMappedRange(size_t offset, size_t size);
    void Unmap();
    // False (nothing copied) when either range lies beyond its buffer.
    bool CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void RecordUpdate();
    void RecordUse();
    // Hands the buffer back to the pool; the caller must not touch it again.
    void Release();

    uint32_t GetBuffer() const { return m_Buffer; }
    size_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetUsageHint() const { return m_UsageHint; }
    bool IsAllocated() const { return m_Allocated; }
    bool IsInFlight() const;
    uint32_t GetLastUse() const { return m_LastUse; }
    uint32_t GetLastUpdate() const { return m_LastUpdate; }
    uint32_t GetAllocationFrame() const { return m_AllocFrame; }
    // The call layer's target index for data operations on this usage.
    int GetDataTarget() const;

private:
    friend class DataBuffersGLES;
    DataBuffersGLES& m_Owner;
    uint32_t m_Buffer = 0;
    size_t m_Size = 0;
    int m_Usage = 0;
    uint32_t m_UsageHint = 0;
    bool m_Allocated = false;
    bool m_MappedReadOnly = false;
    uint32_t m_AllocFrame = 0, m_LastUpdate = 0, m_LastUse = 0;
};

class DataBuffersGLES
{
public:
    // The pool, created on first use.
    static DataBuffersGLES& Get();
    // Deletes every pooled and pending buffer (with GL) and the pool.
    static void Destroy();

    DataBufferGLES* AcquireBuffer(size_t size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    // Fences or finished frames, pending buffers back to the free lists, and
    // every tenth frame the collection of idle buffers.
    void OnEndFrame();
    // Forgets every buffer without GL calls (the context's objects are gone).
    void InvalidateAll();

    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetLastCompletedFrame() const { return m_LastCompleted; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int usage) const;
    size_t GetFenceCount() const { return m_Fences.size(); }

    ~DataBuffersGLES();

private:
    friend class DataBufferGLES;
    DataBuffersGLES() = default;
    void Collect();

    uint32_t m_Frame = 4;
    uint32_t m_LastCompleted = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<size_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    std::vector<std::pair<void*, uint32_t>> m_Fences; // newest first
};
