#include "Runtime/Transform/TransformScripting.h"

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
TransformScriptExceptionRaiser s_Raiser = nullptr;
int s_PathDepth = 0;

void Raise(const char* message)
{
    if (s_Raiser != nullptr)
        s_Raiser(message);
    else
        ErrorString(message);
}

struct PathDepthScope
{
    PathDepthScope() { ++s_PathDepth; }
    ~PathDepthScope() { --s_PathDepth; }
};
} // namespace

void SetTransformScriptExceptionRaiser(TransformScriptExceptionRaiser raiser)
{
    s_Raiser = raiser;
}

namespace TransformScripting
{
Transform* GetParent(Transform& self)
{
    return self.GetParent();
}

int GetChildCount(Transform& self)
{
    return int(self.GetChildrenCount());
}

Transform* GetChild(Transform& self, int index)
{
    if (index < 0 || size_t(index) >= self.GetChildrenCount())
    {
        Raise("Transform child out of bounds");
        return nullptr;
    }
    return &self.GetChild(size_t(index));
}

int GetHierarchyCount(Transform& self)
{
    TransformAccess a = CompleteFence(self);
    return a.hierarchy ? a.hierarchy->subtreeSize[0] : 1;
}

int GetHierarchyCapacity(Transform& self)
{
    TransformAccess a = CompleteFence(self);
    return a.hierarchy ? int(a.hierarchy->capacity) : 0;
}

void SetHierarchyCapacity(Transform& self, int capacity)
{
    const int count = GetHierarchyCount(self);
    if (capacity < count)
    {
        WarningStringMsg("Changing desired transform hierarchy capacity (%i) to the current transform count (%i)", capacity, count);
        capacity = count;
    }
    SetCapacity(self, uint32_t(capacity));
}

bool GetHasChanged(Transform& self)
{
    TransformAccess a = CompleteFence(self);
    TransformChangeDispatch* d = GetTransformChangeDispatch();
    if (a.hierarchy == nullptr || d == nullptr)
        return false;
    return (a.hierarchy->changedMask[a.index] & d->GetHasChangedSystem()) != 0;
}

void SetHasChanged(Transform& self, bool value)
{
    TransformAccess a = CompleteFence(self);
    TransformChangeDispatch* d = GetTransformChangeDispatch();
    if (a.hierarchy == nullptr || d == nullptr)
        return;
    const uint64_t bit = d->GetHasChangedSystem();
    if (value)
    {
        a.hierarchy->changedMask[a.index] |= bit;
        a.hierarchy->anyChanged |= bit;
    }
    else
        a.hierarchy->changedMask[a.index] &= ~bit;
}

int GetRotationOrderInternal(Transform&)
{
    return 0;
}

bool IsNonUniformScaleTransform(Transform&)
{
    return false;
}
} // namespace TransformScripting

// ---------------------------------------------------------------------------
// Paths.

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool isActiveOnly)
{
    PathDepthScope depth;
    if (s_PathDepth > 2000)
        return nullptr;
    if (path == nullptr || *path == 0)
        return &transform;
    if (std::strcmp(path, "..") == 0)
        return transform.GetParent();
    if (std::strncmp(path, "../", 3) == 0)
    {
        Transform* parent = transform.GetParent();
        return parent ? FindRelativeTransformWithPath(*parent, path + 3, false) : nullptr;
    }
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash ? size_t(slash - path) : std::strlen(path);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        GameObject* go = child.GetGameObjectPtr();
        if (isActiveOnly && (go == nullptr || !go->IsActiveInHierarchy()))
            continue;
        const char* name = child.GetName();
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return &child;
        if (Transform* found = FindRelativeTransformWithPath(child, slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (*path == 0)
        return nullptr;
    const size_t pathLength = std::strlen(path);
    for (int list = 0; list < 2; ++list)
    {
        GameObjectListNode* head = GetActiveGameObjectListHead(list);
        if (head == nullptr)
            continue;
        // Snapshot: lookups must not be confused by list changes.
        std::vector<GameObject*> objects;
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            objects.push_back(p->owner);
        for (GameObject* go : objects)
        {
            const char* name = go->GetName();
            const size_t nameLength = std::strlen(name);
            if (nameLength > pathLength || std::memcmp(name, path, nameLength) != 0)
                continue;
            Transform* t = go->QueryComponent<Transform>();
            if (t == nullptr || (absolute && t->GetParent() != nullptr))
                continue;
            const char* rest = path + nameLength;
            if (*rest == '/')
                ++rest;
            else if (*rest != 0)
                continue; // the name is only a prefix of a longer segment
            if (*rest == 0)
                return t;
            if (Transform* found = FindRelativeTransformWithPath(*t, rest, true))
                return found;
        }
    }
    return nullptr;
}

core::string GetTransformPath(const Transform& transform, const Transform* ancestor)
{
    core::string path(kMemString);
    path.reserve(512);
    std::vector<const Transform*> chain;
    for (const Transform* t = &transform; t != nullptr && t != ancestor; t = t->GetParent())
        chain.push_back(t);
    for (size_t i = chain.size(); i-- > 0;)
    {
        if (i + 1 != chain.size())
            path.append("/");
        path.append(chain[i]->GetName());
    }
    return path;
}

void AppendPathSegment(core::string& path, const core::string& name)
{
    if (path.empty())
        path = name;
    else
    {
        path.append("/");
        path.append(name);
    }
}
