#pragma once
// Small transfers for tests: a stream writer that also records every declared
// field (name, serialized type name, meta flags, depth), and a stream reader
// for the same byte form. Object references are written without file
// mapping: the instance id as file id and 0 as path id.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

template<class T>
struct TestTypeName
{
    static std::string Get() { return T::GetTypeString(); }
};
template<> struct TestTypeName<uint32_t> { static std::string Get() { return "unsigned int"; } };
template<> struct TestTypeName<int32_t> { static std::string Get() { return "int"; } };
template<> struct TestTypeName<uint16_t> { static std::string Get() { return "UInt16"; } };
template<> struct TestTypeName<uint8_t> { static std::string Get() { return "UInt8"; } };
template<> struct TestTypeName<bool> { static std::string Get() { return "bool"; } };
template<> struct TestTypeName<core::string> { static std::string Get() { return "string"; } };
template<class T> struct TestTypeName<PPtr<T>> { static std::string Get() { return std::string("PPtr<") + T::GetTypeStatic()->className + ">"; } };
template<class T> struct TestTypeName<dynamic_array<T>> { static std::string Get() { return "vector"; } };
template<class A, class B> struct TestTypeName<std::pair<A, B>> { static std::string Get() { return "pair"; } };

struct FieldRecord
{
    std::string name;
    std::string type;
    int metaFlags;
    int depth;
};

class TestStreamWriter
{
public:
    explicit TestStreamWriter(int flags = 0) : m_Flags(flags) {}

    std::vector<uint8_t> bytes;
    std::vector<FieldRecord> fields;
    int version = 1;

    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    bool IsRemapPPtrTransfer() const { return false; }
    int GetFlags() const { return m_Flags; }
    void SetVersion(int v) { version = v; }
    bool IsOldVersion(int) const { return false; }
    bool DidReadLastField() const { return true; }
    void Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        fields.push_back({name, TestTypeName<T>::Get(), metaFlags, m_Depth});
        ++m_Depth;
        Write(data);
        --m_Depth;
    }

    // Field records at one depth.
    std::vector<FieldRecord> FieldsAtDepth(int depth) const
    {
        std::vector<FieldRecord> out;
        for (const auto& f : fields)
            if (f.depth == depth)
                out.push_back(f);
        return out;
    }

private:
    void Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Write(uint32_t& v) { Raw(&v, 4); }
    void Write(int32_t& v) { Raw(&v, 4); }
    void Write(uint16_t& v) { Raw(&v, 2); }
    void Write(uint8_t& v) { Raw(&v, 1); }
    void Write(bool& v)
    {
        uint8_t b = v ? 1 : 0;
        Raw(&b, 1);
    }
    void Write(core::string& s)
    {
        uint32_t n = static_cast<uint32_t>(s.size());
        Raw(&n, 4);
        Raw(s.c_str(), n);
        Align();
    }
    template<class T>
    void Write(PPtr<T>& p)
    {
        int32_t fileID = p.GetInstanceID();
        int64_t pathID = 0;
        fields.push_back({"m_FileID", "int", 1, m_Depth});
        Raw(&fileID, 4);
        fields.push_back({"m_PathID", "SInt64", 1, m_Depth});
        Raw(&pathID, 8);
    }
    template<class T>
    void Write(dynamic_array<T>& a)
    {
        uint32_t n = static_cast<uint32_t>(a.size());
        Raw(&n, 4);
        for (size_t i = 0; i < a.size(); ++i)
            Transfer(a[i], "data");
        Align();
    }
    template<class A, class B>
    void Write(std::pair<A, B>& p)
    {
        Transfer(p.first, "first");
        Transfer(p.second, "second");
    }
    template<class T>
    void Write(T& obj)
    {
        obj.Transfer(*this);
    }

    int m_Flags;
    int m_Depth = 0;
};

class TestStreamReader
{
public:
    TestStreamReader(const std::vector<uint8_t>& data, int flags = 0, int storedVersion = 0)
        : m_Data(data), m_Flags(flags), m_StoredVersion(storedVersion)
    {
    }

    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    int GetFlags() const { return m_Flags; }
    void SetVersion(int) {}
    bool IsOldVersion(int v) const { return m_StoredVersion == v; }
    bool DidReadLastField() const { return true; }
    void Align() { m_Pos = (m_Pos + 3) & ~size_t(3); }
    size_t Position() const { return m_Pos; }

    template<class T>
    void Transfer(T& data, const char*, int = 0)
    {
        Read(data);
    }

private:
    void Raw(void* p, size_t n)
    {
        if (m_Pos + n > m_Data.size())
        {
            std::memset(p, 0, n);
            m_Pos = m_Data.size();
            return;
        }
        std::memcpy(p, m_Data.data() + m_Pos, n);
        m_Pos += n;
    }
    void Read(uint32_t& v) { Raw(&v, 4); }
    void Read(int32_t& v) { Raw(&v, 4); }
    void Read(uint16_t& v) { Raw(&v, 2); }
    void Read(uint8_t& v) { Raw(&v, 1); }
    void Read(bool& v)
    {
        uint8_t b;
        Raw(&b, 1);
        v = b != 0;
    }
    void Read(core::string& s)
    {
        uint32_t n;
        Raw(&n, 4);
        if (n > m_Data.size() - m_Pos)
            n = static_cast<uint32_t>(m_Data.size() - m_Pos);
        s.assign(reinterpret_cast<const char*>(m_Data.data() + m_Pos), n);
        m_Pos += n;
        Align();
    }
    template<class T>
    void Read(PPtr<T>& p)
    {
        int32_t fileID;
        int64_t pathID;
        Raw(&fileID, 4);
        Raw(&pathID, 8);
        // Without file mapping the file id is the instance id; keep it only for an object of the reference's class.
        Object* o = Object::LoadObjectForReference(fileID, false);
        p.SetInstanceID(o != nullptr && o->Is(T::GetTypeStatic()) ? fileID : 0);
    }
    template<class T>
    void Read(dynamic_array<T>& a)
    {
        uint32_t n;
        Raw(&n, 4);
        a.clear();
        for (uint32_t i = 0; i < n && m_Pos < m_Data.size(); ++i)
        {
            a.push_back(T());
            Transfer(a.back(), "data");
        }
        Align();
    }
    template<class A, class B>
    void Read(std::pair<A, B>& p)
    {
        Transfer(p.first, "first");
        Transfer(p.second, "second");
    }
    template<class T>
    void Read(T& obj)
    {
        obj.Transfer(*this);
    }

    const std::vector<uint8_t>& m_Data;
    size_t m_Pos = 0;
    int m_Flags;
    int m_StoredVersion;
};
