#pragma once
// Shared by the transform tests: the object model brought up once per binary,
// log capture, a recording component and helpers that build and tear down
// game-object trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

struct TransformLogEntry
{
    std::string message;
    uint32_t mode;
    int32_t instanceID;
};

std::vector<TransformLogEntry>& TransformLog();
int CountTransformLog(const std::string& text);

// Records the messages it receives ("<object name>:<message name>").
class MessageRecorder : public Component
{
    REGISTER_CLASS(MessageRecorder);

public:
    MessageRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    static std::vector<std::string>& Received();
};

// A component type that change systems can be filtered on.
class TestRendererComponent : public Component
{
    REGISTER_CLASS(TestRendererComponent);

public:
    TestRendererComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

// The animation module as the transform code sees it: records custom bindings.
class TestAnimation : public IAnimation
{
public:
    void RegisterCustomBinding(const Type* type, int bindingType, IAnimationBinding* binding) override
    {
        registeredType = type;
        registeredNumber = bindingType;
        registered = binding;
    }
    void UnregisterCustomBinding(const Type*, int) override { registered = nullptr; }
    const Type* registeredType = nullptr;
    int registeredNumber = -1;
    IAnimationBinding* registered = nullptr;
};
TestAnimation& TestAnimationModule();

// Builds a game object with a Transform (awoken, so it has a block).
Transform* MakeTransform(const char* name, Transform* parent = nullptr);
// Deletes a transform tree (children first) and their game objects.
void DestroyTree(Transform* root);

inline bool Near(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
inline bool NearQ(const Quaternionf& a, const Quaternionf& b, float eps = 1e-4f)
{
    const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
                      std::fabs(a.w - b.w) <= eps;
    const bool negated = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps && std::fabs(a.z + b.z) <= eps &&
                         std::fabs(a.w + b.w) <= eps;
    return same || negated;
}

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TransformLog().clear();
        MessageRecorder::Received().clear();
    }
};
