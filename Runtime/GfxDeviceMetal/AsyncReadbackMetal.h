#pragma once

// The Metal device's asynchronous read-back record: it only carries the
// request's status between the device's thread (request, wait), the thread
// that delivers the command buffer's completion notice, and the polling code.
// The status is read and written atomically: the notice stores 0 with release
// ordering after it copied the data, readers load it with acquire ordering,
// so a reader that sees 0 also sees the data.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/AsyncReadback.h"
#include "Runtime/Utilities/MemoryPool.h"

class AsyncReadbackDataMetal : public GfxAsyncReadbackData
{
public:
    AsyncReadbackDataMetal() { StoreStatus(kAsyncReadbackNoData); }
    ~AsyncReadbackDataMetal() override = default;

    int32_t LoadStatus() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(status)).load(std::memory_order_acquire); }
    void StoreStatus(int32_t value) { std::atomic_ref<int32_t>(status).store(value, std::memory_order_release); }
};

// What issuing a copy came to.
enum MetalReadbackIssue
{
    kMetalReadbackIssued = 0,          // encoded, completion notice registered
    kMetalReadbackUnsupportedKind = 1, // the device does not copy this resource kind
    kMetalReadbackSourceMissing = 2,   // no such source, or the region does not fit it
};

// The device's records, one pool element each ("AsyncDataPool": 16-byte
// elements, 256-byte blocks raised to 4,096, alignment 16).
class MetalAsyncReadbacks
{
public:
    explicit MetalAsyncReadbacks(MemLabelIdentifier deviceLabel);

    AsyncReadbackDataMetal* CreateAsyncReadbackData();
    void DestroyAsyncReadbackData(AsyncReadbackDataMetal* record);
    // Sets the status from the outcome of issuing the copy: 1 when issued,
    // the no-data value for an unsupported kind, unchanged when the source
    // is missing.
    void RequestAsyncReadback(AsyncReadbackDataMetal* record, MetalReadbackIssue issued);
    // The completion notice, after its data copy.
    static void CompleteAsyncReadback(AsyncReadbackDataMetal* record) { record->StoreStatus(kAsyncReadbackDone); }
    // With wait set on a pending record: yields until the copy is done.
    void WaitAsyncReadback(AsyncReadbackDataMetal* record, bool wait);

    const MemoryPool& GetPool() const { return m_Pool; }

private:
    MemoryPool m_Pool;
};
