#include "SDK/Velora/Support/VeloraTestServer.h"

#include "Platform/URLSession/NSURLSession.h"
#include "SDK/Velora/Core/VLNetwork.h"
#include "SDK/Velora/Core/VLSettings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace testsupport {

using platform::Value;

namespace {
std::string Hex2Bin(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string Transform(const std::string& in, bool encrypt)
{
    std::string key = VeloraTestServer::Key(), iv = Hex2Bin(VeloraTestServer::IVHex());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(in.size() + 32, '\0');
    int n = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                               reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

std::string Base64(const std::string& in, bool encode)
{
    std::string out(in.size() * 2 + 8, '\0');
    int n = encode ? EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()))
                   : EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    if (n < 0)
        return {};
    out.resize(static_cast<std::size_t>(n));
    if (!encode) { // EVP_DecodeBlock keeps the padding's zero bytes
        std::size_t pad = 0;
        for (auto it = in.rbegin(); it != in.rend() && *it == '='; ++it)
            ++pad;
        out.resize(out.size() - std::min(pad, out.size()));
    }
    return out;
}

std::string PercentDecode(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}
} // namespace

const std::string& VeloraTestServer::Key()
{
    static const std::string key = "0123456789abcdef0123456789ABCDEF";
    return key;
}

const std::string& VeloraTestServer::IVHex()
{
    static const std::string iv = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    return iv;
}

VeloraTestServer::VeloraTestServer()
    : m_Server(std::make_unique<LoopbackServer>(true, [this](const RecordedRequest& r) { return Serve(r); }))
{
}

VeloraTestServer::~VeloraTestServer() { m_Server->stop(); }

void VeloraTestServer::configureSDK(double requestTimeout) const
{
    VLSettings s = VLSettings::current();
    s.baseURL = m_Server->baseURL() + "sdk/";
    s.bodyKey = Key();
    s.bodyIVHex = IVHex();
    s.requestTimeout = requestTimeout;
    VLSettings::set(s);
    platform::NSURLSessionConfiguration c;
    c.trustedCAFile = LoopbackServer::CAFile();
    VLNetwork::useSessionConfiguration(c);
}

void VeloraTestServer::unconfigureSDK() { VLNetwork::useSessionConfiguration({}); }

void VeloraTestServer::answer(const std::string& path, const Value& data, int code, const std::string& msg)
{
    std::lock_guard lock(m_Mutex);
    m_Answers[path] = Value{{"code", code}, {"msg", msg}, {"data", data}};
}

std::vector<VeloraTestServer::Action> VeloraTestServer::actions() const
{
    std::lock_guard lock(m_Mutex);
    return m_Actions;
}

std::vector<VeloraTestServer::Action> VeloraTestServer::actions(const std::string& path) const
{
    std::vector<Action> out;
    for (auto& a : actions())
        if (a.path == path)
            out.push_back(a);
    return out;
}

Value VeloraTestServer::openBody(const std::string& body)
{
    std::string b64 = body;
    Value asString = Value::parse(body, nullptr, false);
    if (asString.is_string())
        b64 = asString.get<std::string>();
    std::string plain = Transform(Base64(b64, false), false);
    return Value::parse(plain, nullptr, false);
}

CannedResponse VeloraTestServer::Serve(const RecordedRequest& r)
{
    Action action;
    action.path = r.path.rfind("/sdk/", 0) == 0 ? r.path.substr(5) : r.path;
    action.encrypted = r.header("encode") == "1";
    if (action.encrypted) {
        action.params = openBody(r.body);
    } else {
        action.params = Value::object();
        std::size_t start = 0;
        while (start < r.body.size()) {
            std::size_t amp = r.body.find('&', start);
            std::string pair = r.body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            if (auto eq = pair.find('='); eq != std::string::npos)
                action.params[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
            if (amp == std::string::npos)
                break;
            start = amp + 1;
        }
    }
    Value reply;
    {
        std::lock_guard lock(m_Mutex);
        m_Actions.push_back(action);
        auto it = m_Answers.find(action.path);
        reply = it != m_Answers.end() ? it->second
                                      : Value{{"code", 404}, {"msg", "unknown action"}, {"data", Value::object()}};
    }
    std::string body = reply.dump();
    if (action.encrypted)
        body = Value(Base64(Transform(body, true), true)).dump();
    return CannedResponse{200, body};
}

} // namespace testsupport
