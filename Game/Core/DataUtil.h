#pragma once
// Byte and path helpers: zlib byte arrays (the game's message compression),
// a Base64 text codec and path functions of the download and update flow.
// All are stateless and safe on any thread.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using Bytes = std::vector<uint8_t>;

class ZlibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZlibUtil {
public:
    // Largest expected size Uncompress accepts (a setting; 64 MiB by default).
    static int64_t MaxExpectedSize();
    static void SetMaxExpectedSize(int64_t bytes);

    // The zlib stream (RFC 1950) of the data at zlib's default level.
    static Bytes Compress(const Bytes& data);
    // Inflates into an array of expectedSize bytes and stores the number of
    // bytes produced back into expectedSize. A negative or oversized expected
    // size, a damaged stream, or data that inflates to more than expectedSize
    // throws ZlibError and leaves expectedSize unchanged.
    static Bytes Uncompress(const Bytes& data, int64_t& expectedSize);
};

// A text encoding for Base64Text's ...With forms: the bytes of a (UTF-8)
// text in the encoding, and back; GetString throws on bytes the encoding
// cannot read.
class TextEncoding {
public:
    virtual ~TextEncoding() = default;
    virtual Bytes GetBytes(std::string_view text) const = 0;
    virtual std::string GetString(const Bytes& bytes) const = 0;
    // UTF-8 (strict: malformed sequences do not read).
    static const TextEncoding& UTF8();
};

class Base64Text {
public:
    // Base64 of the text's UTF-8 bytes.
    static std::string Encode(std::string_view text);
    // Base64 of the text's bytes in `encoding`; the text itself when the
    // encoding cannot write it.
    static std::string EncodeWith(const TextEncoding& encoding, std::string_view text);
    // The text's Base64 read as UTF-8; a text that is not strict Base64 or
    // does not decode to UTF-8 comes back unchanged.
    static std::string Decode(std::string_view text);
    // The text's Base64 read in `encoding`; the text itself when it is not
    // strict Base64 or the bytes do not read in the encoding.
    static std::string DecodeWith(const TextEncoding& encoding, std::string_view text);
    // The strict decoder under Decode, for callers that must know when a text
    // is not Base64: nothing for a malformed text.
    static std::optional<Bytes> TryDecodeBytes(std::string_view text);
};

class PathError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class PathUtil {
public:
    // Creates the directory with missing parents; throws on failure.
    static void EnsureDirectory(const std::string& directory);
    // Ensures the folder part of a file path (up to and including the last "/").
    static void EnsureParentDirectory(const std::string& filePath);
    // The folder part EnsureParentDirectory ensures ("" when there is none).
    static std::string ParentPart(const std::string& filePath);
    // Joins a base folder (or URL) and a relative path. Under a URL base
    // ("http" prefix, any case) backslashes of the relative path become "/".
    // A relative path that is rooted or climbs out of the base with ".."
    // throws PathError: a combined path never leaves its base folder.
    static std::string Combine(const std::string& basePath, const std::string& relativePath);
};

} // namespace game
