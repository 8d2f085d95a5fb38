#include "Runtime/Shaders/ComputeShader.h"

#include <utility>

ComputeShader::~ComputeShader()
{
    ClearRuntimeData();
    std::vector<ComputeShaderBindingMap>().swap(m_KernelBindings);
    m_PropertyBindings.clear();
    DestroyVariants(m_Variants);
}

void ComputeShader::ClearRuntimeData()
{
    // Array delete destroys the records from the last to the first; each
    // record's table frees its storage unless it borrows it.
    delete[] m_KernelRecords;
    m_KernelRecords = nullptr;
    m_KernelCount = 0;

    delete[] m_ConstantBufferStorage;
    m_ConstantBufferStorage = nullptr;
    m_ConstantBufferTotalSize = 0;
    m_ConstantBufferMask = 0;

    // Node containers free each node after its subtrees.
    m_PropertyBindings.clear();
    for (size_t i = m_KernelBindings.size(); i-- > 0;)
        m_KernelBindings[i].clear();
    m_KernelBindings.clear();  // keeps its storage for the next build
}

void ComputeShader::DestroyVariants(dynamic_array<ComputeShaderVariant>& variants)
{
    if (variants.data() == nullptr || !variants.owns_data())
        return;
    // Elements are destroyed in order; each variant destroys its constant
    // buffers before its kernels (members in reverse order of declaration).
    variants.clear_and_free();
}
