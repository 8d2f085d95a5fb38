#include "Game/Util/ZipExtractor.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace game {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentral = 0x06054b50;
constexpr uint32_t kDescriptor = 0x08074b50;
constexpr size_t kChunk = 4096;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Runs an inflate stream (windowBits picks zlib, gzip or raw) over the input.
// Returns the bytes of input consumed; `out` receives what was produced.
size_t InflateAll(const uint8_t* data, size_t size, int windowBits, std::vector<uint8_t>& out, const char* what)
{
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK)
        throw ZipError(std::string(what) + ": inflate could not start");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    uint8_t buf[kChunk];
    int rc;
    do {
        zs.next_out = buf;
        zs.avail_out = sizeof(buf);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw ZipError(std::string(what) + ": damaged compressed data" + (zs.msg ? std::string(" (") + zs.msg + ")" : ""));
        out.insert(out.end(), buf, buf + (sizeof(buf) - zs.avail_out));
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            throw ZipError(std::string(what) + ": compressed data ends early");
    } while (rc != Z_STREAM_END);
    return size - zs.avail_in;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw ZipError("cannot create " + path.string() + ": " + std::strerror(errno));
    size_t written = size ? std::fwrite(data, 1, size, f) : 0;
    bool ok = std::fclose(f) == 0 && written == size;
    if (!ok)
        throw ZipError("cannot write " + path.string());
}

// A writer that inflates the zlib-format bytes written to it into another
// stream, 4096 bytes of output at a time; Finish checks the stream ended.
class InflatingWriter : public std::streambuf {
public:
    explicit InflatingWriter(std::ostream& out) : m_Out(out)
    {
        if (inflateInit2(&m_Zs, MAX_WBITS) != Z_OK)
            throw ZipError("zlib data: inflate could not start");
    }
    ~InflatingWriter() override { inflateEnd(&m_Zs); }
    void Finish()
    {
        if (!m_Ended)
            throw ZipError("zlib data: compressed data ends early");
        m_Out.flush();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        Feed(reinterpret_cast<const uint8_t*>(s), size_t(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        uint8_t byte = uint8_t(traits_type::to_char_type(c));
        Feed(&byte, 1);
        return c;
    }

private:
    void Feed(const uint8_t* data, size_t size)
    {
        if (m_Ended)
            return; // bytes after the end of the stream are not part of it
        m_Zs.next_in = const_cast<Bytef*>(data);
        m_Zs.avail_in = uInt(size);
        uint8_t buf[kChunk];
        while (m_Zs.avail_in > 0 && !m_Ended) {
            m_Zs.next_out = buf;
            m_Zs.avail_out = sizeof(buf);
            int rc = inflate(&m_Zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                m_Ended = true;
            else if (rc != Z_OK)
                throw ZipError(std::string("zlib data: damaged compressed data") +
                               (m_Zs.msg ? std::string(" (") + m_Zs.msg + ")" : ""));
            m_Out.write(reinterpret_cast<const char*>(buf), std::streamsize(sizeof(buf) - m_Zs.avail_out));
            if (!m_Out)
                throw ZipError("zlib data: the output stream refused the inflated bytes");
        }
    }

    std::ostream& m_Out;
    z_stream m_Zs{};
    bool m_Ended = false;
};

} // namespace

bool ZipExtractor::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        std::string_view step(name.data() + start, (end == std::string::npos ? name.size() : end) - start);
        if (step == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

std::stringstream ZipExtractor::InflateToStream(std::istream& source)
{
    std::stringstream result(std::ios::in | std::ios::out | std::ios::binary);
    InflatingWriter writer(result);
    std::ostream into(&writer);
    into.exceptions(std::ios::badbit); // the writer's ZipError passes out of write() unchanged
    CopyStream(source, into);
    writer.Finish();
    result.seekg(0);
    return result;
}

void ZipExtractor::CopyStream(std::istream& source, std::ostream& destination)
{
    char buf[2000];
    for (;;) {
        source.read(buf, sizeof(buf));
        std::streamsize got = source.gcount();
        if (got <= 0)
            break;
        destination.write(buf, got);
        if (!destination)
            throw ZipError("copy: the destination refused the bytes");
    }
    destination.flush();
}

size_t ZipExtractor::UnzipBytes(const uint8_t* data, size_t size, const std::string& outputFolder)
{
    const std::filesystem::path out(outputFolder);
    size_t pos = 0, files = 0;
    while (pos + 4 <= size) {
        uint32_t sig = Le32(data + pos);
        if (sig == kCentralHeader || sig == kEndOfCentral)
            break;
        if (sig != kLocalHeader || size - pos < 30)
            throw ZipError("damaged zip archive: no entry header at offset " + std::to_string(pos));
        const uint8_t* h = data + pos;
        uint16_t flags = Le16(h + 6), method = Le16(h + 8);
        uint32_t crc = Le32(h + 14), csize = Le32(h + 18);
        uint16_t nameLen = Le16(h + 26), extraLen = Le16(h + 28);
        if (size - pos - 30 < size_t(nameLen) + extraLen)
            throw ZipError("damaged zip archive: entry header cut short");
        std::string name(reinterpret_cast<const char*>(h + 30), nameLen);
        size_t dataPos = pos + 30 + nameLen + extraLen;
        if (flags & 1)
            throw ZipError("encrypted zip entry " + name + " is not supported");
        if (csize == 0xFFFFFFFFu)
            throw ZipError("zip64 entry " + name + " is not supported");
        const bool descriptor = (flags & 8) != 0;

        std::vector<uint8_t> content;
        size_t used;
        if (method == 8) {
            size_t avail = descriptor ? size - dataPos : std::min<size_t>(csize, size - dataPos);
            used = InflateAll(data + dataPos, avail, -MAX_WBITS, content, name.c_str());
        } else if (method == 0) {
            if (descriptor)
                throw ZipError("stored zip entry " + name + " without a size is not supported");
            if (size - dataPos < csize)
                throw ZipError("damaged zip archive: entry " + name + " cut short");
            content.assign(data + dataPos, data + dataPos + csize);
            used = csize;
        } else {
            throw ZipError("zip entry " + name + " uses unsupported method " + std::to_string(method));
        }
        if (!descriptor && used != csize)
            throw ZipError("damaged zip archive: entry " + name + " size disagrees with its data");
        pos = dataPos + used;
        if (descriptor) {
            if (pos + 4 <= size && Le32(data + pos) == kDescriptor)
                pos += 4;
            if (size - pos < 12)
                throw ZipError("damaged zip archive: data descriptor of " + name + " cut short");
            crc = Le32(data + pos);
            pos += 12;
        }
        if (uint32_t(crc32(0L, content.data(), uInt(content.size()))) != crc)
            throw ZipError("damaged zip archive: checksum of " + name + " does not match");

        // The name is checked before any folder is made for it.
        if (!IsSafeEntryName(name))
            continue;
        size_t slash = name.find_last_of('/');
        std::string folderPart = slash == std::string::npos ? std::string() : name.substr(0, slash);
        std::error_code ec;
        if (!folderPart.empty()) {
            std::filesystem::create_directories(out / folderPart, ec);
            if (ec)
                throw ZipError("cannot create folder " + (out / folderPart).string() + ": " + ec.message());
        }
        if (slash == name.size() - 1)
            continue; // a folder entry
        WriteFile(out / name, content.data(), content.size());
        ++files;
    }
    return files;
}

size_t ZipExtractor::Unzip(const std::string& zipPath, const std::string& outputFolder)
{
    std::ifstream in(zipPath, std::ios::binary);
    if (!in)
        throw ZipError("cannot open zip file " + zipPath);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ZipError("cannot read zip file " + zipPath);
    return UnzipBytes(bytes.data(), bytes.size(), outputFolder);
}

std::vector<uint8_t> ZipExtractor::Inflate(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    InflateAll(data.data(), data.size(), MAX_WBITS, out, "zlib data");
    return out;
}

std::vector<uint8_t> ZipExtractor::GzipDecompress(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    InflateAll(data.data(), data.size(), MAX_WBITS + 16, out, "gzip data");
    return out;
}

std::vector<uint8_t> ZipExtractor::GzipCompress(const std::vector<uint8_t>& data)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError("gzip: deflate could not start");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        throw ZipError("gzip: compression failed");
    out.resize(zs.total_out);
    return out;
}

} // namespace game
