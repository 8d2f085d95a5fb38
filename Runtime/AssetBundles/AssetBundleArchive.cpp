#include "Runtime/AssetBundles/AssetBundleArchive.h"

#include <uuid/uuid.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

std::string SanitizeArchiveEntryName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.')
        {
            out += "__";
            ++i;
        }
        else if (c == '/' || c == '\\' || c == '\0')
            out += '_';
        else
            out += c;
    }
    return out;
}

core::string GetArchiveMountName(const ArchiveStorageReader& reader)
{
    const ArchiveStorageNodes& nodes = reader.GetNodes();
    if (nodes.empty())
        return core::string();
    const std::string& first = nodes[0].path;
    if (!BeginsWith(first.c_str(), "BuildPlayer-") && !BeginsWith(first.c_str(), "CustomAssetBundle") &&
        !BeginsWith(first.c_str(), "CAB"))
        return core::string();
    const core::string fileName = DeletePathNameExtension(GetLastPathNameComponent(core::string(first.c_str(), first.size())));
    const std::string safe = SanitizeArchiveEntryName(std::string(fileName.c_str(), fileName.size()));
    return core::string((safe + "/").c_str());
}

core::string GetArchiveMountFolder(const ArchiveStorageReader& reader)
{
    return core::string(kAssetBundleMountPoint) + GetArchiveMountName(reader);
}

core::string GetArchiveEntryPath(const ArchiveStorageReader& reader, const std::string& entryName)
{
    return GetArchiveMountFolder(reader) + core::string(entryName.c_str(), entryName.size());
}

core::string CreateUniqueTemporaryFolder(const core::string& base, int attempts)
{
    for (int i = 0; i < attempts; ++i)
    {
        uuid_t id;
        uuid_generate(id);
        char hex[33];
        for (int b = 0; b < 16; ++b)
            snprintf(hex + 2 * b, 3, "%02x", id[b]);
        const core::string path = base + core::string(hex);
        FileSystemEntry entry(path.c_str());
        if (entry.Exists())
        {
            WarningStringMsg("Temporary cache directory '%s' exists", path.c_str());
            continue;
        }
        if (!entry.CreateAsDirectory())
        {
            WarningStringMsg("Failed to create temporary cache directory '%s'", path.c_str());
            continue;
        }
        return path;
    }
    return core::string();
}

bool HasSerializedFileEntry(const ArchiveStorageReader* reader)
{
    if (reader != nullptr)
        for (const ArchiveStorageNode& node : reader->GetNodes())
            if (node.flags & kArchiveNodeSerializedFile)
                return true;
    return false;
}

uint32_t ComputeArchiveDataCRC(ArchiveStorageReader& reader)
{
    uint64_t total = 0;
    for (const ArchiveStorageBlock& block : reader.GetBlocksInfo().blocks)
        total += block.uncompressedSize;
    std::vector<uint8_t> buffer(0x8000);
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t position = 0; position < total;)
    {
        uint64_t got = 0;
        if (!reader.Read(position, std::min<uint64_t>(buffer.size(), total - position), buffer.data(), &got) || got == 0)
            break;
        crc = crc32(crc, buffer.data(), uInt(got));
        position += got;
    }
    return uint32_t(crc);
}
