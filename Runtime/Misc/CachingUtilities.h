#pragma once
// File routines of the download cache: folders made on demand and moves of
// finished downloads into the cache.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// The path when it names an existing directory or one could be made (with
// its missing parents); an empty string when it could not.
core::string EnsureFolder(const core::string& path);
// Moves a cached file; the destination must not exist yet.
bool MoveCacheFile(const core::string& from, const core::string& to);
// Seconds since the epoch.
int64_t CurrentUnixTime();
