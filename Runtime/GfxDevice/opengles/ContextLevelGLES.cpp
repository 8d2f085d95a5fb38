#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

const ContextLevelDesc& GetContextLevelDesc(int level)
{
    // A constant table: built at compile time, so there is nothing to guard.
    static const ContextLevelDesc kDescs[kGfxLevelLast + 1] = {
        {0, 0, 0},
        {2, 0, 0xE3},     {3, 0, 0xEEB},    {3, 1, 0x10CEEB}, {3, 1, 0x10CEEB}, {3, 2, 0x10CEEB},
        {3, 2, 0x1EFF},   {3, 3, 0x1EFF},   {4, 0, 0x1EFF},   {4, 1, 0x133EFF}, {4, 2, 0x133EFF},
        {4, 3, 0x13FEFF}, {4, 4, 0x13FEFF}, {4, 5, 0x13FEFF},
    };
    if (level < 0 || level > kGfxLevelLast)
        return kDescs[0];
    return kDescs[level];
}

const char* GetContextLevelName(int level, bool clamped)
{
    static const char* const kNames[kGfxLevelLast + 1][2] = {
        {" <OpenGL>", " <OpenGL>"},
        {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
        {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>"},
        {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>"},
        {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
        {" <OpenGL ES 3.2>", " <OpenGL ES 3.2 (no extensions)>"},
        {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>"},
        {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>"},
        {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>"},
        {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>"},
        {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>"},
        {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>"},
        {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>"},
        {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
    };
    if (level < 0 || level > kGfxLevelLast)
        level = 0;
    return kNames[level][clamped ? 1 : 0];
}
