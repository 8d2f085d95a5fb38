#include "Runtime/GfxDeviceMetal/AsyncReadbackMetal.h"

#include <sched.h>

#include <new>

static_assert(sizeof(AsyncReadbackDataMetal) <= 16, "a record fits one pool element");

MetalAsyncReadbacks::MetalAsyncReadbacks(MemLabelIdentifier deviceLabel) : m_Pool(deviceLabel, "AsyncDataPool", 16, 256, 16)
{
}

AsyncReadbackDataMetal* MetalAsyncReadbacks::CreateAsyncReadbackData()
{
    void* element = m_Pool.Allocate();
    return element != nullptr ? new (element) AsyncReadbackDataMetal() : nullptr;
}

void MetalAsyncReadbacks::DestroyAsyncReadbackData(AsyncReadbackDataMetal* record)
{
    if (record == nullptr)
        return;
    record->~AsyncReadbackDataMetal();
    m_Pool.Deallocate(record);
}

void MetalAsyncReadbacks::RequestAsyncReadback(AsyncReadbackDataMetal* record, MetalReadbackIssue issued)
{
    if (record == nullptr)
        return;
    switch (issued)
    {
    case kMetalReadbackIssued: record->StoreStatus(kAsyncReadbackPending); break;
    case kMetalReadbackUnsupportedKind: record->StoreStatus(kAsyncReadbackNoData); break;
    case kMetalReadbackSourceMissing: break;
    }
}

void MetalAsyncReadbacks::WaitAsyncReadback(AsyncReadbackDataMetal* record, bool wait)
{
    if (record == nullptr || !wait)
        return;
    while (record->LoadStatus() == kAsyncReadbackPending)
        sched_yield();
}
