#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysicsManagerAccess.h"
#include "Runtime/Physics/PhysicsStandIn.h"

namespace
{
Mesh* const kMesh = reinterpret_cast<Mesh*>(0x42);

struct PhysicsFixture : ::testing::Test
{
    void SetUp() override { SetIPhysics(&physics); }
    void TearDown() override { SetIPhysics(nullptr); }
    size_t CookCount() const
    {
        size_t n = 0;
        for (const auto& c : physics.GetCalls())
            n += c.operation == "CookMesh";
        return n;
    }
    PhysicsStandIn physics;
};
} // namespace

TEST_F(PhysicsFixture, SharedMeshesCookOnceWithSharedParameters)
{
    CollisionMeshData data;
    PhysicsMeshHandle tri = data.GetSharedTriangleMesh(kMesh);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(data.GetSharedTriangleMesh(kMesh), tri);
    EXPECT_EQ(CookCount(), 1u);
    const auto& cook = physics.GetCalls()[0];
    EXPECT_EQ(cook.mesh, kMesh);
    EXPECT_FALSE(cook.convex);
    EXPECT_EQ(cook.cookingOptions, 14);
    EXPECT_EQ(cook.transformMode, 0);
    PhysicsMeshHandle convex = data.GetSharedConvexMesh(kMesh);
    EXPECT_NE(convex, tri);
    EXPECT_TRUE(physics.GetCalls().back().convex);
    EXPECT_EQ(CookCount(), 2u);
}

TEST_F(PhysicsFixture, FailedCookingIsRetried)
{
    CollisionMeshData data;
    physics.failCooking = true;
    EXPECT_EQ(data.GetSharedConvexMesh(kMesh), nullptr);
    physics.failCooking = false;
    EXPECT_NE(data.GetSharedConvexMesh(kMesh), nullptr);
    EXPECT_EQ(CookCount(), 2u);
}

TEST_F(PhysicsFixture, UsageFlagsChooseWhatPreparationCooks)
{
    struct Case
    {
        uint32_t flags;
        std::vector<bool> cookedConvex; // in order
    };
    const Case cases[] = {{24, {false, true}}, {8, {true}}, {16, {false}}, {0, {}}, {4 | 32, {}}};
    for (const Case& c : cases)
    {
        physics.ClearCalls();
        CollisionMeshData data;
        data.PrepareSharedMeshes(kMesh, c.flags);
        std::vector<bool> got;
        for (const auto& call : physics.GetCalls())
            if (call.operation == "CookMesh")
                got.push_back(call.convex);
        EXPECT_EQ(got, c.cookedConvex) << c.flags;
    }
    // Handles from baked bytes are never cooked again.
    physics.ClearCalls();
    CollisionMeshData baked;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    LoadBakedCollisionMeshes(baked, bytes, sizeof(bytes), nullptr, 0);
    ASSERT_NE(baked.PeekSharedConvexMesh(), nullptr);
    EXPECT_EQ(baked.PeekSharedTriangleMesh(), nullptr);
    baked.PrepareSharedMeshes(kMesh, 24);
    EXPECT_EQ(CookCount(), 1u); // only the triangle mesh
}

TEST_F(PhysicsFixture, StaleFlagAndCleanupOrder)
{
    CollisionMeshData data;
    data.MarkStale(); // no handles yet: stays clear
    EXPECT_FALSE(data.IsStale());
    PhysicsMeshHandle tri = data.GetSharedTriangleMesh(kMesh);
    PhysicsMeshHandle convex = data.GetSharedConvexMesh(kMesh);
    data.MarkStale();
    EXPECT_TRUE(data.IsStale());
    EXPECT_EQ(data.GetSharedTriangleMesh(kMesh), tri); // stale handles stay in place
    physics.ClearCalls();
    data.Cleanup();
    ASSERT_EQ(physics.GetCalls().size(), 2u);
    EXPECT_EQ(physics.GetCalls()[0].operation, "ReleaseTriangleMesh");
    EXPECT_EQ(physics.GetCalls()[0].handle, tri);
    EXPECT_EQ(physics.GetCalls()[1].operation, "ReleaseConvexMesh");
    EXPECT_EQ(physics.GetCalls()[1].handle, convex);
    EXPECT_TRUE(data.IsStale());
    physics.ClearCalls();
    data.Cleanup();
    EXPECT_TRUE(physics.GetCalls().empty());
    EXPECT_EQ(physics.GetLiveMeshCount(), 0u);
}

TEST(PhysicsWithoutModuleTest, CookingDoesNothing)
{
    SetIPhysics(nullptr);
    CollisionMeshData data;
    EXPECT_EQ(data.GetSharedTriangleMesh(kMesh), nullptr);
    data.PrepareSharedMeshes(kMesh, 24);
    EXPECT_EQ(data.PeekSharedConvexMesh(), nullptr);
    data.Cleanup();
}

TEST(PhysicsPendingJobsTest, SyncWaitsForEveryFenceAndFreesTheList)
{
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    int sdk = 0;
    SetPhysicsSDK(&sdk);
    EXPECT_EQ(GetPhysicsSDK(), &sdk);
    SetPhysicsSDK(nullptr);

    PhysicsPendingJobs empty;
    empty.SyncPendingJobs(nullptr);
    EXPECT_EQ(empty.GetCapacity(), 0u);

    CreateJobQueue("Physics", "Worker", 2);
    {
        JobBatch batch;
        std::atomic<int> ran{0};
        JobFence a, b;
        batch.ScheduleJob(a, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran);
        batch.ScheduleJob(b, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran);
        PhysicsPendingJobs pending;
        pending.Add(a);
        pending.Add(JobFence()); // a cleared fence is skipped
        pending.Add(b);
        pending.SyncPendingJobs(&batch);
        EXPECT_EQ(ran.load(), 2);
        EXPECT_EQ(pending.GetCount(), 0u);
        EXPECT_EQ(pending.GetCapacity(), 0u);

        PhysicsPendingJobs cleared;
        cleared.Add(JobFence());
        cleared.SyncPendingJobs(&batch);
        EXPECT_EQ(cleared.GetCapacity(), 0u);
    }
    DestroyJobQueue();
}
