#pragma once
// Start-up and shutdown of the script components: fills the player-loop slots
// that run behaviours, Start calls, delayed calls and coroutines, and installs
// what the asynchronous operations and delayed destruction need of scripts.
void InitializeScriptComponents();
void CleanupScriptComponents();
