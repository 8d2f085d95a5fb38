#pragma once
// A test aggregation server: one loopback listener on 127.0.0.1 per
// candidate domain (ports the system picks), scripted answers per request
// path, every request recorded with its form fields in the order sent, and
// every signature checked with this file's own MD5 and SHA-256 (mbed TLS),
// independently of the client's signing code.
#include "LoopbackServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace aggtest {

using testsupport::CannedResponse;

struct FormRequest {
    int domain = 0;
    std::string path; // without the leading "/"
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields; // decoded, in order
    std::string contentType;
    bool signatureOk = false;
    std::string signedText; // as this server rebuilt it
    bool has(const std::string& name) const;
    std::string field(const std::string& name) const;
    std::vector<std::string> names() const;
};

std::string Md5Hex(const std::string& bytes);
std::string Sha256Hex(const std::string& bytes);
std::string Base64Decode(const std::string& text);
// Percent-decoding of one form component ("+" stays "+").
std::string FormDecode(const std::string& text);

class AggregationServer {
public:
    enum class Sign { Sorted, Fixed, Ad, None };

    explicit AggregationServer(int domains = 1, bool tls = false);
    ~AggregationServer();

    bool ok() const;
    // "http://127.0.0.1:<port>/" of candidate domain i.
    std::string domain(int i = 0) const;
    void stopDomain(int i);

    void setSecret(std::string secret) { m_Secret = std::move(secret); }
    void setAdSecret(std::string secret) { m_AdSecret = std::move(secret); }
    // Sorted signature over every field but these names (and the signature).
    void setUnsigned(const std::string& path, std::set<std::string> names);
    // Signature over these fields in this order, the secret directly after.
    void setFixedOrder(const std::string& path, std::vector<std::string> names);
    void setAdPath(const std::string& path);

    // The answer to a path (every domain unless one is named); answers
    // queued with `then` are given in turn, the last one repeating.
    void answer(const std::string& path, CannedResponse r, int domain = -1);
    void then(const std::string& path, CannedResponse r, int domain = -1);

    std::vector<FormRequest> requests() const;
    std::vector<FormRequest> requestsTo(const std::string& path) const;
    void clear();

    static CannedResponse Json(const std::string& body, int status = 200) { return {status, body}; }

private:
    CannedResponse Handle(int domain, const testsupport::RecordedRequest& r);

    std::vector<std::unique_ptr<testsupport::LoopbackServer>> m_Servers;
    mutable std::mutex m_Mutex;
    std::string m_Secret, m_AdSecret;
    std::map<std::string, std::set<std::string>> m_Unsigned;
    std::map<std::string, std::vector<std::string>> m_Fixed;
    std::set<std::string> m_AdPaths;
    std::map<std::pair<int, std::string>, std::vector<CannedResponse>> m_Answers;
    std::vector<FormRequest> m_Requests;
};

} // namespace aggtest
