#pragma once
// The native side of the script API of Transform that is more than a plain
// forward to the placement and parenting operations: child access with its
// script exception, hierarchy capacity, the scripts' hasChanged flag, path
// lookups of transforms and game objects, and path text.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/Transform.h"

// Raises the engine's own script exception with the message. The script
// bridge installs the raiser; without one the message goes to the log as an
// error and the call returns normally.
typedef void (*TransformScriptExceptionRaiser)(const char* message);
void SetTransformScriptExceptionRaiser(TransformScriptExceptionRaiser raiser);

namespace TransformScripting
{
Transform* GetParent(Transform& self);
int GetChildCount(Transform& self);
// "Transform child out of bounds" for an index below 0 or not below the count.
Transform* GetChild(Transform& self, int index);
int GetHierarchyCount(Transform& self);
int GetHierarchyCapacity(Transform& self);
void SetHierarchyCapacity(Transform& self, int capacity);
bool GetHasChanged(Transform& self);
void SetHasChanged(Transform& self, bool value);
int GetRotationOrderInternal(Transform& self);
inline void SetRotationOrderInternal(Transform&, int) {}
inline void SetLocalEulerHint(Transform&, const Vector3f&) {}
inline void SendTransformChangedScale(Transform&) {}
bool IsNonUniformScaleTransform(Transform&);
} // namespace TransformScripting

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool isActiveOnly = false);
Transform* FindGameObjectByPath(const char* path);
core::string GetTransformPath(const Transform& transform, const Transform* ancestor = nullptr);
void AppendPathSegment(core::string& path, const core::string& name);
