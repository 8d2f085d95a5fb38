#include "Platform/GameController/GCController.h"

#include "Platform/RunLoop/NotificationCenter.h"

#include <algorithm>

namespace platform
{
namespace
{
struct Controllers
{
    bool frameworkAvailable = true;
    std::vector<std::unique_ptr<GCController>> connected;
};
// Never destroyed: handlers held by other statics may refer to controllers at exit.
Controllers& TheControllers()
{
    static Controllers* controllers = new Controllers;
    return *controllers;
}
} // namespace

std::vector<GCController*> GCController::controllers()
{
    std::vector<GCController*> out;
    if (!TheControllers().frameworkAvailable)
        return out;
    for (auto& c : TheControllers().connected)
        out.push_back(c.get());
    return out;
}

bool GCControllerClassAvailable() { return TheControllers().frameworkAvailable; }

void GameControllerStandIn::SetFrameworkAvailable(bool available) { TheControllers().frameworkAvailable = available; }

GCController& GameControllerStandIn::Connect(bool extended, const std::string& vendor, bool attached, bool motion)
{
    auto controller = std::make_unique<GCController>();
    controller->vendorName = vendor;
    controller->attachedToDevice = attached;
    if (extended)
        controller->extendedGamepad = std::make_unique<GCExtendedGamepad>();
    else
        controller->gamepad = std::make_unique<GCGamepad>();
    if (motion)
        controller->motion = std::make_unique<GCMotion>();
    GCController& c = *controller;
    TheControllers().connected.push_back(std::move(controller));
    NotificationCenter::Default().Post(GCControllerDidConnectNotification, &c);
    return c;
}

void GameControllerStandIn::Disconnect(GCController& controller)
{
    auto& list = TheControllers().connected;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &controller; });
    if (it == list.end())
        return;
    std::unique_ptr<GCController> gone = std::move(*it);
    list.erase(it);
    NotificationCenter::Default().Post(GCControllerDidDisconnectNotification, gone.get());
}

void GameControllerStandIn::DisconnectAll()
{
    while (!TheControllers().connected.empty())
        Disconnect(*TheControllers().connected.back());
}

void GameControllerStandIn::ValueChanged(GCController& controller, GCControllerElement& element)
{
    if (controller.extendedGamepad && controller.extendedGamepad->valueChangedHandler)
        controller.extendedGamepad->valueChangedHandler(*controller.extendedGamepad, element);
    else if (controller.gamepad && controller.gamepad->valueChangedHandler)
        controller.gamepad->valueChangedHandler(*controller.gamepad, element);
}

void GameControllerStandIn::PressPause(GCController& controller)
{
    if (controller.controllerPausedHandler)
        controller.controllerPausedHandler(controller);
}
} // namespace platform
