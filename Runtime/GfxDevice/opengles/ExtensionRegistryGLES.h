#pragma once
// The extension registry: which of the extensions the engine knows the
// driver offers, as two process-wide bit sets (GL names and WebGL names),
// filled once at call-layer initialisation from the driver's list.
#include <string>
#include <string_view>
#include <vector>

enum GLExt
{
#define X(name) k##name,
#define WEB(name)
#include "Runtime/GfxDevice/opengles/GLExtensionNames.def"
#undef X
#undef WEB
    kGLExtCount
};

enum WebGLExt
{
#define X(name)
#define WEB(name) k##name,
#include "Runtime/GfxDevice/opengles/GLExtensionNames.def"
#undef X
#undef WEB
    kWebGLExtCount
};

const char* GetGLExtensionName(int ext);
const char* GetWebGLExtensionName(int ext);

// Clears both sets, then sets the bit of every name that matches a known name
// exactly: names beginning "GL_" or "GLX_" are looked up among the GL names,
// others among the WebGL names; unknown names are ignored.
void BuildExtensionRegistry(const std::vector<std::string>& names);
void ClearExtensionRegistry();
bool HasGLExtension(int ext);
bool HasWebGLExtension(int ext);
// All names in one text, each preceded by a blank (empty for no names).
std::string JoinExtensionNames(const std::vector<std::string>& names);

// Whether `name` occurs in the blank-separated `list` as a whole word: an
// occurrence followed by anything other than a blank or the end (the start of
// a longer name) does not count, and neither does one that ends a longer name.
bool ExtensionListHasName(std::string_view list, std::string_view name);
