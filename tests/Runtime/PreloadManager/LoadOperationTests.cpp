#include <gtest/gtest.h>

#include <vector>

#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"

namespace
{
std::vector<int32_t> g_Awakened;
std::vector<float> g_Progress;
LoadOperation* g_Current = nullptr;
bool g_SortRequested = false;
} // namespace

TEST(LoadOperationTest, ThreadedLoadFeedsTheAwakeQueueAndProgress)
{
    TimeSliceIntegrationHooks integration;
    integration.integrateObject = [](int32_t id) { g_Awakened.push_back(id); };
    SetTimeSliceIntegrationHooks(integration);
    LoadOperationHooks hooks;
    hooks.loadObjectsThreaded = [](const int32_t* ids, size_t count, LoadProgressTracker& tracker, bool sortByFile) {
        g_SortRequested = sortByFile;
        for (size_t i = 0; i < count; ++i)
            if (Object* o = Object::FindLoadedObject(ids[i]))
            {
                tracker.ObjectLoaded(*o);
                g_Progress.push_back(g_Current->GetProgress());
            }
    };
    hooks.integrateThreadedObjects = [](TimeSliceAwakeFromLoadQueue& queue) {
        for (int32_t id : {6, 2, 4})
            queue.AddInstanceID(id);
    };
    SetLoadOperationHooks(hooks);

    g_Awakened.clear();
    PreloadManager& manager = GetPreloadManager();
    LoadOperation* op = AsyncOperation::Create<LoadOperation>(kMemTempAlloc);
    g_Current = op;
    PreloadData* a = Object::Produce<PreloadData>();
    PreloadData* b = Object::Produce<PreloadData>();
    op->GetInstanceIDs().push_back(a->GetInstanceID());
    op->GetInstanceIDs().push_back(b->GetInstanceID());
    g_Progress.clear();
    op->SetKeepOrder(false);
    manager.AddToQueue(op);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(g_SortRequested);
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    EXPECT_EQ(op->GetInstanceIDs().size(), 0u);
    // Objects of other classes than the early ones wait for the threaded-object integration.
    EXPECT_EQ(g_Awakened, (std::vector<int32_t>{6, 2, 4}));
    EXPECT_EQ(g_Progress, (std::vector<float>{0.45f, 0.9f}));
    Object::Delete(a);
    Object::Delete(b);
    op->Release();
    DestroyPreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    SetLoadOperationHooks(LoadOperationHooks());
    SetTimeSliceIntegrationHooks(TimeSliceIntegrationHooks());
}
