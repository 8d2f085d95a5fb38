#include "AggregationServer.h"

#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include <algorithm>
#include <cctype>

namespace aggtest {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Keys compare byte by byte, except that runs of digits compare by value.
bool NumericLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

} // namespace

bool FormRequest::has(const std::string& name) const
{
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

std::string FormRequest::field(const std::string& name) const
{
    for (const auto& [k, v] : fields)
        if (k == name)
            return v;
    return {};
}

std::vector<std::string> FormRequest::names() const
{
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.first);
    return out;
}

std::string Md5Hex(const std::string& bytes)
{
    unsigned char out[16];
    mbedtls_md5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
    return Hex(out, 16);
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char out[32];
    mbedtls_sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, 0);
    return Hex(out, 32);
}

std::string Base64Decode(const std::string& text)
{
    std::string out(text.size(), '\0');
    std::size_t n = 0;
    if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &n,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 0)
        return {};
    out.resize(n);
    return out;
}

std::string FormDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

AggregationServer::AggregationServer(int domains, bool tls)
{
    for (int i = 0; i < domains; ++i)
        m_Servers.push_back(std::make_unique<testsupport::LoopbackServer>(
            tls, [this, i](const testsupport::RecordedRequest& r) { return Handle(i, r); }));
}

AggregationServer::~AggregationServer()
{
    for (auto& s : m_Servers)
        s->stop();
}

bool AggregationServer::ok() const
{
    return std::all_of(m_Servers.begin(), m_Servers.end(), [](const auto& s) { return s->ok(); });
}

std::string AggregationServer::domain(int i) const { return m_Servers.at(i)->baseURL(); }
void AggregationServer::stopDomain(int i) { m_Servers.at(i)->stop(); }

void AggregationServer::setUnsigned(const std::string& path, std::set<std::string> names)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Unsigned[path] = std::move(names);
}

void AggregationServer::setFixedOrder(const std::string& path, std::vector<std::string> names)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Fixed[path] = std::move(names);
}

void AggregationServer::setAdPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AdPaths.insert(path);
}

void AggregationServer::answer(const std::string& path, CannedResponse r, int domain)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[{domain, path}] = {std::move(r)};
}

void AggregationServer::then(const std::string& path, CannedResponse r, int domain)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[{domain, path}].push_back(std::move(r));
}

std::vector<FormRequest> AggregationServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

std::vector<FormRequest> AggregationServer::requestsTo(const std::string& path) const
{
    std::vector<FormRequest> out;
    for (auto& r : requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

void AggregationServer::clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.clear();
}

CannedResponse AggregationServer::Handle(int domain, const testsupport::RecordedRequest& r)
{
    FormRequest f;
    f.domain = domain;
    f.path = r.path.size() > 0 && r.path[0] == '/' ? r.path.substr(1) : r.path;
    f.body = r.body;
    f.contentType = r.header("Content-Type");
    for (std::size_t start = 0; start < r.body.size();) {
        std::size_t end = r.body.find('&', start);
        std::string pair = r.body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto eq = pair.find('=');
        f.fields.emplace_back(FormDecode(pair.substr(0, eq)),
                              eq == std::string::npos ? std::string() : FormDecode(pair.substr(eq + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string sign = f.field("sign");
    if (m_AdPaths.count(f.path)) {
        f.signedText = f.field("data") + m_AdSecret;
        f.signatureOk = Sha256Hex(f.signedText) == sign;
    } else if (auto fixed = m_Fixed.find(f.path); fixed != m_Fixed.end()) {
        std::string text;
        for (const auto& name : fixed->second)
            text += (text.empty() ? "" : "&") + name + "=" + f.field(name);
        f.signedText = text + m_Secret;
        f.signatureOk = Md5Hex(f.signedText) == sign;
    } else {
        const auto& skip = m_Unsigned[f.path];
        std::vector<std::pair<std::string, std::string>> signedFields;
        for (const auto& field : f.fields)
            if (field.first != "sign" && !skip.count(field.first))
                signedFields.push_back(field);
        std::sort(signedFields.begin(), signedFields.end(),
                  [](const auto& a, const auto& b) { return NumericLess(a.first, b.first); });
        std::string text;
        for (const auto& [k, v] : signedFields)
            text += (text.empty() ? "" : "&") + k + "=" + v;
        f.signedText = text + m_Secret;
        f.signatureOk = Md5Hex(f.signedText) == sign;
    }
    m_Requests.push_back(f);

    for (auto key : {std::make_pair(domain, f.path), std::make_pair(-1, f.path)}) {
        auto it = m_Answers.find(key);
        if (it == m_Answers.end() || it->second.empty())
            continue;
        CannedResponse out = it->second.front();
        if (it->second.size() > 1)
            it->second.erase(it->second.begin());
        return out;
    }
    return {404, "<html>not found</html>", "text/html"};
}

} // namespace aggtest
