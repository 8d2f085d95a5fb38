#pragma once
// Writes serialized asset files (format version 20, little-endian) that
// SerializedFile reads: objects in path-id order with their type records
// (with or without type trees), externals and the engine version. Objects are
// written with references mapped to (file index, path id) by the persistent
// manager's active writing stream; the data builders and tests use it.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/dynamic_array.h"

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(bool typeTrees = true) : m_TypeTrees(typeTrees) {}

    // Serializes the object now (its references through the active writing stream).
    void AddObject(int64_t pathID, Object& object);
    // Stored bytes of a class; `tree` may be null (then no tree is stored for it).
    void AddRawObject(int64_t pathID, int32_t classID, const dynamic_array<uint8_t>& bytes, const TypeTree* tree);
    // External n (from 1) in order of addition.
    void AddExternal(const ExternalFile& external) { m_Externals.push_back(external); }
    std::vector<ExternalFile>& GetExternals() { return m_Externals; }

    core::string engineVersion = core::string(kSerializedFileEngineVersion);
    int32_t targetPlatform = kSerializedFileTargetPlatform;
    // Writes the metadata in big-endian order (endianness byte 1); object bytes are kept as given.
    bool bigEndianMetadata = false;

    void WriteTo(dynamic_array<uint8_t>& out) const;
    bool WriteToFile(const core::string& path) const;

private:
    struct TypeRecord
    {
        int32_t classID;
        TypeTree tree;
        bool hasTree;
    };
    struct ObjectRecord
    {
        int64_t pathID;
        uint32_t typeIndex;
        dynamic_array<uint8_t> bytes;
    };
    uint32_t TypeIndexFor(int32_t classID, const TypeTree* tree);

    bool m_TypeTrees;
    std::vector<TypeRecord*> m_Types;
    std::vector<ObjectRecord> m_Objects;
    std::vector<ExternalFile> m_Externals;

public:
    ~SerializedFileWriter();
};
