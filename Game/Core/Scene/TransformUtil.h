#pragma once
// Moving, scaling and turning objects with plain numbers, so that scripts
// need not build vector values. Each operation takes a transform (or a
// rectangle transform) wrapper; a missing one raises the script null-reference
// error. Main thread only.
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

class TransformUtil {
public:
    static void SetPosition(QueltEngine::Component* transform, float x, float y, float z);
    static void SetLocalPosition(QueltEngine::Component* transform, float x, float y, float z);
    static void GetPosition(QueltEngine::Component* transform, float& x, float& y, float& z);
    static void SetAnchoredPosition(QueltEngine::Component* rectTransform, float x, float y);
    // Anchored position (x, y), then the local position's depth z.
    static void SetAnchoredPosition3D(QueltEngine::Component* rectTransform, float x, float y, float z);
    static void SetLocalScale(QueltEngine::Component* transform, float x, float y, float z);
    static void SetSizeDelta(QueltEngine::Component* rectTransform, float x, float y);
    // World rotation = the quaternion (x, y, z, 0): components, not Euler angles.
    static void SetRotation(QueltEngine::Component* transform, float x, float y, float z);
};

} // namespace game
