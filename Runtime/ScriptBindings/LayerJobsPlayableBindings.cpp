// Small native entry points scripts use for layers, jobs, native memory and
// playables.
//
// UnsafeUtility::Free releases any block it is handed by address. It is a
// script-runtime entry only: nothing reachable from Lua (the game's hotfix
// scripts and their bindings) may call it, since a Lua chunk could then free
// arbitrary engine memory.
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Director/PlayableHandleCheck.h"
#include "Runtime/ScriptBindings/AudioKernelMemory.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

#include <atomic>

namespace
{
std::atomic<AudioKernelMemoryFree> s_AudioKernelMemory{nullptr};

// Script Allocator values.
enum ScriptAllocator : int32_t
{
    kAllocatorTempJob = 3,
    kAllocatorPersistent = 4,
    kAllocatorAudioKernel = 5,
};
} // namespace

void SetAudioKernelMemoryService(AudioKernelMemoryFree service)
{
    s_AudioKernelMemory.store(service, std::memory_order_release);
}

namespace ScriptBindings
{
namespace QueltEngine::LayerMask
{
int32_t NameToLayer(ScriptingStringPtr name)
{
    const core::string text = name ? Scripting::StringToCore(name) : core::string();
    return GetTagManager().NameToLayer(text);
}
} // namespace QueltEngine::LayerMask

namespace Quelt::Jobs::JobHandle
{
void ScheduleBatchedJobs()
{
    if (JobBatch* batch = GetBatchedJobs(); batch != nullptr && batch->GetJobCount() > 0)
        batch->Kick();
}
} // namespace Quelt::Jobs::JobHandle

namespace Quelt::Collections::LowLevel::Unsafe::UnsafeUtility
{
void Free(void* block, int32_t allocator)
{
    switch (allocator)
    {
    case kAllocatorTempJob:
        FreeWithLabel(block, kMemTempJobAlloc);
        return;
    case kAllocatorPersistent:
        FreeWithLabel(block, kMemNativeArray);
        return;
    case kAllocatorAudioKernel:
    {
        AudioKernelMemoryFree service = s_AudioKernelMemory.load(std::memory_order_acquire);
        if (service == nullptr || !service(block))
            Scripting::RaiseInvalidOperationException("Invalid context for freeing audio kernel memory");
        return;
    }
    default:
        return; // memory of other kinds is not released here
    }
}
} // namespace Quelt::Collections::LowLevel::Unsafe::UnsafeUtility

namespace QueltEngine::Playables::PlayableHandle
{
// The script record has the layout of the graph's handle: node, then version.
static_assert(sizeof(HPlayable) == 16);

bool IsValid_Injected(const HPlayable* handle)
{
    return handle->IsValid();
}

ScriptingObjectPtr GetPlayableType_Injected(const HPlayable* handle)
{
    if (!handle->IsValid())
    {
        if (handle->IsNull())
            Scripting::RaiseArgumentNullException("The Playable is null.");
        Scripting::RaiseArgumentException("The Playable is invalid. It has either been Disposed or was never created.");
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr type = PlayableHandleBindings::GetPlayableType(*handle, &exception);
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return type;
}
} // namespace QueltEngine::Playables::PlayableHandle
} // namespace ScriptBindings

QUELT_INTERNAL_CALL("QueltEngine.LayerMask::NameToLayer", &ScriptBindings::QueltEngine::LayerMask::NameToLayer);
QUELT_INTERNAL_CALL("Quelt.Jobs.JobHandle::ScheduleBatchedJobs", &ScriptBindings::Quelt::Jobs::JobHandle::ScheduleBatchedJobs);
QUELT_INTERNAL_CALL("Quelt.Collections.LowLevel.Unsafe.UnsafeUtility::Free",
                    &ScriptBindings::Quelt::Collections::LowLevel::Unsafe::UnsafeUtility::Free);
QUELT_INTERNAL_CALL("QueltEngine.Playables.PlayableHandle::IsValid_Injected",
                    &ScriptBindings::QueltEngine::Playables::PlayableHandle::IsValid_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Playables.PlayableHandle::GetPlayableType_Injected",
                    &ScriptBindings::QueltEngine::Playables::PlayableHandle::GetPlayableType_Injected);
