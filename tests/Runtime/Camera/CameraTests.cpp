// The camera component's stored settings: registered under its persistent
// class id, written and read back through the transfer system with its stored
// field names and order, kept within their valid ranges, and listed while alive.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModel(); }
    void TearDown() override { CleanupObjectModel(); }
};

std::vector<std::string> TopLevelFieldNames(Object& o)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(o, 0, tree);
    std::vector<std::string> names;
    TypeTreeIterator root = tree.Root();
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}
} // namespace

TEST_F(CameraTest, IsABehaviourWithClassId20)
{
    const Type* type = TypeManager::Get().FindTypeByName("Camera");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, Camera::GetTypeStatic());
    EXPECT_EQ(type->persistentTypeID, 20);
    EXPECT_TRUE(type->IsDerivedFrom(Behaviour::GetTypeStatic()));
}

TEST_F(CameraTest, StoredFormNamesItsFieldsInOrderAndRoundTrips)
{
    Camera* a = Object::Produce<Camera>();
    a->Reset();
    const std::vector<std::string> names = TopLevelFieldNames(*a);
    const std::vector<std::string> expected = {
        "m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_projectionMatrixMode", "m_GateFitMode",
        "m_SensorSize", "m_LensShift", "m_FocalLength", "m_NormalizedViewPortRect", "near clip plane",
        "far clip plane", "field of view", "orthographic", "orthographic size", "m_Depth", "m_CullingMask",
        "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_AllowMSAA",
        "m_AllowDynamicResolution", "m_ForceIntoRT", "m_OcclusionCulling", "m_StereoConvergence",
        "m_StereoSeparation"};
    EXPECT_EQ(names, expected);

    a->SetClearFlags(Camera::kSolidColor);
    a->SetBackgroundColor(0.25f, 0.5f, 0.75f, 1.0f);
    a->SetNear(0.5f);
    a->SetFar(250.0f);
    a->SetFov(45.0f);
    a->SetDepth(-1.0f);
    a->SetCullingMask(0x5u);
    Camera* b = Object::Produce<Camera>();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    ReadObjectFromVector(*b, bytes);
    EXPECT_EQ(b->GetClearFlags(), uint32_t(Camera::kSolidColor));
    EXPECT_FLOAT_EQ(b->GetBackgroundColor().g, 0.5f);
    EXPECT_FLOAT_EQ(b->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(b->GetFar(), 250.0f);
    EXPECT_FLOAT_EQ(b->GetFov(), 45.0f);
    EXPECT_FLOAT_EQ(b->GetDepth(), -1.0f);
    EXPECT_EQ(b->GetCullingMask(), 0x5u);
    Object::Delete(a);
    Object::Delete(b);
}

TEST_F(CameraTest, ConsistencyKeepsClipPlanesFieldOfViewAndPathInRange)
{
    Camera* c = Object::Produce<Camera>();
    c->Reset();
    EXPECT_FLOAT_EQ(c->GetBackgroundColor().r, 0.19215687f);
    c->SetNear(0.0f);
    c->SetFar(0.0f);
    c->SetFov(500.0f);
    c->SetRenderingPath(9);
    c->CheckConsistency();
    EXPECT_FLOAT_EQ(c->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(c->GetFar(), 0.02f);
    EXPECT_FLOAT_EQ(c->GetFov(), 179.0f);
    EXPECT_EQ(c->GetRenderingPath(), 3);
    c->SetFov(-1.0f);
    c->CheckConsistency();
    EXPECT_FLOAT_EQ(c->GetFov(), 0.00001f);
    Object::Delete(c);
}

TEST_F(CameraTest, LiveCamerasAreListedInCreationOrder)
{
    Camera* a = Object::Produce<Camera>();
    Camera* b = Object::Produce<Camera>();
    const std::vector<Camera*>& all = Camera::GetAllCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], b);
    Object::Delete(a);
    ASSERT_EQ(Camera::GetAllCameras().size(), 1u);
    EXPECT_EQ(Camera::GetAllCameras()[0], b);
    Object::Delete(b);
    EXPECT_TRUE(Camera::GetAllCameras().empty());
}
