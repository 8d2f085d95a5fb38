#include "Game/Assets/Nrbf.h"

#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <variant>

namespace game {
namespace {

constexpr const char* kStringType = "System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr const char* kDictionaryPrefix = "System.Collections.Generic.Dictionary`2";
constexpr const char* kListPrefix = "System.Collections.Generic.List`1";
constexpr const char* kBundleInfoClass = "BundleInfo";
constexpr const char* kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr int kMaxDepth = 32;
constexpr size_t kMaxMembers = 4096;
constexpr size_t kValueBudget = 1u << 20;

enum Record : uint8_t {
    kHeader = 0, kClassWithId = 1, kSystemClassWithMembersAndTypes = 4, kClassWithMembersAndTypes = 5,
    kObjectString = 6, kBinaryArray = 7, kMemberPrimitiveTyped = 8, kMemberReference = 9, kObjectNull = 10,
    kMessageEnd = 11, kLibrary = 12, kNullMultiple256 = 13, kNullMultiple = 14, kArraySinglePrimitive = 15,
    kArraySingleObject = 16, kArraySingleString = 17,
};
enum BinaryType : uint8_t { kPrimitive = 0, kString = 1, kObject = 2, kSystemClass = 3, kClass = 4,
                            kObjectArray = 5, kStringArray = 6, kPrimitiveArray = 7 };
enum Primitive : uint8_t { kBoolean = 1, kByte = 2, kChar = 3, kDecimal = 5, kDouble = 6, kInt16 = 7,
                           kInt32 = 8, kInt64 = 9, kSByte = 10, kSingle = 11, kTimeSpan = 12, kDateTime = 13,
                           kUInt16 = 14, kUInt32 = 15, kUInt64 = 16, kNullPrim = 17, kStringPrim = 18 };

// A member or element value: nothing, a number or flag, or an object id.
struct Ref { int32_t id; };
struct Null {};
using Value = std::variant<Null, bool, int64_t, double, std::string, Ref>;

struct ClassMeta {
    std::string name;
    std::vector<std::string> members;
    std::vector<uint8_t> types;
    std::vector<uint8_t> primitives; // per member; 0 unless primitive / primitive array
};

struct Object {
    enum Kind { Class, Array, String } kind = Class;
    std::shared_ptr<const ClassMeta> meta;
    std::vector<Value> values; // members or elements
    std::string text;
};

class Parser {
public:
    explicit Parser(const std::string& bytes) : data_(bytes)
    {
        if (bytes.size() > Nrbf::kMaxBytes)
            throw NrbfError("serialized data too large");
    }

    int32_t Parse()
    {
        if (U8() != kHeader)
            throw NrbfError("missing stream header");
        const int32_t root = I32();
        I32(); // header id
        const int32_t major = I32();
        const int32_t minor = I32();
        if (major != 1 || minor != 0)
            throw NrbfError("unsupported stream version");
        for (;;)
        {
            const uint8_t type = U8();
            if (type == kMessageEnd)
                break;
            if (type == kLibrary) { ReadLibrary(); continue; }
            Value ignored = ReadRecord(type, 0);
            (void)ignored;
        }
        if (pos_ != data_.size())
            throw NrbfError("bytes after the end record");
        for (int32_t id : referenced_)
            if (!objects_.count(id))
                throw NrbfError("reference to an undefined object");
        if (!objects_.count(root))
            throw NrbfError("root object missing");
        return root;
    }

    const Object& Get(int32_t id) const
    {
        auto found = objects_.find(id);
        if (found == objects_.end())
            throw NrbfError("reference to an undefined object");
        return found->second;
    }

private:
    size_t Left() const { return data_.size() - pos_; }
    void Need(size_t n) const
    {
        if (n > Left())
            throw NrbfError("serialized data ends early");
    }
    uint8_t U8() { Need(1); return static_cast<uint8_t>(data_[pos_++]); }
    template <class T>
    T Raw()
    {
        Need(sizeof(T));
        T value;
        std::memcpy(&value, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    int32_t I32() { return Raw<int32_t>(); }
    int32_t Count()
    {
        const int32_t n = I32();
        if (n < 0 || static_cast<size_t>(n) > kValueBudget)
            throw NrbfError("bad count");
        return n;
    }
    std::string Text()
    {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            if (shift > 28)
                throw NrbfError("bad string length");
            const uint8_t b = U8();
            length |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        Need(length);
        std::string text = data_.substr(pos_, length);
        pos_ += length;
        return text;
    }

    // Every value held counts against one budget, so that runs of nulls
    // cannot make small input hold much memory.
    void Spend(size_t n)
    {
        if (n > kValueBudget - spent_)
            throw NrbfError("too many values");
        spent_ += n;
    }

    void Define(int32_t id, Object object)
    {
        if (id == 0 || objects_.count(id))
            throw NrbfError("duplicate or zero object id");
        if (objects_.size() >= Nrbf::kMaxObjects)
            throw NrbfError("too many objects");
        objects_.emplace(id, std::move(object));
    }

    void ReadLibrary()
    {
        const int32_t id = I32();
        Text();
        if (!libraries_.insert(id).second)
            throw NrbfError("duplicate library id");
    }

    Value PrimitiveValue(uint8_t type)
    {
        switch (type)
        {
        case kBoolean: {
            const uint8_t b = U8();
            if (b > 1)
                throw NrbfError("bad boolean");
            return b != 0;
        }
        case kByte: return static_cast<int64_t>(U8());
        case kSByte: return static_cast<int64_t>(static_cast<int8_t>(U8()));
        case kInt16: return static_cast<int64_t>(Raw<int16_t>());
        case kUInt16: return static_cast<int64_t>(Raw<uint16_t>());
        case kInt32: return static_cast<int64_t>(Raw<int32_t>());
        case kUInt32: return static_cast<int64_t>(Raw<uint32_t>());
        case kInt64: case kTimeSpan: case kDateTime: return Raw<int64_t>();
        case kUInt64: return static_cast<int64_t>(Raw<uint64_t>());
        case kSingle: return static_cast<double>(Raw<float>());
        case kDouble: return Raw<double>();
        case kChar: {
            const uint8_t lead = U8();
            const int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
            Need(static_cast<size_t>(extra));
            pos_ += static_cast<size_t>(extra);
            return static_cast<int64_t>(lead);
        }
        case kDecimal: return Text();
        default: throw NrbfError("bad primitive type");
        }
    }

    std::shared_ptr<ClassMeta> ClassInfo(int32_t& id)
    {
        auto meta = std::make_shared<ClassMeta>();
        id = I32();
        meta->name = Text();
        const int32_t count = Count();
        if (static_cast<size_t>(count) > kMaxMembers)
            throw NrbfError("too many members");
        for (int32_t i = 0; i < count; ++i)
            meta->members.push_back(Text());
        return meta;
    }

    void MemberTypes(ClassMeta& meta)
    {
        const size_t count = meta.members.size();
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t type = U8();
            if (type > kPrimitiveArray)
                throw NrbfError("bad member type");
            meta.types.push_back(type);
        }
        meta.primitives.assign(count, 0);
        for (size_t i = 0; i < count; ++i)
        {
            switch (meta.types[i])
            {
            case kPrimitive: case kPrimitiveArray: {
                const uint8_t p = U8();
                if (p == 0 || p == 4 || p > kStringPrim)
                    throw NrbfError("bad primitive type");
                meta.primitives[i] = p;
                break;
            }
            case kSystemClass: Text(); break;
            case kClass: {
                Text();
                const int32_t library = I32();
                if (!libraries_.count(library))
                    throw NrbfError("class of an unknown library");
                break;
            }
            default: break;
            }
        }
    }

    Value ClassBody(int32_t id, std::shared_ptr<const ClassMeta> meta, int depth)
    {
        Spend(meta->members.size() + 1);
        Object object;
        object.kind = Object::Class;
        object.meta = meta;
        // Define first so that a member can refer back to its holder.
        Define(id, Object{Object::Class, meta, {}, {}});
        for (size_t i = 0; i < meta->members.size(); ++i)
        {
            if (meta->types[i] == kPrimitive)
                object.values.push_back(PrimitiveValue(meta->primitives[i]));
            else
            {
                int nulls = 0;
                object.values.push_back(NestedValue(depth, nulls));
                if (nulls > 1)
                    throw NrbfError("null run inside a class");
            }
        }
        objects_[id] = std::move(object);
        return Ref{id};
    }

    // One value that starts with a record header (a member of non-primitive
    // type or an array element). nulls receives the run length of a null
    // record (1 for ObjectNull).
    Value NestedValue(int depth, int& nulls)
    {
        nulls = 0;
        uint8_t type = U8();
        while (type == kLibrary)
        {
            ReadLibrary();
            type = U8();
        }
        if (type == kObjectNull) { nulls = 1; return Null{}; }
        if (type == kNullMultiple256) { nulls = U8(); if (nulls == 0) throw NrbfError("empty null run"); return Null{}; }
        if (type == kNullMultiple)
        {
            const int32_t n = I32();
            if (n <= 0 || n > static_cast<int32_t>(Nrbf::kMaxObjects))
                throw NrbfError("bad null run");
            nulls = n;
            return Null{};
        }
        return ReadRecord(type, depth + 1);
    }

    Value ReadRecord(uint8_t type, int depth)
    {
        if (depth > kMaxDepth)
            throw NrbfError("records nested too deep");
        switch (type)
        {
        case kObjectString: {
            const int32_t id = I32();
            Object object;
            object.kind = Object::String;
            object.text = Text();
            Define(id, std::move(object));
            return Ref{id};
        }
        case kMemberReference: {
            const int32_t id = I32();
            referenced_.push_back(id);
            return Ref{id};
        }
        case kMemberPrimitiveTyped: {
            const uint8_t p = U8();
            return PrimitiveValue(p);
        }
        case kSystemClassWithMembersAndTypes: case kClassWithMembersAndTypes: {
            int32_t id = 0;
            auto meta = ClassInfo(id);
            MemberTypes(*meta);
            if (type == kClassWithMembersAndTypes)
            {
                const int32_t library = I32();
                if (!libraries_.count(library))
                    throw NrbfError("class of an unknown library");
            }
            metas_[id] = meta;
            return ClassBody(id, meta, depth);
        }
        case kClassWithId: {
            const int32_t id = I32();
            const int32_t metaId = I32();
            auto found = metas_.find(metaId);
            if (found == metas_.end())
                throw NrbfError("class metadata missing");
            return ClassBody(id, found->second, depth);
        }
        case kArraySinglePrimitive: {
            const int32_t id = I32();
            const int32_t length = Count();
            const uint8_t p = U8();
            Spend(static_cast<size_t>(length));
            Object object;
            object.kind = Object::Array;
            for (int32_t i = 0; i < length; ++i)
                object.values.push_back(PrimitiveValue(p));
            Define(id, std::move(object));
            return Ref{id};
        }
        case kArraySingleObject: case kArraySingleString:
            return ElementArray(I32(), depth);
        case kBinaryArray: {
            const int32_t id = I32();
            const uint8_t arrayType = U8();
            if (arrayType != 0) // single-dimensional, zero-based only
                throw NrbfError("unsupported array shape");
            if (I32() != 1)
                throw NrbfError("unsupported array rank");
            const int32_t length = Count();
            const uint8_t elementType = U8();
            if (elementType == kPrimitive || elementType == kPrimitiveArray)
            {
                const uint8_t p = U8();
                if (elementType == kPrimitive)
                {
                    Spend(static_cast<size_t>(length));
                    Object object;
                    object.kind = Object::Array;
                    for (int32_t i = 0; i < length; ++i)
                        object.values.push_back(PrimitiveValue(p));
                    Define(id, std::move(object));
                    return Ref{id};
                }
            }
            else if (elementType == kSystemClass)
                Text();
            else if (elementType == kClass)
            {
                Text();
                if (!libraries_.count(I32()))
                    throw NrbfError("class of an unknown library");
            }
            else if (elementType > kPrimitiveArray)
                throw NrbfError("bad element type");
            return ElementArray(id, depth, length);
        }
        default:
            throw NrbfError("unexpected record type " + std::to_string(type));
        }
    }

    Value ElementArray(int32_t id, int depth, int32_t length = -1)
    {
        if (length < 0)
            length = Count();
        Object object;
        object.kind = Object::Array;
        Define(id, Object{Object::Array, nullptr, {}, {}});
        while (static_cast<int32_t>(object.values.size()) < length)
        {
            int nulls = 0;
            Value v = NestedValue(depth, nulls);
            if (nulls > 0)
            {
                if (nulls > length - static_cast<int32_t>(object.values.size()))
                    throw NrbfError("null run past the array's end");
                Spend(static_cast<size_t>(nulls));
                object.values.insert(object.values.end(), static_cast<size_t>(nulls), Null{});
            }
            else
            {
                Spend(1);
                object.values.push_back(std::move(v));
            }
        }
        objects_[id] = std::move(object);
        return Ref{id};
    }

    const std::string& data_;
    size_t pos_ = 0;
    std::unordered_map<int32_t, Object> objects_;
    std::unordered_map<int32_t, std::shared_ptr<const ClassMeta>> metas_;
    std::set<int32_t> libraries_;
    std::vector<int32_t> referenced_;
    size_t spent_ = 0;
};

// ---- shape readers over the object table ----

const Object& Deref(const Parser& parser, const Value& value, Object::Kind kind, const char* what)
{
    const Ref* ref = std::get_if<Ref>(&value);
    if (ref == nullptr)
        throw NrbfError(std::string("expected ") + what);
    const Object& object = parser.Get(ref->id);
    if (object.kind != kind)
        throw NrbfError(std::string("expected ") + what);
    return object;
}

const Value& Member(const Object& object, const char* name)
{
    for (size_t i = 0; i < object.meta->members.size(); ++i)
        if (object.meta->members[i] == name)
            return object.values[i];
    throw NrbfError(std::string("member missing: ") + name);
}
const Value* OptionalMember(const Object& object, const char* name)
{
    for (size_t i = 0; i < object.meta->members.size(); ++i)
        if (object.meta->members[i] == name)
            return &object.values[i];
    return nullptr;
}

std::string TextOf(const Parser& parser, const Value& value)
{
    return Deref(parser, value, Object::String, "a text").text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> ListOf(const Parser& parser, const Value& value)
{
    const Object& list = Deref(parser, value, Object::Class, "a list");
    if (!StartsWith(list.meta->name, kListPrefix))
        throw NrbfError("expected a list");
    const Value& sizeValue = Member(list, "_size");
    const int64_t* size = std::get_if<int64_t>(&sizeValue);
    if (size == nullptr || *size < 0)
        throw NrbfError("bad list size");
    const Value& itemsValue = Member(list, "_items");
    std::vector<std::string> texts;
    if (std::holds_alternative<Null>(itemsValue))
    {
        if (*size != 0)
            throw NrbfError("bad list size");
        return texts;
    }
    const Object& items = Deref(parser, itemsValue, Object::Array, "list items");
    if (static_cast<size_t>(*size) > items.values.size())
        throw NrbfError("bad list size");
    for (int64_t i = 0; i < *size; ++i)
        texts.push_back(TextOf(parser, items.values[static_cast<size_t>(i)]));
    return texts;
}

// The (key, value) pairs of the root dictionary.
std::vector<std::pair<std::string, const Value*>> DictionaryOf(const Parser& parser, int32_t root)
{
    const Object& dict = parser.Get(root);
    if (dict.kind != Object::Class || !StartsWith(dict.meta->name, kDictionaryPrefix))
        throw NrbfError("expected a dictionary");
    std::vector<std::pair<std::string, const Value*>> pairs;
    const Value* kvps = OptionalMember(dict, "KeyValuePairs");
    if (kvps == nullptr || std::holds_alternative<Null>(*kvps))
        return pairs;
    const Object& array = Deref(parser, *kvps, Object::Array, "dictionary pairs");
    std::set<std::string> seen;
    for (const Value& element : array.values)
    {
        const Object& pair = Deref(parser, element, Object::Class, "a dictionary pair");
        std::string key = TextOf(parser, Member(pair, "key"));
        if (!seen.insert(key).second)
            throw NrbfError("duplicate dictionary key");
        pairs.emplace_back(std::move(key), &Member(pair, "value"));
    }
    return pairs;
}

// ---- writer ----

class Writer {
public:
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void I32(int32_t v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
    void I64(int64_t v) { out_.append(reinterpret_cast<const char*>(&v), 8); }
    void Text(const std::string& text)
    {
        uint32_t n = static_cast<uint32_t>(text.size());
        do
        {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n)
                b |= 0x80;
            U8(b);
        } while (n);
        out_ += text;
    }
    void Header(int32_t root)
    {
        U8(kHeader); I32(root); I32(-1); I32(1); I32(0);
    }
    void String(int32_t id, const std::string& text) { U8(kObjectString); I32(id); Text(text); }
    void Reference(int32_t id) { U8(kMemberReference); I32(id); }
    void End() { U8(kMessageEnd); }
    int32_t NewId() { return next_++; }
    std::string& Out() { return out_; }

    // A string member value: inline the first time, a reference afterwards.
    void StringValue(const std::string& text)
    {
        auto found = strings_.find(text);
        if (found != strings_.end())
            return Reference(found->second);
        const int32_t id = NewId();
        strings_[text] = id;
        String(id, text);
    }

private:
    std::string out_;
    int32_t next_ = 1;
    std::map<std::string, int32_t> strings_;
};

std::string GenericName(const char* prefix, const std::string& args)
{
    return std::string(prefix) + "[[" + args + "]]";
}

// A dictionary of text keys; writeValue writes each value as a member value
// and may queue objects for after the array.
template <class Pairs, class ValueType, class WriteValue, class WriteQueued>
std::string WriteDictionary(const Pairs& pairs, const std::string& valueTypeName, ValueType valueType,
                            WriteValue writeValue, WriteQueued writeQueued, const char* library = nullptr)
{
    Writer w;
    const int32_t root = w.NewId();
    const int32_t comparer = w.NewId();
    const int32_t array = w.NewId();
    w.Header(root);
    if (library != nullptr)
    {
        // The library of the value class comes before the first record that names it.
        w.U8(kLibrary);
        w.I32(2);
        w.Text(library);
    }
    const std::string args = std::string(kStringType) + "],[" + valueTypeName;
    w.U8(kSystemClassWithMembersAndTypes);
    w.I32(root);
    w.Text(GenericName(kDictionaryPrefix, args));
    w.I32(4);
    for (const char* m : {"Version", "Comparer", "HashSize", "KeyValuePairs"})
        w.Text(m);
    w.U8(kPrimitive); w.U8(kSystemClass); w.U8(kPrimitive); w.U8(kSystemClass);
    w.U8(kInt32);
    w.Text(GenericName("System.Collections.Generic.GenericEqualityComparer`1", kStringType));
    w.U8(kInt32);
    const std::string pairType = GenericName("System.Collections.Generic.KeyValuePair`2", args);
    w.Text(pairType + "[]");
    w.I32(static_cast<int32_t>(pairs.size()));
    w.Reference(comparer);
    w.I32(static_cast<int32_t>(pairs.size() * 2 + 1));
    w.Reference(array);
    // comparer
    w.U8(kSystemClassWithMembersAndTypes);
    w.I32(comparer);
    w.Text(GenericName("System.Collections.Generic.GenericEqualityComparer`1", kStringType));
    w.I32(0);
    // pairs
    w.U8(kBinaryArray);
    w.I32(array);
    w.U8(0);
    w.I32(1);
    w.I32(static_cast<int32_t>(pairs.size()));
    w.U8(kSystemClass);
    w.Text(pairType);
    int32_t pairMeta = 0;
    for (const auto& [key, value] : pairs)
    {
        const int32_t id = w.NewId();
        if (pairMeta == 0)
        {
            pairMeta = id;
            w.U8(kSystemClassWithMembersAndTypes);
            w.I32(id);
            w.Text(pairType);
            w.I32(2);
            w.Text("key");
            w.Text("value");
            w.U8(kString);
            valueType(w);
        }
        else
        {
            w.U8(kClassWithId);
            w.I32(id);
            w.I32(pairMeta);
        }
        w.StringValue(key);
        writeValue(w, value);
    }
    writeQueued(w);
    w.End();
    return std::move(w.Out());
}

void WriteStringListObject(Writer& w, int32_t id, const std::vector<std::string>& list, int32_t& listMeta)
{
    const int32_t items = w.NewId();
    const std::string name = GenericName(kListPrefix, kStringType);
    if (listMeta == 0)
    {
        listMeta = id;
        w.U8(kSystemClassWithMembersAndTypes);
        w.I32(id);
        w.Text(name);
        w.I32(3);
        w.Text("_items"); w.Text("_size"); w.Text("_version");
        w.U8(kStringArray); w.U8(kPrimitive); w.U8(kPrimitive);
        w.U8(kInt32); w.U8(kInt32);
    }
    else
    {
        w.U8(kClassWithId);
        w.I32(id);
        w.I32(listMeta);
    }
    w.Reference(items);
    w.I32(static_cast<int32_t>(list.size()));
    w.I32(static_cast<int32_t>(list.size()));
    // The items array with one spare slot, as a growing list leaves it.
    w.U8(kArraySingleString);
    w.I32(items);
    w.I32(static_cast<int32_t>(list.size() + 1));
    for (const std::string& text : list)
        w.StringValue(text);
    w.U8(kObjectNull);
}

} // namespace

BundleManifest Nrbf::ReadManifest(const std::string& bytes)
{
    Parser parser(bytes);
    const int32_t root = parser.Parse();
    BundleManifest manifest;
    for (const auto& [key, value] : DictionaryOf(parser, root))
    {
        const Object& record = Deref(parser, *value, Object::Class, "a bundle record");
        if (record.meta->name != kBundleInfoClass)
            throw NrbfError("expected a bundle record");
        BundleInfo info;
        info.name = TextOf(parser, Member(record, "name"));
        const Value& deps = Member(record, "dependencies");
        if (!std::holds_alternative<Null>(deps))
            info.dependencies = ListOf(parser, deps);
        const int64_t* size = std::get_if<int64_t>(&Member(record, "size"));
        const bool* downloaded = std::get_if<bool>(&Member(record, "downloaded"));
        if (size == nullptr || downloaded == nullptr || *size < 0)
            throw NrbfError("bad bundle record");
        info.size = *size;
        info.downloaded = *downloaded;
        if (const Value* digest = OptionalMember(record, "sha256"); digest && !std::holds_alternative<Null>(*digest))
            info.sha256 = TextOf(parser, *digest);
        manifest.emplace_back(key, std::move(info));
    }
    return manifest;
}

std::vector<std::string> Nrbf::ReadStringList(const std::string& bytes)
{
    Parser parser(bytes);
    const int32_t root = parser.Parse();
    return ListOf(parser, Ref{root});
}

std::vector<std::pair<std::string, std::string>> Nrbf::ReadStringMap(const std::string& bytes)
{
    Parser parser(bytes);
    const int32_t root = parser.Parse();
    std::vector<std::pair<std::string, std::string>> map;
    for (const auto& [key, value] : DictionaryOf(parser, root))
        map.emplace_back(key, TextOf(parser, *value));
    return map;
}

std::string Nrbf::WriteManifest(const BundleManifest& manifest)
{
    std::vector<std::pair<int32_t, const BundleInfo*>> queued;
    const std::string libraryName = kLibraryName;
    const std::string valueName = std::string(kBundleInfoClass) + ", " + libraryName;
    return WriteDictionary(
        manifest, valueName,
        [&](Writer& w) {
            w.U8(kClass);
            w.Text(kBundleInfoClass);
            w.I32(2);
        },
        [&](Writer& w, const BundleInfo& info) {
            const int32_t id = w.NewId();
            queued.emplace_back(id, &info);
            w.Reference(id);
        },
        [&](Writer& w) {
            int32_t infoMeta = 0;
            int32_t listMeta = 0;
            std::vector<std::pair<int32_t, const std::vector<std::string>*>> lists;
            for (const auto& [id, info] : queued)
            {
                if (infoMeta == 0)
                {
                    infoMeta = id;
                    w.U8(kClassWithMembersAndTypes);
                    w.I32(id);
                    w.Text(kBundleInfoClass);
                    w.I32(5);
                    for (const char* m : {"name", "dependencies", "size", "downloaded", "sha256"})
                        w.Text(m);
                    w.U8(kString); w.U8(kSystemClass); w.U8(kPrimitive); w.U8(kPrimitive); w.U8(kString);
                    w.Text(GenericName(kListPrefix, kStringType));
                    w.U8(kInt64); w.U8(kBoolean);
                    w.I32(2);
                }
                else
                {
                    w.U8(kClassWithId);
                    w.I32(id);
                    w.I32(infoMeta);
                }
                w.StringValue(info->name);
                const int32_t listId = w.NewId();
                w.Reference(listId);
                lists.emplace_back(listId, &info->dependencies);
                w.I64(info->size);
                w.U8(info->downloaded ? 1 : 0);
                if (info->sha256.empty())
                    w.U8(kObjectNull);
                else
                    w.StringValue(info->sha256);
            }
            for (const auto& [id, list] : lists)
                WriteStringListObject(w, id, *list, listMeta);
        },
        kLibraryName);
}

std::string Nrbf::WriteStringList(const std::vector<std::string>& list)
{
    Writer w;
    const int32_t root = w.NewId();
    w.Header(root);
    int32_t meta = 0;
    WriteStringListObject(w, root, list, meta);
    w.End();
    return std::move(w.Out());
}

std::string Nrbf::WriteStringMap(const std::vector<std::pair<std::string, std::string>>& map)
{
    return WriteDictionary(
        map, kStringType, [](Writer& w) { w.U8(kString); },
        [](Writer& w, const std::string& value) { w.StringValue(value); }, [](Writer&) {});
}

bool IsSafeRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace game
