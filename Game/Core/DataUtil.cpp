#include "Game/Core/DataUtil.h"

#include <mbedtls/base64.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace game {
namespace {

std::atomic<int64_t> g_MaxExpectedSize{int64_t(64) << 20};

bool IsUtf8(const Bytes& bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        const uint8_t c = bytes[i];
        size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c >> 5) == 0x6)
            extra = 1;
        else if ((c >> 4) == 0xE)
            extra = 2;
        else if ((c >> 3) == 0x1E)
            extra = 3;
        else
            return false;
        if (i + extra >= bytes.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

int64_t ZlibUtil::MaxExpectedSize() { return g_MaxExpectedSize.load(); }
void ZlibUtil::SetMaxExpectedSize(int64_t bytes) { g_MaxExpectedSize.store(bytes); }

Bytes ZlibUtil::Compress(const Bytes& data)
{
    uLongf length = compressBound(uLong(data.size()));
    Bytes out(length);
    const int rc = compress(out.data(), &length, data.data(), uLong(data.size()));
    if (rc != Z_OK)
        throw ZlibError(std::string("zlib compress failed: ") + zError(rc));
    out.resize(length);
    return out;
}

Bytes ZlibUtil::Uncompress(const Bytes& data, int64_t& expectedSize)
{
    if (expectedSize < 0)
        throw ZlibError("zlib uncompress: negative expected size");
    if (expectedSize > MaxExpectedSize())
        throw ZlibError("zlib uncompress: expected size " + std::to_string(expectedSize) + " exceeds the limit of " +
                        std::to_string(MaxExpectedSize()) + " bytes");
    Bytes out(static_cast<size_t>(expectedSize));
    uLongf length = uLongf(expectedSize);
    // zlib needs a valid pointer even for an empty destination.
    uint8_t empty = 0;
    const int rc = uncompress(out.empty() ? &empty : out.data(), &length, data.data(), uLong(data.size()));
    if (rc != Z_OK)
    {
        const char* why = rc == Z_BUF_ERROR ? (data.empty() ? "no data" : "data larger than the expected size or cut short")
                        : rc == Z_DATA_ERROR ? "damaged stream"
                                             : zError(rc);
        throw ZlibError(std::string("zlib uncompress failed: ") + why);
    }
    expectedSize = int64_t(length);
    return out;
}

namespace {
class Utf8Encoding final : public TextEncoding {
public:
    Bytes GetBytes(std::string_view text) const override
    {
        Bytes bytes(text.begin(), text.end());
        if (!IsUtf8(bytes))
            throw std::invalid_argument("text is not UTF-8");
        return bytes;
    }
    std::string GetString(const Bytes& bytes) const override
    {
        if (!IsUtf8(bytes))
            throw std::invalid_argument("bytes are not UTF-8");
        return std::string(bytes.begin(), bytes.end());
    }
};
} // namespace

const TextEncoding& TextEncoding::UTF8()
{
    static const Utf8Encoding encoding;
    return encoding;
}

std::string Base64Text::EncodeWith(const TextEncoding& encoding, std::string_view text)
{
    try
    {
        const Bytes bytes = encoding.GetBytes(text);
        return Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    catch (const std::exception&)
    {
        return std::string(text);
    }
}

std::string Base64Text::DecodeWith(const TextEncoding& encoding, std::string_view text)
{
    std::optional<Bytes> bytes = TryDecodeBytes(text);
    if (!bytes)
        return std::string(text);
    try
    {
        return encoding.GetString(*bytes);
    }
    catch (const std::exception&)
    {
        return std::string(text);
    }
}

std::string Base64Text::Encode(std::string_view text)
{
    size_t needed = 0;
    mbedtls_base64_encode(nullptr, 0, &needed, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string out(needed, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 0)
        return std::string(text);
    out.resize(written);
    return out;
}

std::optional<Bytes> Base64Text::TryDecodeBytes(std::string_view text)
{
    // Strict: whole four-character groups and nothing between them (the
    // library alone also takes line breaks and missing padding).
    if (text.size() % 4 != 0 || text.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    size_t needed = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    int rc = mbedtls_base64_decode(nullptr, 0, &needed, src, text.size());
    if (rc == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        return std::nullopt;
    Bytes out(needed);
    size_t written = 0;
    rc = mbedtls_base64_decode(out.empty() ? nullptr : out.data(), out.size(), &written, src, text.size());
    if (rc != 0)
        return std::nullopt;
    out.resize(written);
    return out;
}

std::string Base64Text::Decode(std::string_view text)
{
    std::optional<Bytes> bytes = TryDecodeBytes(text);
    if (!bytes || !IsUtf8(*bytes))
        return std::string(text);
    return std::string(bytes->begin(), bytes->end());
}

void PathUtil::EnsureDirectory(const std::string& directory)
{
    std::error_code ec;
    if (std::filesystem::is_directory(directory, ec))
        return;
    std::filesystem::create_directories(directory, ec);
    if (ec)
        throw PathError("cannot create directory " + directory + ": " + ec.message());
}

std::string PathUtil::ParentPart(const std::string& filePath)
{
    const size_t slash = filePath.rfind('/');
    return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

void PathUtil::EnsureParentDirectory(const std::string& filePath)
{
    const std::string parent = ParentPart(filePath);
    if (!parent.empty())
        EnsureDirectory(parent);
}

std::string PathUtil::Combine(const std::string& basePath, const std::string& relativePath)
{
    std::string relative = relativePath;
    const bool url = basePath.size() >= 4 && (basePath[0] | 0x20) == 'h' && (basePath[1] | 0x20) == 't' &&
                     (basePath[2] | 0x20) == 't' && (basePath[3] | 0x20) == 'p';
    if (url)
        for (char& c : relative)
            if (c == '\\')
                c = '/';
    if (basePath.empty())
        return relative;
    if (relative.empty())
        return basePath;
    if (relative.front() == '/' || relative.front() == '\\')
        throw PathError("path " + relativePath + " is rooted and would leave " + basePath);
    // Walk the parts: ".." may not climb above the base.
    int depth = 0;
    size_t start = 0;
    while (start <= relative.size())
    {
        size_t end = relative.find_first_of(url ? "/" : "/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string_view part(relative.data() + start, end - start);
        if (part == "..")
        {
            if (--depth < 0)
                throw PathError("path " + relativePath + " leaves its base folder " + basePath);
        }
        else if (!part.empty() && part != ".")
            ++depth;
        start = end + 1;
    }
    const char last = basePath.back();
    if (last == '/' || last == '\\')
        return basePath + relative;
    return basePath + "/" + relative;
}

} // namespace game
