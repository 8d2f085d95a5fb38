#include "Runtime/Serialize/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
struct MetaWriter
{
    dynamic_array<uint8_t>& out;
    bool swap;
    template<class T>
    void Put(T v)
    {
        if (swap)
            v = SwapEndianBytes(v);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i)
            out.push_back(p[i]);
    }
    void PutString(const core::string& s)
    {
        for (size_t i = 0; i < s.size(); ++i)
            out.push_back(uint8_t(s.c_str()[i]));
        out.push_back(0);
    }
    void Align()
    {
        while (out.size() % 4)
            out.push_back(0);
    }
};

void PutBE32(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}
} // namespace

SerializedFileWriter::~SerializedFileWriter()
{
    for (TypeRecord* t : m_Types)
        delete t;
}

uint32_t SerializedFileWriter::TypeIndexFor(int32_t classID, const TypeTree* tree)
{
    for (size_t i = 0; i < m_Types.size(); ++i)
        if (m_Types[i]->classID == classID)
            return uint32_t(i);
    TypeRecord* r = new TypeRecord{classID, TypeTree(kMemTypeTree), tree != nullptr};
    if (tree)
        r->tree = *tree;
    m_Types.push_back(r);
    return uint32_t(m_Types.size() - 1);
}

void SerializedFileWriter::AddObject(int64_t pathID, Object& object)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, kSerializedFileAlwaysOption | 0x2000, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(object, bytes, kReadWriteFromSerializedFile);
    AddRawObject(pathID, object.GetType()->persistentTypeID, bytes, &tree);
}

void SerializedFileWriter::AddRawObject(int64_t pathID, int32_t classID, const dynamic_array<uint8_t>& bytes,
                                        const TypeTree* tree)
{
    ObjectRecord r{pathID, TypeIndexFor(classID, tree), dynamic_array<uint8_t>(kMemTempAlloc)};
    r.bytes = bytes;
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                               [](const ObjectRecord& o, int64_t id) { return o.pathID < id; });
    m_Objects.insert(at, std::move(r));
}

void SerializedFileWriter::WriteTo(dynamic_array<uint8_t>& out) const
{
    dynamic_array<uint8_t> meta(kMemTempAlloc);
    MetaWriter m{meta, bigEndianMetadata};
    m.PutString(engineVersion);
    m.Put<int32_t>(targetPlatform);
    m.Put<uint8_t>(m_TypeTrees ? 1 : 0);
    m.Put<int32_t>(int32_t(m_Types.size()));
    for (const TypeRecord* t : m_Types)
    {
        m.Put<int32_t>(t->classID);
        m.Put<uint8_t>(0);
        m.Put<int16_t>(-1);
        if (t->classID == -1 || t->classID == kClassID_MonoBehaviourStored)
            for (int i = 0; i < 4; ++i)
                m.Put<uint32_t>(0);
        for (int i = 0; i < 4; ++i)
            m.Put<uint32_t>(0);
        if (m_TypeTrees)
        {
            if (!t->hasTree)
                m.Put<uint32_t>(0);
            else
            {
                dynamic_array<uint8_t> blob(kMemTempAlloc);
                t->tree.WriteBlob(blob);
                meta.insert(meta.end(), blob.begin(), blob.end());
            }
        }
    }
    // Object data: each object starts on a multiple of 8 after the data offset.
    std::vector<uint32_t> starts;
    uint32_t dataSize = 0;
    for (const ObjectRecord& o : m_Objects)
    {
        dataSize = (dataSize + 7) & ~7u;
        starts.push_back(dataSize);
        dataSize += uint32_t(o.bytes.size());
    }
    m.Put<int32_t>(int32_t(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        m.Align();
        m.Put<int64_t>(m_Objects[i].pathID);
        m.Put<uint32_t>(starts[i]);
        m.Put<uint32_t>(uint32_t(m_Objects[i].bytes.size()));
        m.Put<uint32_t>(m_Objects[i].typeIndex);
    }
    m.Put<int32_t>(0); // script types
    m.Put<int32_t>(int32_t(m_Externals.size()));
    for (const ExternalFile& e : m_Externals)
    {
        m.PutString(core::string());
        for (uint32_t w : e.guid)
            m.Put<uint32_t>(w);
        m.Put<int32_t>(e.type);
        m.PutString(e.pathName);
    }
    m.Put<int32_t>(0); // reference types
    m.PutString(core::string());

    const uint32_t metaSize = uint32_t(meta.size());
    const uint32_t dataOffset = (20 + metaSize + 15) & ~15u;
    const uint32_t fileSize = dataOffset + dataSize;
    out.clear();
    out.resize_initialized(fileSize, 0);
    PutBE32(&out[0], metaSize);
    PutBE32(&out[4], fileSize);
    PutBE32(&out[8], 20);
    PutBE32(&out[12], dataOffset);
    out[16] = bigEndianMetadata ? 1 : 0;
    if (metaSize)
        std::memcpy(&out[20], meta.data(), metaSize);
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (!m_Objects[i].bytes.empty())
            std::memcpy(&out[dataOffset + starts[i]], m_Objects[i].bytes.data(), m_Objects[i].bytes.size());
}

bool SerializedFileWriter::WriteToFile(const core::string& path) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteTo(bytes);
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileOpenWrite))
        return false;
    uint64_t written = 0;
    const bool ok = file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
    return file.Close() && ok;
}
