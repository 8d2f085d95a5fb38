#include "Platform/Foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Lists nested deeper than this are refused: reading, copying and writing
// them recurses once per level (libplist itself reads several thousand).
constexpr int kMaxDepth = 512;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        unsigned min = 0, cp = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += more;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

bool StorableText(const std::string& s) { return s.find('\0') == std::string::npos && IsUtf8(s); }

std::string Printable(const std::string& s)
{
    std::string out;
    for (unsigned char c : s.substr(0, 64)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return s.size() > 64 ? out + "..." : out;
}

bool CheckStorable(const Value& v, bool nullAllowed, std::string* why, int depth = 0)
{
    auto refuse = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (depth > kMaxDepth)
        return refuse("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (v.type()) {
    case Value::value_t::null:
        return nullAllowed || refuse("a null value");
    case Value::value_t::string:
        return StorableText(v.get_ref<const std::string&>()) ||
               refuse("the text \"" + Printable(v.get_ref<const std::string&>()) + "\" is not UTF-8 without NUL");
    case Value::value_t::number_unsigned:
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) ||
               refuse("an integer beyond the signed 64-bit range");
    case Value::value_t::array:
        for (const auto& item : v)
            if (!CheckStorable(item, nullAllowed, why, depth + 1))
                return false;
        return true;
    case Value::value_t::object:
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!StorableText(it.key()))
                return refuse("the key \"" + Printable(it.key()) + "\" is not UTF-8 without NUL");
            if (!CheckStorable(it.value(), nullAllowed, why, depth + 1))
                return false;
        }
        return true;
    case Value::value_t::discarded:
        return refuse("a discarded value");
    default:
        return true;
    }
}

// Binary lists, read the way libplist reads them (trailer, offset table,
// object markers), to find what libplist asserts on: a dictionary key stored
// as UTF-16 that holds U+0000. Such entries are taken out of their
// dictionaries (in a copy) before libplist reads the list; a list whose
// structure does not read here is refused, so libplist only ever sees lists
// whose structure was checked.
class BinaryListCheck {
public:
    // A dictionary object and the entries to take out of it.
    struct Patch {
        std::size_t object;
        std::vector<std::uint64_t> drop;
    };

    explicit BinaryListCheck(const std::string& bytes)
        : m_Data(reinterpret_cast<const unsigned char*>(bytes.data())), m_Size(bytes.size())
    {
    }

    bool Run(std::string* why, std::vector<Patch>& patches)
    {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (m_Size < kHeader + kTrailer + 1)
            return Fail(why, "binary property list too short");
        const unsigned char* trailer = m_Data + m_Size - kTrailer;
        m_OffsetSize = trailer[6];
        m_RefSize = trailer[7];
        std::uint64_t count = Be(trailer + 8, 8);
        std::uint64_t tableOffset = Be(trailer + 24, 8);
        if (m_OffsetSize < 1 || m_OffsetSize > 8 || m_RefSize < 1 || m_RefSize > 8 || count == 0)
            return Fail(why, "binary property list trailer is damaged");
        const std::uint64_t tableEnd = m_Size - kTrailer;
        if (tableOffset < kHeader || tableOffset > tableEnd || count > (tableEnd - tableOffset) / m_OffsetSize)
            return Fail(why, "binary property list offset table is damaged");
        m_Table = m_Data + tableOffset;
        m_Count = count;
        m_ObjectsEnd = tableOffset;
        for (std::uint64_t i = 0; i < m_Count; ++i) {
            const unsigned char* object = Object(i);
            if (!object)
                return Fail(why, "binary property list object offset is damaged");
            if ((*object >> 4) != 0xD)
                continue;
            std::uint64_t entries = 0;
            const unsigned char* refs = Counted(object, &entries);
            if (!refs || entries > (Limit() - refs) / (2 * m_RefSize))
                return Fail(why, "binary property list dictionary is damaged");
            Patch patch{static_cast<std::size_t>(object - m_Data), {}};
            for (std::uint64_t k = 0; k < entries; ++k) {
                std::uint64_t ref = Be(refs + k * m_RefSize, m_RefSize);
                if (ref >= m_Count)
                    return Fail(why, "binary property list dictionary key is damaged");
                const unsigned char* key = Object(ref);
                if (key && (*key >> 4) == 0x6 && Utf16HoldsNul(key))
                    patch.drop.push_back(k);
            }
            if (!patch.drop.empty())
                patches.push_back(std::move(patch));
        }
        return true;
    }

    // Rewrites each patched dictionary in place with fewer entries (its
    // count, then the kept key references, then the kept value references).
    void Apply(std::string& bytes, const std::vector<Patch>& patches) const
    {
        auto* data = reinterpret_cast<unsigned char*>(bytes.data());
        for (const Patch& patch : patches) {
            unsigned char* object = data + patch.object;
            std::uint64_t entries = 0;
            unsigned char* refs = data + (Counted(m_Data + patch.object, &entries) - m_Data);
            std::vector<std::uint64_t> keys, values;
            for (std::uint64_t k = 0; k < entries; ++k) {
                if (std::find(patch.drop.begin(), patch.drop.end(), k) != patch.drop.end())
                    continue;
                keys.push_back(Be(refs + k * m_RefSize, m_RefSize));
                values.push_back(Be(refs + (entries + k) * m_RefSize, m_RefSize));
            }
            if ((*object & 0x0F) != 0x0F)
                *object = static_cast<unsigned char>(0xD0 | keys.size());
            else
                PutBe(refs - (1u << (object[1] & 0x0F)), 1u << (object[1] & 0x0F), keys.size());
            for (std::size_t k = 0; k < keys.size(); ++k) {
                PutBe(refs + k * m_RefSize, m_RefSize, keys[k]);
                PutBe(refs + (keys.size() + k) * m_RefSize, m_RefSize, values[k]);
            }
        }
    }

private:
    static bool Fail(std::string* why, const char* reason)
    {
        if (why)
            *why = reason;
        return false;
    }
    static std::uint64_t Be(const unsigned char* p, unsigned n)
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    static void PutBe(unsigned char* p, unsigned n, std::uint64_t v)
    {
        for (unsigned i = n; i-- > 0; v >>= 8)
            p[i] = static_cast<unsigned char>(v & 0xFF);
    }
    const unsigned char* Limit() const { return m_Data + m_ObjectsEnd; }
    const unsigned char* Object(std::uint64_t index) const
    {
        std::uint64_t offset = Be(m_Table + index * m_OffsetSize, m_OffsetSize);
        return offset < m_ObjectsEnd ? m_Data + offset : nullptr;
    }
    // The element count of the object at `p` (low nibble, or a following
    // integer object when the nibble is 0xF); the first byte after it.
    const unsigned char* Counted(const unsigned char* p, std::uint64_t* count) const
    {
        unsigned nibble = *p & 0x0F;
        ++p;
        if (nibble != 0x0F) {
            *count = nibble;
            return p;
        }
        if (p >= Limit() || (*p >> 4) != 0x1)
            return nullptr;
        unsigned width = 1u << (*p & 0x0F);
        ++p;
        if (width > 8 || static_cast<std::uint64_t>(Limit() - p) < width)
            return nullptr;
        *count = Be(p, width);
        return p + width;
    }
    bool Utf16HoldsNul(const unsigned char* object) const
    {
        std::uint64_t units = 0;
        const unsigned char* p = Counted(object, &units);
        if (!p)
            return false; // libplist refuses the key itself
        std::uint64_t available = static_cast<std::uint64_t>(Limit() - p) / 2;
        for (std::uint64_t i = 0; i < units && i < available; ++i)
            if (p[2 * i] == 0 && p[2 * i + 1] == 0)
                return true;
        return false;
    }

    const unsigned char* m_Data;
    std::size_t m_Size;
    unsigned m_OffsetSize = 0, m_RefSize = 0;
    const unsigned char* m_Table = nullptr;
    std::uint64_t m_Count = 0, m_ObjectsEnd = 0;
};

// `tooDeep` is set (and the rest left out) past kMaxDepth.
Value FromNode(plist_t node, bool& tooDeep, int depth = 0)
{
    if (depth > kMaxDepth) {
        tooDeep = true;
        return Value();
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps integers as 64-bit two's-complement bits.
        return Value(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(node, &len);
        return Value(std::string(p ? p : "", p ? len : 0));
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        std::vector<std::uint8_t> bytes(p, p + len);
        return Value::binary(std::move(bytes));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist counts from 2001-01-01 (the platform's reference date).
        return Value(978307200.0 + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        Value arr = Value::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            arr.push_back(FromNode(plist_array_get_item(node, i), tooDeep, depth + 1));
        return arr;
    }
    case PLIST_DICT: {
        Value obj = Value::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                free(key);
                break;
            }
            obj[key ? key : ""] = FromNode(val, tooDeep, depth + 1);
            free(key);
        }
        free(it);
        return obj;
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(u);
    }
    default:
        return Value();
    }
}

plist_t ToNode(const Value& v)
{
    switch (v.type()) {
    case Value::value_t::boolean:
        return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
        return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case Value::value_t::number_unsigned:
        return plist_new_uint(v.get<uint64_t>());
    case Value::value_t::number_float:
        return plist_new_real(v.get<double>());
    case Value::value_t::string:
        return plist_new_string(v.get_ref<const std::string&>().c_str());
    case Value::value_t::binary: {
        const auto& b = v.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Value::value_t::array: {
        plist_t arr = plist_new_array();
        for (const auto& item : v)
            if (!item.is_null())
                plist_array_append_item(arr, ToNode(item));
        return arr;
    }
    case Value::value_t::object: {
        plist_t dict = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!it.value().is_null())
                plist_dict_set_item(dict, it.key().c_str(), ToNode(it.value()));
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<Value> PropertyListFromData(const std::string& bytes, std::string* error, std::string* leftOut)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        if (error)
            *error = "empty or oversized property list";
        return std::nullopt;
    }
    const std::string* input = &bytes;
    std::string patched;
    if (bytes.compare(0, 8, "bplist00") == 0) {
        // Taking entries out can, in a list whose objects overlap, make other
        // keys; check again until nothing is left to take out.
        for (int round = 0;; ++round) {
            std::vector<BinaryListCheck::Patch> patches;
            BinaryListCheck check(*input);
            if (!check.Run(error, patches))
                return std::nullopt;
            if (patches.empty())
                break;
            if (round == 4) {
                if (error)
                    *error = "binary property list dictionaries overlap";
                return std::nullopt;
            }
            patched = *input;
            check.Apply(patched, patches);
            input = &patched;
            if (leftOut)
                *leftOut = "a dictionary key holds a NUL character";
        }
    }
    plist_t root = nullptr;
    plist_from_memory(input->data(), static_cast<uint32_t>(input->size()), &root);
    if (!root) {
        if (error)
            *error = "not a property list";
        return std::nullopt;
    }
    bool tooDeep = false;
    Value v = FromNode(root, tooDeep);
    plist_free(root);
    if (tooDeep) {
        if (error)
            *error = "property list nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<Value> PropertyListFromFile(const std::string& path, std::string* error, std::string* leftOut)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    return PropertyListFromData(*bytes, error, leftOut);
}

bool PropertyListCanStore(const Value& value, std::string* why) { return CheckStorable(value, false, why); }

std::string PropertyListToData(const Value& value, PropertyListFormat format)
{
    if (!CheckStorable(value, true, nullptr))
        return {};
    plist_t root = ToNode(value.is_null() ? Value::object() : value);
    if (!root)
        return {};
    char* out = nullptr;
    uint32_t len = 0;
    std::string result;
    if (format == PropertyListFormat::XML) {
        plist_to_xml(root, &out, &len);
        if (out)
            result.assign(out, len);
        plist_to_xml_free(out);
    } else {
        plist_to_bin(root, &out, &len);
        if (out)
            result.assign(out, len);
        plist_to_bin_free(out);
    }
    plist_free(root);
    return result;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    // Unique per write, so two writers of the same file never share a temporary.
    static std::atomic<unsigned> s_Serial{0};
    std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(s_Serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool PropertyListWriteFile(const std::string& path, const Value& value, PropertyListFormat format)
{
    std::string data = PropertyListToData(value, format);
    if (data.empty())
        return false;
    return WriteFileAtomically(path, data);
}

} // namespace platform
