#pragma once
// Where the player looks for a plug-in bundle: the application folder's
// "Frameworks/<name>.bundle" when it exists, else the name unchanged.

#include <string>

std::string GetPluginBundlePath(const char* name);
// The same against an explicit application folder.
std::string GetPluginBundlePathIn(const std::string& applicationFolder, const char* name);
