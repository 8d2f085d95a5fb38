#pragma once
// Writes the sample application bundle from a scene description, with the
// engine's own objects, transfer functions and serialized-file writer:
//
//   <bundle>/Info.plist
//   <bundle>/Settings.bundle/Root.plist      defaults the preferences register at start
//   <bundle>/Data/boot.config
//   <bundle>/Data/globalgamemanagers         global managers at path id slot + 1
//   <bundle>/Data/globalgamemanagers.assets  preload data (1), script assets (2...)
//   <bundle>/Data/level0                     the first scene's game objects and components
//   <bundle>/Data/sharedassets0.assets       the first scene's preload data (1)
//   <bundle>/Data/Managed/                   the folder the script runtime starts with
//
// Files reference each other by their bare names, as the player resolves
// them inside its data folder.
#include <string>

#include "tools/SampleData/SampleSceneDescription.h"

// False with a message when a file cannot be written.
bool WriteSampleBundle(const std::string& bundleFolder, const SampleSceneDescription& scene, std::string& error);
