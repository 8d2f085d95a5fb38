#pragma once
// The legacy input module's share of the frame: once per frame, in PreUpdate,
// the script side delivers mouse events to scene objects
// (QueltEngine.SendMouseEvents.DoSendMouseEvents). The module installs that
// system when the engine core starts and keeps its slot afterwards.

namespace InputLegacy
{
// Module callbacks run by the module registry.
void ModuleStart();
void ModuleStop();
bool IsInstalled();

// The player-loop system "PreUpdate/SendMouseEvents".
void SendMouseEventsSystem();

// Replaces the script call (tests); null restores the script method.
void SetDoSendMouseEventsForTests(void (*call)(int mouseUsed));
} // namespace InputLegacy
