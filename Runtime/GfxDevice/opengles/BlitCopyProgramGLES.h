#pragma once
// The GL program that copies a texture to the back buffer when presenting:
// a full-screen quad sampling one texture, with an optional linear-to-sRGB
// conversion. Built once per slot on first use with the current context.

#include <cstdint>

struct BlitCopyProgramGLES
{
    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    int32_t textureLocation = -1;
    int32_t positionLocation = -1;
    bool linearToSRGB = false;
    bool glsl300es = false;
};

enum { kBlitCopyProgramCount = 2 };

// Builds the program of `index` with the current context if needed: the
// "#version 300 es" preamble on OpenGL ES contexts, "#version 150" on desktop
// GL ones. A record built for the other sRGB variant is rebuilt. Null for a bad
// index or when the program cannot be built (the reason goes to the log).
BlitCopyProgramGLES* PrepareBlitCopyProgram(int index, bool linearToSRGB);
// Deletes every built program and zeroes the records.
void DestroyBlitCopyProgram();
// Zeroes the records without deleting (their context is gone).
void ForgetBlitCopyProgram();
// The vertex and fragment source of one variant (tests).
const char* GetBlitCopyShaderPreamble(bool glsl300es);
