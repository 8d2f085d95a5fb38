#pragma once
// The render manager's list of script components that implement
// "OnRenderObject": the script runtime links a component in when it is
// enabled and unlinks it when it is disabled or destroyed; the render pass that
// follows each camera's rendering calls every linked component. The player's
// frame render reaches RenderCameras for each display.
#include "Runtime/Camera/RenderObjectNode.h"

#include <vector>

class Camera;

class RenderManager
{
public:
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    typedef void (*OnRenderObjectCall)(Behaviour& owner);
    // Links the node at the front of the list, unlinking it from any list it
    // is in first; `call` is how the script runtime calls its components.
    void AddOnRenderObject(RenderObjectNode& node, OnRenderObjectCall call);
    // Calls the owner of every linked node, front to back; a component
    // unlinked or destroyed by an earlier call is not called.
    void InvokeOnRenderObjectCallbacks();
    int GetOnRenderObjectCount() const;
    // Renders the cameras of a display (only display 0 has cameras): the
    // enabled cameras in depth order, cameras of equal depth in creation
    // order, each followed by the "OnRenderObject" pass. Nothing is drawn yet.
    void RenderCameras(int displayIndex);
    // The cameras RenderCameras renders, in its order.
    static std::vector<Camera*> ScreenCameras();

private:
    bool IsLinked(const Behaviour& owner) const;

    RenderObjectNode m_OnRenderObjectCallbacks; // the list's head
    OnRenderObjectCall m_Call = nullptr;
};

RenderManager& GetRenderManager();
