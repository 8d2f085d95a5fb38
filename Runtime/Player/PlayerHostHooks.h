#pragma once
// Puts the engine's player steps behind the host's engine hooks.
//
// InstallPlayerHostMessageHooks: messages to every game object, pause, focus,
// low memory and the preload update. InstallPlayerHostStartHooks: runtime
// start, engine start without and with graphics, the graphics device (OpenGL
// ES over the host's contexts), the loading-frame render, the first scene and
// the cleanup;
// these need a data folder with "globalgamemanagers", so the process installs
// them once its data folder carries the global managers.
void InstallPlayerHostMessageHooks();
void InstallPlayerHostStartHooks();
