#include <gtest/gtest.h>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RendererBounds/RendererBounds.h"
#include "tests/Runtime/Transform/TransformTestSupport.h"

namespace
{
// A renderer component as the renderer code will define it.
class BoundsTestRenderer : public Component, public BaseRenderer
{
    REGISTER_CLASS(BoundsTestRenderer);

public:
    BoundsTestRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    const TransformInfo& GetTransformInfo() override
    {
        m_Info.worldAABB = TransformAABB(m_Info.localAABB, m_Info.worldMatrix);
        return m_Info;
    }
    AABB GetLocalAABB() const override { return m_Info.localAABB; }
    TransformInfo m_Info;
};
} // namespace

IMPLEMENT_REGISTER_CLASS(BoundsTestRenderer, 6100, Component, ClassRegistrationOptions().Module("Test"));

namespace
{
BaseRenderer* AsBaseRenderer(Component* c) { return static_cast<BoundsTestRenderer*>(c); }

struct RendererBoundsTest : ::testing::Test
{
    void SetUp() override { SetRendererComponentClass(BoundsTestRenderer::GetTypeStatic(), &AsBaseRenderer); }
    void TearDown() override
    {
        SetRendererComponentClass(nullptr, nullptr);
        DestroyTree(root);
    }
    Transform* root = nullptr;
};
} // namespace

TEST_F(RendererBoundsTest, LocalSpaceBoundsGoThroughTheRenderersWorldMatrix)
{
    root = MakeTransform("Sprite");
    root->SetLocalPosition(Vector3f(10, 0, 0));
    root->SetLocalScale(Vector3f(2, 2, 2));
    AABB bounds;
    // No renderer yet.
    EXPECT_FALSE(GetRendererLocalSpaceBounds(root->GetGameObject(), bounds));
    EXPECT_EQ(bounds, AABB::invalidAABB);

    BoundsTestRenderer* r = Object::Produce<BoundsTestRenderer>();
    root->GetGameObject().AddComponentInternal(r);
    r->m_Info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // The renderer sits one unit (in object space) right of its transform.
    Matrix4x4f offset;
    offset.SetTranslate(Vector3f(1, 0, 0));
    MultiplyMatrices4x4(root->GetLocalToWorldMatrix(), offset, r->m_Info.worldMatrix);
    ASSERT_TRUE(GetRendererLocalSpaceBounds(root->GetGameObject(), bounds));
    EXPECT_NEAR(bounds.center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.extent.z, 3.0f, 1e-5f);

    AABB world = GetRendererWorldBounds(r);
    EXPECT_NEAR(world.center.x, 12.0f, 1e-4f);
    EXPECT_NEAR(world.extent.y, 4.0f, 1e-4f);
    EXPECT_EQ(GetRendererWorldBounds(nullptr), AABB::invalidAABB);

    // A renderer without bounds answers like no renderer.
    r->m_Info.localAABB = AABB::invalidAABB;
    EXPECT_FALSE(GetRendererLocalSpaceBounds(root->GetGameObject(), bounds));
    EXPECT_EQ(bounds, AABB::invalidAABB);
}
