#pragma once
// Archive and byte-compression operations: zip files unpacked entry after
// entry in stream order (local headers with stored or deflated data; the
// central directory is not needed), zlib-format inflation and gzip byte
// arrays. Failures raise ZipError; files already written stay.
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipExtractor {
public:
    // Unpacks every file entry of the zip file into outputFolder (a text
    // ending with a separator). An entry whose name is absolute or holds a
    // parent-folder step is skipped before anything is created for it, so
    // nothing lands outside the output folder. Returns the number of files
    // written.
    static size_t Unzip(const std::string& zipPath, const std::string& outputFolder);
    // The same over the bytes of an archive.
    static size_t UnzipBytes(const uint8_t* data, size_t size, const std::string& outputFolder);

    // Inflates a zlib-format (RFC 1950) byte array.
    static std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data);
    // The same from a readable stream: the inflated data in a memory stream
    // whose read position is at its start. Data the stream holds after the
    // end of the zlib stream is not used.
    static std::stringstream InflateToStream(std::istream& source);
    // Copies the source into the destination in reads of at most 2000 bytes
    // until a read gives nothing, then flushes the destination. A destination
    // that refuses the bytes raises ZipError.
    static void CopyStream(std::istream& source, std::ostream& destination);
    // gzip (RFC 1952) at the default compression level, and back.
    static std::vector<uint8_t> GzipCompress(const std::vector<uint8_t>& data);
    static std::vector<uint8_t> GzipDecompress(const std::vector<uint8_t>& data);

    // True when an entry name may be written under the output folder.
    static bool IsSafeEntryName(const std::string& name);
};

} // namespace game
