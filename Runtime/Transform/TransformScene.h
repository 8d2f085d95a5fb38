#pragma once
// What transforms need of the scenes: each scene keeps a list of its root
// transforms (an intrusive list through the transforms' nodes), a scene into
// which objects are being loaded, and listeners told when a game object moves
// between scenes. The scene manager installs the services; without them no
// root lists are kept.
#include <cstddef>
#include <cstdint>

class Transform;
class GameObject;

// 0 is "no scene".
typedef int32_t SceneHandle;

struct TransformSceneNode
{
    TransformSceneNode* prev = nullptr;
    TransformSceneNode* next = nullptr;
    Transform* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// A scene's list of root transforms (circular, with this head).
class TransformRootList
{
public:
    TransformRootList() { m_Head.prev = m_Head.next = &m_Head; }
    TransformRootList(const TransformRootList&) = delete;
    TransformRootList& operator=(const TransformRootList&) = delete;
    ~TransformRootList();

    void PushBack(TransformSceneNode& node);
    static void Remove(TransformSceneNode& node);
    bool Empty() const { return m_Head.next == &m_Head; }
    size_t Size() const;
    Transform* At(size_t index) const;

private:
    TransformSceneNode m_Head;
};

struct TransformSceneServices
{
    // The scene objects are being loaded into (last of the loading stack, else
    // the active scene); 0 when none.
    SceneHandle (*GetLoadingScene)() = nullptr;
    // The root list of a scene; null for an unknown scene.
    TransformRootList* (*GetRootList)(SceneHandle scene) = nullptr;
    // A game object moved between scenes (called only when they differ).
    void (*NotifyGameObjectSceneChanged)(GameObject& go, SceneHandle newScene, SceneHandle oldScene) = nullptr;
    // Moves a root game object between scenes.
    void (*MoveGameObjectToScene)(GameObject& go, SceneHandle from, SceneHandle to) = nullptr;
};

const TransformSceneServices& GetTransformSceneServices();
void SetTransformSceneServices(const TransformSceneServices& services);

// Scene::AddRootTransform / Scene::RemoveRootTransform.
void AddRootTransform(SceneHandle scene, Transform& transform);
void RemoveRootTransform(Transform& transform);
void NotifyGameObjectSceneChanged(GameObject& go, SceneHandle newScene, SceneHandle oldScene);
void MoveGameObjectToScene(GameObject& go, SceneHandle from, SceneHandle to);
SceneHandle GetLoadingScene();
