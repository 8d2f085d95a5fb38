#include "Runtime/Transform/TransformScene.h"

#include "Runtime/Transform/Transform.h"

namespace
{
TransformSceneServices s_Services;
}

const TransformSceneServices& GetTransformSceneServices()
{
    return s_Services;
}

void SetTransformSceneServices(const TransformSceneServices& services)
{
    s_Services = services;
}

TransformRootList::~TransformRootList()
{
    while (!Empty())
    {
        TransformSceneNode* n = m_Head.next;
        Remove(*n);
        if (n->owner != nullptr)
            n->owner->SetSceneHandleInternal(0);
    }
}

void TransformRootList::PushBack(TransformSceneNode& node)
{
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void TransformRootList::Remove(TransformSceneNode& node)
{
    if (node.next == nullptr)
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.next = node.prev = nullptr;
}

size_t TransformRootList::Size() const
{
    size_t n = 0;
    for (const TransformSceneNode* p = m_Head.next; p != &m_Head; p = p->next)
        ++n;
    return n;
}

Transform* TransformRootList::At(size_t index) const
{
    for (const TransformSceneNode* p = m_Head.next; p != &m_Head; p = p->next)
        if (index-- == 0)
            return p->owner;
    return nullptr;
}

void AddRootTransform(SceneHandle scene, Transform& transform)
{
    if (transform.IsInSceneRootList() || s_Services.GetRootList == nullptr)
        return;
    TransformRootList* list = s_Services.GetRootList(scene);
    if (list == nullptr)
        return;
    list->PushBack(transform.GetSceneRootNode());
    transform.SetSceneHandleInternal(scene);
}

void RemoveRootTransform(Transform& transform)
{
    if (!transform.IsInSceneRootList())
        return;
    TransformRootList::Remove(transform.GetSceneRootNode());
    transform.SetSceneHandleInternal(0);
}

void NotifyGameObjectSceneChanged(GameObject& go, SceneHandle newScene, SceneHandle oldScene)
{
    if (newScene != oldScene && s_Services.NotifyGameObjectSceneChanged != nullptr)
        s_Services.NotifyGameObjectSceneChanged(go, newScene, oldScene);
}

void MoveGameObjectToScene(GameObject& go, SceneHandle from, SceneHandle to)
{
    if (from == to)
        return;
    if (s_Services.MoveGameObjectToScene != nullptr)
    {
        s_Services.MoveGameObjectToScene(go, from, to);
        return;
    }
    // Without a scene manager: move the root between the lists and report it.
    if (Transform* t = go.QueryComponent<Transform>())
    {
        if (t->GetParent() == nullptr)
        {
            RemoveRootTransform(*t);
            AddRootTransform(to, *t);
        }
    }
    NotifyGameObjectSceneChanged(go, to, from);
}

SceneHandle GetLoadingScene()
{
    return s_Services.GetLoadingScene ? s_Services.GetLoadingScene() : 0;
}
