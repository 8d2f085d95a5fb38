#pragma once

// The engine's scene manager. Its scene list, loading and unloading belong to
// the scene subsystem; this unit creates it at engine start and destroys it
// at shutdown.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager() = default;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;
};

// The manager between engine start and shutdown; null outside.
RuntimeSceneManager* GetSceneManager();
