#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

// Serialized data of one compute kernel and one constant buffer of a variant.
struct ComputeShaderKernel
{
    int32_t nameIndex = 0;
    dynamic_array<uint8_t> code;
};

struct ComputeShaderCB
{
    int32_t nameIndex = 0;
    int32_t byteSize = 0;
    dynamic_array<uint8_t> params;
};

// One compiled form of a compute shader ("variants" element).
struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;                       // "targetRenderer"
    int32_t targetLevel = 0;                          // "targetLevel"
    dynamic_array<ComputeShaderKernel> kernels;       // "kernels"
    dynamic_array<ComputeShaderCB> constantBuffers;   // "constantBuffers"
    bool resourcesResolved = false;                   // "resourcesResolved"
};

// Run-time record of one kernel of the variant in use; ends with its binding table.
struct ComputeShaderKernelRecord
{
    void* deviceProgram = nullptr;
    int32_t threadGroupSize[3] = {0, 0, 0};
    dynamic_array<uint8_t> bindings;
};

// Which constant buffer holds a shader property: property id -> buffer index.
using ComputeShaderBindingMap =
    std::map<int32_t, int32_t, std::less<int32_t>, core::StlAllocator<std::pair<const int32_t, int32_t>, kMemShader>>;

// The parts of a compute shader that its run-time kernel clean-up touches.
class ComputeShader
{
public:
    ComputeShader() = default;
    // Clears the run-time data, frees the per-kernel map list and the
    // property map, then destroys the variants.
    ~ComputeShader();
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    // Frees the kernel records, the constant-buffer storage and every binding
    // map node; safe to call repeatedly.
    void ClearRuntimeData();
    // Destroys the variants and frees their storage, unless the array is empty
    // or borrows its storage.
    static void DestroyVariants(dynamic_array<ComputeShaderVariant>& variants);

    dynamic_array<ComputeShaderVariant> m_Variants;   // "variants"
    ComputeShaderKernelRecord* m_KernelRecords = nullptr;  // new[]
    int32_t m_KernelCount = 0;
    uint8_t* m_ConstantBufferStorage = nullptr;            // new[]
    int32_t m_ConstantBufferTotalSize = 0;
    int32_t m_ConstantBufferMask = 0;
    ComputeShaderBindingMap m_PropertyBindings;
    std::vector<ComputeShaderBindingMap> m_KernelBindings;
};
