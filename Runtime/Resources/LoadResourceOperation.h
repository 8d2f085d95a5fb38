#pragma once
// The asynchronous load of a "Resources" path: every catalogue entry under
// the path and everything each one depends on, read on the loading thread in
// file order and awakened on the main thread in time slices.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"

class LoadResourceOperation : public LoadOperation
{
public:
    explicit LoadResourceOperation(MemLabelIdentifier label);
};

// Creates the operation for the path (an empty path takes the whole
// catalogue; an unknown one loads nothing) and queues it on the preload
// manager. The caller owns the returned reference.
LoadResourceOperation* LoadAsync(const core::string& path);
