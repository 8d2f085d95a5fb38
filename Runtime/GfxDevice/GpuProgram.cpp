#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
GpuProgramBackendFactory s_Glsl = nullptr;
GpuProgramBackendFactory s_Metal = nullptr;

bool IsGLESRenderer(int32_t r) { return r == kGfxRendererOpenGLES20 || r == kGfxRendererOpenGLES3x || r == kGfxRendererOpenGLCore; }
bool IsSupportedType(int32_t type) { return type >= 0 && type < 32 && (GetGraphicsCaps().supportedProgramTypes & (1u << type)) != 0; }
} // namespace

void SetGlslGpuProgramFactory(GpuProgramBackendFactory factory) { s_Glsl = factory; }
void SetMetalGpuProgramFactory(GpuProgramBackendFactory factory) { s_Metal = factory; }

GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t type, const std::string& source, GpuProgramCreationOutput& output)
{
    if (type >= 2 && type <= 8)
        return IsGLESRenderer(renderer) && IsSupportedType(type) && s_Glsl ? s_Glsl(type, source, output) : nullptr;
    if (type >= 15 && type <= 22)
        return nullptr;
    if (type == 23 || type == 24)
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = nullptr;
        if (type == 23 && source.empty())
            program = new GpuProgramDummyMetal();
        else if (s_Metal)
            program = s_Metal(type, source, output);
        if (program != nullptr)
        {
            program->m_OutputFlags = output.flags;
            for (size_t i = 0; i < sizeof(output.stageInfo); ++i)
                program->m_StageInfo[i] = output.stageInfo[i];
        }
        return program;
    }
    if (type == 1 || (type >= 9 && type <= 12) || type == 25)
        return nullptr;
    ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Quelt version.");
    return nullptr;
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const std::string& source, GpuProgramCreationOutput& output)
{
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : GetRenderer();
    return CreateGpuProgramForRenderer(renderer, programType, source, output);
}

bool ShouldSkipGpuProgramTypeForRenderer(int32_t renderer, int32_t type)
{
    if (renderer == kGfxRendererNull)
        return false;
    if (type >= 2 && type <= 8)
        return !(IsGLESRenderer(renderer) && IsSupportedType(type));
    if (type >= 15 && type <= 22)
        return true;
    if (type == 23 || type == 24)
        return renderer != kGfxRendererMetal;
    if (type == 1 || (type >= 9 && type <= 14) || type == 25)
        return true;
    return false;
}

bool ShouldSkipGpuProgramType(int32_t type)
{
    return ShouldSkipGpuProgramTypeForRenderer(IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull, type);
}
