#include "Platform/Foundation/PropertyList.h"

#include <plist/plist.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Value FromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps signed integers as their two's-complement bits.
        if (u > static_cast<uint64_t>(INT64_MAX))
            return Value(static_cast<int64_t>(u));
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
            arr.push_back(FromNode(plist_array_get_item(node, i)));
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
            obj[key ? key : ""] = FromNode(val);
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

std::optional<Value> PropertyListFromData(const std::string& bytes, std::string* error)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        if (error)
            *error = "empty or oversized property list";
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        if (error)
            *error = "not a property list";
        return std::nullopt;
    }
    Value v = FromNode(root);
    plist_free(root);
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

std::optional<Value> PropertyListFromFile(const std::string& path, std::string* error)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    return PropertyListFromData(*bytes, error);
}

std::string PropertyListToData(const Value& value, PropertyListFormat format)
{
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
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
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
