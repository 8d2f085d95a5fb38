#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/PlayerState.h"

#include <algorithm>
#include <vector>

RenderManager::RenderManager()
{
    m_OnRenderObjectCallbacks.prev = m_OnRenderObjectCallbacks.next = &m_OnRenderObjectCallbacks;
}

RenderManager::~RenderManager()
{
    while (m_OnRenderObjectCallbacks.next != &m_OnRenderObjectCallbacks)
        m_OnRenderObjectCallbacks.next->RemoveFromList();
    m_OnRenderObjectCallbacks.prev = m_OnRenderObjectCallbacks.next = nullptr;
}

void RenderManager::AddOnRenderObject(RenderObjectNode& node, OnRenderObjectCall call)
{
    m_Call = call;
    node.RemoveFromList();
    RenderObjectNode& head = m_OnRenderObjectCallbacks;
    node.prev = &head;
    node.next = head.next;
    head.next->prev = &node;
    head.next = &node;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_Call == nullptr)
        return;
    // Taken first: a callback may change the list (disable or destroy a component).
    std::vector<int32_t> ids;
    for (RenderObjectNode* n = m_OnRenderObjectCallbacks.next; n != &m_OnRenderObjectCallbacks; n = n->next)
        ids.push_back(n->owner->GetInstanceID());
    for (int32_t id : ids)
    {
        Behaviour* owner = dynamic_cast<Behaviour*>(Object::IDToPointer(id));
        if (owner != nullptr && IsLinked(*owner))
            m_Call(*owner);
    }
}

bool RenderManager::IsLinked(const Behaviour& owner) const
{
    for (const RenderObjectNode* n = m_OnRenderObjectCallbacks.next; n != &m_OnRenderObjectCallbacks; n = n->next)
        if (n->owner == &owner)
            return true;
    return false;
}

int RenderManager::GetOnRenderObjectCount() const
{
    int n = 0;
    for (const RenderObjectNode* node = m_OnRenderObjectCallbacks.next; node != &m_OnRenderObjectCallbacks; node = node->next)
        ++n;
    return n;
}

std::vector<Camera*> RenderManager::ScreenCameras()
{
    std::vector<Camera*> cameras;
    for (Camera* c : Camera::GetAllCameras())
        if (c->IsAddedToManager())
            cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });
    return cameras;
}

void RenderManager::RenderCameras(int displayIndex)
{
    // Nothing else happens per camera yet: without a linked component there is no work.
    if (displayIndex != 0 || m_OnRenderObjectCallbacks.next == &m_OnRenderObjectCallbacks)
        return;
    // By id: a callback may destroy a camera.
    std::vector<int32_t> ids;
    for (Camera* c : ScreenCameras())
        ids.push_back(c->GetInstanceID());
    for (int32_t id : ids)
        if (dynamic_cast<Camera*>(Object::IDToPointer(id)) != nullptr)
            InvokeOnRenderObjectCallbacks();
}

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}

namespace
{
// Script components reach a game object's camera and this list through the
// script runtime's hooks, installed when this library loads.
bool AddImageFilterToCamera(GameObject& go, const ImageFilter& filter)
{
    Camera* camera = go.QueryComponent<Camera>();
    if (camera == nullptr)
        return false;
    camera->AddImageFilter(filter);
    return true;
}

void RemoveImageFilterFromCamera(GameObject& go, Object* component, ImageFilterCallback callback)
{
    if (Camera* camera = go.QueryComponent<Camera>())
        camera->RemoveImageFilter(component, callback);
}

void AddToOnRenderObjectList(RenderObjectNode& node, void (*call)(Behaviour& owner))
{
    GetRenderManager().AddOnRenderObject(node, call);
}

const bool s_ScriptRenderHooksInstalled = [] {
    ScriptRenderHooks hooks;
    hooks.addImageFilter = &AddImageFilterToCamera;
    hooks.removeImageFilter = &RemoveImageFilterFromCamera;
    hooks.addOnRenderObject = &AddToOnRenderObjectList;
    SetScriptRenderHooks(hooks);
    PlayerFrameHooks& frame = GetPlayerFrameHooks();
    if (frame.renderDisplay == nullptr)
        frame.renderDisplay = [](int displayIndex) { GetRenderManager().RenderCameras(displayIndex); };
    return true;
}();
} // namespace
