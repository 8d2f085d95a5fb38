#pragma once
// The GL entry-point table. The backend never links against GL functions by
// name: every pointer is looked up at run time, once per call-layer
// initialisation. A pointer is null when its name was not found; whether a
// function may be used is decided by the capabilities and the context level,
// never by the pointer (a driver may hand out a pointer for anything).
#include <cstdint>

enum GLEntryPoint
{
#define X(name) kGLEP_##name,
#include "Runtime/GfxDevice/opengles/GLEntryPointNames.def"
#undef X
    kGLEntryPointCount
};

struct GLEntryPoints
{
    void* fn[kGLEntryPointCount] = {};

    void* Get(GLEntryPoint ep) const { return fn[ep]; }
};

const char* GetGLEntryPointName(int ep);

// Where names are resolved. The default looks core names up in the process's
// global symbol namespace, and extension names there first and then through
// the platform's proc-address query. Tests install a scripted table.
typedef void* (*GLFunctionResolver)(const char* name, bool extension);
void SetGLFunctionResolver(GLFunctionResolver resolver);
GLFunctionResolver GetDefaultGLFunctionResolver();

// One core name through the resolver; null when not available.
void* LookupGLFunction(const char* name);
// One extension name through the resolver.
void* LookupGLExtensionFunction(const char* name);

// glGetString, glGetIntegerv and glGetStringi only: enough to read the version
// and the extension list before the rest is loaded.
void LoadGLCoreQueries(GLEntryPoints& table);
// The whole table for a context level, in the fixed order: core names, the
// level's additions, then the extension variants the registry allows.
void LoadGLEntryPoints(GLEntryPoints& table, int level);

// Names asked for by the last LoadGLEntryPoints (tests: order and count).
int GetLastLoadedNameCount();
