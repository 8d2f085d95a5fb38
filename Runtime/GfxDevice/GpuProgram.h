#pragma once
// Device form of a compiled GPU program and the creation switch that picks
// the backend class from the program type and the renderer.

#include <cstdint>
#include <string>

struct GpuProgramCreationOutput
{
    int32_t flags = 0;
    uint8_t stageInfo[32] = {};
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return !m_Failed; }

    int32_t m_StageMask = -1;
    bool m_Failed = false;
    bool m_SecondFlag = false;
    int32_t m_Count = 1;
    int32_t m_OutputFlags = 0;
    uint8_t m_StageInfo[32] = {};
    int32_t m_Index = -1;
};

// A Metal program with no code: nothing to bind.
class GpuProgramDummyMetal : public GpuProgram
{
};

// Backend creation of programs whose classes live with their backends
// (GLSL for OpenGL ES, Metal); null when no backend registered one.
typedef GpuProgram* (*GpuProgramBackendFactory)(int32_t programType, const std::string& source, GpuProgramCreationOutput& output);
void SetGlslGpuProgramFactory(GpuProgramBackendFactory factory);
void SetMetalGpuProgramFactory(GpuProgramBackendFactory factory);

// The creation switch for a renderer (the recording device's).
GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t programType, const std::string& source, GpuProgramCreationOutput& output);
// Whether a stored program of this type is for another renderer.
bool ShouldSkipGpuProgramType(int32_t programType);
bool ShouldSkipGpuProgramTypeForRenderer(int32_t renderer, int32_t programType);
