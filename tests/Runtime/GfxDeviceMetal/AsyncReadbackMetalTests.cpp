#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/GfxDeviceMetal/AsyncReadbackMetal.h"

TEST(AsyncReadbackMetalTest, StatusFromCreationToCompletion)
{
    MetalAsyncReadbacks readbacks(kMemGfxDevice);
    EXPECT_STREQ(readbacks.GetPool().GetName(), "AsyncDataPool");
    EXPECT_EQ(readbacks.GetPool().GetBlockSize(), 4096u);

    AsyncReadbackDataMetal* r = readbacks.CreateAsyncReadbackData();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->LoadStatus(), 2147483647);
    readbacks.WaitAsyncReadback(r, true); // never requested: returns at once

    readbacks.RequestAsyncReadback(r, kMetalReadbackSourceMissing);
    EXPECT_EQ(r->LoadStatus(), 2147483647); // unchanged
    readbacks.RequestAsyncReadback(r, kMetalReadbackIssued);
    EXPECT_EQ(r->LoadStatus(), 1);
    readbacks.WaitAsyncReadback(r, false); // no wait flag: still pending
    EXPECT_EQ(r->LoadStatus(), 1);
    readbacks.RequestAsyncReadback(r, kMetalReadbackUnsupportedKind);
    EXPECT_EQ(r->LoadStatus(), 2147483647);

    // A completion notice on another thread ends a wait; the data written
    // before it is visible to the waiter.
    readbacks.RequestAsyncReadback(r, kMetalReadbackIssued);
    std::vector<int> destination(1024, 0);
    std::thread notice([&] {
        for (int& v : destination)
            v = 7;
        MetalAsyncReadbacks::CompleteAsyncReadback(r);
    });
    readbacks.WaitAsyncReadback(r, true);
    EXPECT_EQ(r->LoadStatus(), 0);
    EXPECT_EQ(destination.back(), 7);
    notice.join();

    // Records are recycled through the pool and start over.
    void* element = r;
    readbacks.DestroyAsyncReadbackData(r);
    AsyncReadbackDataMetal* again = readbacks.CreateAsyncReadbackData();
    EXPECT_EQ(static_cast<void*>(again), element);
    EXPECT_EQ(again->LoadStatus(), 2147483647);
    // The generic code reads the status through the base.
    const GfxAsyncReadbackData* base = again;
    EXPECT_EQ(base->status, 2147483647);
    readbacks.DestroyAsyncReadbackData(again);
}
