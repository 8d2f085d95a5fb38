#pragma once
// What every transfer kind needs to know about a declared field's C++ type:
// its serialized type name and how its data is visited. Structures declare
// `static const char* GetTypeString()` and `template<class T> void Transfer(T&)`.
#include <cstdint>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

// Generic structure: its own declaration.
template<class T, class Enable = void>
struct SerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const T*) { return T::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Primitives.
#define QUELT_BASIC_SERIALIZE_TRAITS(TYPE, NAME)                                  \
    template<>                                                                    \
    struct SerializeTraits<TYPE>                                                  \
    {                                                                             \
        static constexpr bool kIsBasicType = true;                                \
        static constexpr bool kIsContainer = false;                               \
        static const char* GetTypeString(const TYPE*) { return CommonString::NAME; } \
        template<class TransferFunction>                                          \
        static void Transfer(TYPE& data, TransferFunction& transfer)              \
        {                                                                         \
            transfer.TransferBasicData(data);                                     \
        }                                                                         \
    };

QUELT_BASIC_SERIALIZE_TRAITS(bool, bool_)
QUELT_BASIC_SERIALIZE_TRAITS(char, char_)
QUELT_BASIC_SERIALIZE_TRAITS(int8_t, SInt8)
QUELT_BASIC_SERIALIZE_TRAITS(uint8_t, UInt8)
QUELT_BASIC_SERIALIZE_TRAITS(int16_t, SInt16)
QUELT_BASIC_SERIALIZE_TRAITS(uint16_t, UInt16)
QUELT_BASIC_SERIALIZE_TRAITS(int32_t, int_)
QUELT_BASIC_SERIALIZE_TRAITS(uint32_t, unsigned_int)
QUELT_BASIC_SERIALIZE_TRAITS(long, SInt64)
QUELT_BASIC_SERIALIZE_TRAITS(unsigned long, UInt64)
QUELT_BASIC_SERIALIZE_TRAITS(long long, SInt64)
QUELT_BASIC_SERIALIZE_TRAITS(unsigned long long, UInt64)
QUELT_BASIC_SERIALIZE_TRAITS(float, float_)
QUELT_BASIC_SERIALIZE_TRAITS(double, double_)
#undef QUELT_BASIC_SERIALIZE_TRAITS

// Enumerations are stored as their underlying integer.
template<class T>
struct SerializeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    typedef std::underlying_type_t<T> Underlying;
    static constexpr bool kIsBasicType = true;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const T*) { return SerializeTraits<Underlying>::GetTypeString(nullptr); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        Underlying value = static_cast<Underlying>(data);
        transfer.TransferBasicData(value);
        data = static_cast<T>(value);
    }
};

// Engine strings: the "string" shape (an "Array" of "char", aligned after).
template<>
struct SerializeTraits<core::string>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static const char* GetTypeString(const core::string*) { return CommonString::string; }
    template<class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferStringData(data);
    }
};

// Sequence containers: "vector", an "Array" with "size" and one "data" element.
template<class T, size_t A>
struct SerializeTraits<dynamic_array<T, A>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    typedef T value_type;
    static const char* GetTypeString(const dynamic_array<T, A>*) { return CommonString::vector; }
    template<class TransferFunction>
    static void Transfer(dynamic_array<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static void ResizeForRead(dynamic_array<T, A>& c, size_t n) { c.resize_initialized(n); }
};

template<class T, class Alloc>
struct SerializeTraits<std::vector<T, Alloc>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    typedef T value_type;
    static const char* GetTypeString(const std::vector<T, Alloc>*) { return CommonString::vector; }
    template<class TransferFunction>
    static void Transfer(std::vector<T, Alloc>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static void ResizeForRead(std::vector<T, Alloc>& c, size_t n) { c.resize(n); }
};

template<class A, class B>
struct SerializeTraits<std::pair<A, B>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const std::pair<A, B>*) { return CommonString::pair; }
    template<class TransferFunction>
    static void Transfer(std::pair<A, B>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Maps and sets: an "Array" of "pair" / key elements, read by collecting the
// elements into a sequence and rebuilding the container.
template<class K, class V, class C, class Alloc>
struct SerializeTraits<std::map<K, V, C, Alloc>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static const char* GetTypeString(const std::map<K, V, C, Alloc>*) { return CommonString::map; }
    template<class TransferFunction>
    static void Transfer(std::map<K, V, C, Alloc>& data, TransferFunction& transfer)
    {
        std::vector<std::pair<K, V>> elements(data.begin(), data.end());
        transfer.TransferSTLStyleArray(elements);
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        {
            data.clear();
            for (auto& e : elements)
                data.insert(e);
        }
    }
};

template<class K, class C, class Alloc>
struct SerializeTraits<std::set<K, C, Alloc>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static const char* GetTypeString(const std::set<K, C, Alloc>*) { return CommonString::set; }
    template<class TransferFunction>
    static void Transfer(std::set<K, C, Alloc>& data, TransferFunction& transfer)
    {
        std::vector<K> elements(data.begin(), data.end());
        transfer.TransferSTLStyleArray(elements);
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        {
            data.clear();
            for (auto& e : elements)
                data.insert(e);
        }
    }
};

// Object references: "PPtr<Class>" with "m_FileID" (int) and "m_PathID" (SInt64).
const char* GetPPtrTypeString(const Type* type);

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const PPtr<T>*) { return GetPPtrTypeString(T::GetTypeStatic()); }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        int32_t id = data.GetInstanceID();
        transfer.TransferPPtr(id, T::GetTypeStatic());
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
            data.SetInstanceID(id);
    }
};

// Data kept in a separate resource file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};

// The references of the reference-mapping transfers: the file object named
// by (file id, path id) in the file being read or written.
int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID);
void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID);
