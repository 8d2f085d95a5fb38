#include "TransformTestSupport.h"

#include <cmath>

#include "Runtime/Math/QuaternionMath.h"

namespace
{
Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const Vector3f n = Normalize(axis);
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f));
}

// Every placement kind a test can read back through a matrix.
Vector3f MatrixPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return m.MultiplyPoint3(p);
}
} // namespace

TEST_F(TransformTest, WorldQueriesMatchTheMatrixProduct)
{
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b", a);
    Transform* c = MakeTransform("c", b);
    a->SetLocalPosition(Vector3f(1, 2, 3));
    a->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.7f));
    a->SetLocalScale(Vector3f(2, -1, 0.5f));
    b->SetLocalPosition(Vector3f(-1, 0.5f, 4));
    b->SetLocalRotation(AxisAngle(Vector3f(1, 1, 0), -1.1f));
    b->SetLocalScale(Vector3f(1, 3, -2));
    c->SetLocalPosition(Vector3f(0.25f, -2, 1));
    c->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 2.0f));
    c->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));

    const Matrix4x4f l2w = c->GetLocalToWorldMatrix();
    EXPECT_TRUE(Near(c->GetPosition(), l2w.GetPosition()));
    const Vector3f p(0.3f, -0.7f, 2.0f);
    EXPECT_TRUE(Near(c->TransformPoint(p), MatrixPoint(l2w, p)));
    EXPECT_TRUE(Near(c->TransformVector(p), l2w.MultiplyVector3(p)));
    EXPECT_TRUE(Near(c->InverseTransformPoint(c->TransformPoint(p)), p));
    EXPECT_TRUE(Near(c->InverseTransformVector(c->TransformVector(p)), p));
    EXPECT_TRUE(Near(c->InverseTransformDirection(c->TransformDirection(p)), p));
    EXPECT_TRUE(CompareApproximately(l2w * c->GetWorldToLocalMatrix(), Matrix4x4f::identity, 1e-4f));

    // World rotation times the world scale matrix gives the world rotation-scale part.
    Matrix3x3f r;
    Quaternion::ToMatrix(c->GetRotation(), r);
    const Matrix3x3f rs = r * c->GetWorldScaleMatrix();
    EXPECT_TRUE(CompareApproximately(rs, Matrix3x3f(l2w), 1e-4f));
    DestroyTree(a);
}

TEST_F(TransformTest, MirroredParentFlipsAndRestoresRotation)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    const Quaternionf local = AxisAngle(Vector3f(1, 2, 3), 0.9f);
    child->SetLocalRotation(local);
    const Quaternionf world = child->GetRotation();
    EXPECT_FLOAT_EQ(world.x, local.x);
    EXPECT_FLOAT_EQ(world.y, -local.y);
    EXPECT_FLOAT_EQ(world.z, -local.z);
    EXPECT_FLOAT_EQ(world.w, local.w);
    child->SetRotation(world);
    EXPECT_TRUE(NearQ(child->GetLocalRotation(), local, 1e-6f));
    DestroyTree(parent);
}

TEST_F(TransformTest, CollapsedAndNegativeScales)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    parent->SetLocalScale(Vector3f(2, 0, 1));
    const Vector3f local = child->InverseTransformPoint(Vector3f(4, 5, 6));
    EXPECT_TRUE(std::isfinite(local.y));
    EXPECT_EQ(parent->InverseTransformPoint(Vector3f(4, 5, 6)), Vector3f(2, 0, 6));

    // Directions ignore the own scale (even negative); a zero ancestor component does not flip.
    child->SetLocalScale(Vector3f(-3, -3, -3));
    EXPECT_TRUE(Near(child->TransformDirection(Vector3f(0, 1, 0)), Vector3f(0, 1, 0)));
    parent->SetLocalScale(Vector3f(1, -1, 1));
    EXPECT_TRUE(Near(child->TransformDirection(Vector3f(0, 1, 0)), Vector3f(0, -1, 0)));
    EXPECT_EQ(GetCombinedScaleClass(*child), kScaleNonUniform); // two mirrorings cancel

    // Scale class follows the setter.
    child->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(GetScaleClass(CompleteFence(*child)), 0);
    child->SetLocalScale(Vector3f(1, 1, -1));
    EXPECT_EQ(GetScaleClass(CompleteFence(*child)), 6);
    DestroyTree(parent);
}

TEST_F(TransformTest, SettersMarkOnlyRealChanges)
{
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int system = d.RegisterSystem("test trs", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) |
                                                  (1u << kTransformChangeScale));
    Transform* t = MakeTransform("t");
    d.SetSystemInterested(CompleteFence(*t), system, true);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    d.GetChangedTransforms(system, changed);

    t->SetLocalPosition(t->GetLocalPosition());
    t->SetLocalRotation(Quaternionf(0, 0, 0, 2)); // normalises to the stored identity
    t->SetLocalScale(Vector3f(1, 1, 1));
    t->RotateAroundLocal(Vector3f(0, 0, 0), 1.0f);
    t->LookAt(t->GetPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(t->GetHierarchyInternal()->dispatchSlot, -1);
    EXPECT_EQ(d.GetChangedTransforms(system, changed), 0u);

    t->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 0, 0, 1));

    t->SetLocalPosition(Vector3f(1, 0, 0));
    t->SetLocalPosition(Vector3f(2, 0, 0));
    ASSERT_EQ(d.GetChangedTransforms(system, changed), 1u); // moved twice, reported once
    EXPECT_EQ(changed[0], CompleteFence(*t));
    EXPECT_EQ(d.GetChangedTransforms(system, changed), 0u);
    d.UnregisterSystem(system);
    DestroyTree(t);
}

TEST_F(TransformTest, EulerAnglesRoundTripInEveryOrder)
{
    Transform* t = MakeTransform("t");
    const Vector3f degrees(30, -50, 70);
    for (int order = 0; order < 6; ++order)
    {
        t->SetLocalEulerAngles(degrees, order);
        const Quaternionf expected = EulerToQuaternion(degrees * 0.017453292f, order);
        EXPECT_TRUE(NearQ(t->GetLocalRotation(), expected, 1e-4f)) << "order " << order;
        EXPECT_TRUE(Near(t->GetLocalEulerAngles(order), degrees, 1e-2f)) << "order " << order;
    }
    DestroyTree(t);
}

TEST_F(TransformTest, RotateAroundAndLookAt)
{
    Transform* parent = MakeTransform("parent");
    Transform* t = MakeTransform("t", parent);
    parent->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.5f));
    EXPECT_TRUE(t->RotateAround(Vector3f(0, 2, 0), 0.25f));
    EXPECT_TRUE(NearQ(t->GetRotation(), AxisAngle(Vector3f(0, 1, 0), 0.75f), 1e-4f));
    EXPECT_FALSE(t->RotateAround(Vector3f(0, 0, 0), 0.25f));

    t->SetPosition(Vector3f(0, 0, 0));
    t->LookAt(Vector3f(0, 0, -5), Vector3f(0, 1, 0));
    EXPECT_TRUE(Near(t->TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 0, -1)));
    // Parallel to up: shortest rotation from +z.
    t->LookAt(Vector3f(0, 3, 0), Vector3f(0, 1, 0));
    EXPECT_TRUE(Near(t->TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 1, 0)));
    DestroyTree(parent);
}

TEST_F(TransformTest, PositionAndRotationTogether)
{
    Transform* parent = MakeTransform("parent");
    Transform* t = MakeTransform("t", parent);
    parent->SetLocalPosition(Vector3f(5, 0, 0));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    const Quaternionf q = AxisAngle(Vector3f(1, 0, 0), 1.0f);
    t->SetPositionAndRotation(Vector3f(1, 2, 3), q);
    Vector3f p;
    Quaternionf r;
    t->GetPositionAndRotation(p, r);
    EXPECT_TRUE(Near(p, Vector3f(1, 2, 3)));
    EXPECT_TRUE(NearQ(r, q));
    t->SetPositionForLocalPoint(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    EXPECT_TRUE(Near(t->GetPosition(), Vector3f(0, 0, 0)));
    DestroyTree(parent);
}
