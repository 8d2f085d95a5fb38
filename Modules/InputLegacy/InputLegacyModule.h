#pragma once
// The legacy input module's share of the frame: once per frame, in PreUpdate,
// the script side delivers mouse events to scene objects
// (QueltEngine.SendMouseEvents.DoSendMouseEvents through
// SendMouseEventsProxy, InputLegacyScriptingClasses.h). The module installs that
// system when the engine core starts and keeps its slot afterwards.

namespace InputLegacy
{
// Module callbacks run by the module registry.
void ModuleStart();
void ModuleStop();
bool IsInstalled();

// The player-loop system "PreUpdate/SendMouseEvents".
void SendMouseEventsSystem();
} // namespace InputLegacy
