#pragma once
// Entry points of bundle loading: from a file (at an offset), from bytes in
// memory and from a script stream, each synchronous (answers the bundle or
// null) and asynchronous (answers the operation; the caller owns one
// reference). The asynchronous forms open and convert on background jobs and
// create the bundle on the main thread when the preload manager completes
// the operation.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class AssetBundle;
class AssetBundleLoadFromAsyncOperation;
class IManagedStream;

namespace AssetBundleUtility
{
AssetBundleLoadFromAsyncOperation* LoadFromFileAsync(const core::string& path, uint32_t crc, uint64_t offset);
AssetBundle* LoadFromFile(const core::string& path, uint32_t crc, uint64_t offset);
// Null for an empty array; the bytes are not kept beyond the call.
AssetBundleLoadFromAsyncOperation* LoadFromMemoryAsync(const uint8_t* bytes, size_t size, uint32_t crc);
AssetBundle* LoadFromMemory(const uint8_t* bytes, size_t size, uint32_t crc);
// Take ownership of the stream adapter.
AssetBundleLoadFromAsyncOperation* LoadFromStreamAsync(IManagedStream* stream, uint32_t crc, uint32_t bufferSize);
AssetBundle* LoadFromStream(IManagedStream* stream, uint32_t crc, uint32_t bufferSize);
// Main thread: finishes queued loads until the operation is done; its bundle or null.
AssetBundle* GetAssetBundleBlocking(AssetBundleLoadFromAsyncOperation& operation);
} // namespace AssetBundleUtility
