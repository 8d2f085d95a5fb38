#pragma once
// What a playable handle points at, as the script API sees it: the playable
// graph's node with its version and the script type of the playable it holds.
// The graph reuses a node after destroying its playable and advances the
// version by 2 each time, so stale handles stop matching.
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

struct PlayableHandleNode
{
    uint32_t version = 0;
    // The playable's own type query (null: the node holds no playable).
    ScriptingClassPtr (*playableType)(const PlayableHandleNode& node) = nullptr;
};

// The script record: node pointer, then the handle's version.
struct ScriptPlayableHandle
{
    PlayableHandleNode* node;
    uint32_t version;
};

// Current: the node exists and its version equals the handle's with bit 0 cleared.
inline bool PlayableHandleIsCurrent(const ScriptPlayableHandle& handle)
{
    return handle.node != nullptr && handle.node->version == (handle.version & ~1u);
}

// The audio module's memory for its kernels; it answers whether it freed the
// block (false: the block is not from its current context).
typedef bool (*AudioKernelMemoryFree)(void* block);
void SetAudioKernelMemoryService(AudioKernelMemoryFree service);
