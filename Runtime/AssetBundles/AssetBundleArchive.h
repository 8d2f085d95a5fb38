#pragma once
// Names derived from a bundle archive's directory. The first entry's name
// comes from the archive (a download, a file from anywhere) and names folders
// under "mem:/" and "archive:/", so it is made safe first.
#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/String.h"

class ArchiveStorageReader;

// The name with every "/", "\" and NUL replaced by "_" and every ".." by "__".
std::string SanitizeArchiveEntryName(const std::string& name);
// The mount name of an archive: for a first entry named "BuildPlayer-...",
// "CustomAssetBundle..." or "CAB..." that name's file name without extension
// followed by "/"; otherwise empty.
core::string GetArchiveMountName(const ArchiveStorageReader& reader);
// "archive:/" followed by the mount name.
core::string GetArchiveMountFolder(const ArchiveStorageReader& reader);
// The path of one entry of a mounted archive.
core::string GetArchiveEntryPath(const ArchiveStorageReader& reader, const std::string& entryName);
// Whether any directory entry is flagged as a serialized file.
bool HasSerializedFileEntry(const ArchiveStorageReader* reader);
// zlib's CRC-32 of the archive's uncompressed data, read in 32 KiB pieces
// (up to the first read that fails or delivers nothing).
uint32_t ComputeArchiveDataCRC(ArchiveStorageReader& reader);
// A new folder named base followed by 32 lower-case hexadecimal characters of
// a fresh UUID, up to `attempts` tries; empty when none could be made.
core::string CreateUniqueTemporaryFolder(const core::string& base, int attempts);
