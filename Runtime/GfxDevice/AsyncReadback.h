#pragma once
// Record of one asynchronous readback; backends derive to add their data.

#include <cstdint>

enum : int32_t
{
    kAsyncReadbackDone = 0,
    kAsyncReadbackPending = 1,
    kAsyncReadbackNoData = 0x7FFFFFFF // new, failed or not supported
};

struct GfxAsyncReadbackData
{
    virtual ~GfxAsyncReadbackData() = default;
    int32_t status = kAsyncReadbackNoData;
};
