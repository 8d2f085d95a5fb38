#include "SDK/Velora/Core/VLNetwork.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Security/AESCrypt.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Core/VLStores.h"

#include <mutex>

using platform::AESCrypt;
using platform::NSError;
using platform::NSErrorPtr;
using platform::Value;

namespace {
std::mutex g_SessionMutex;
std::shared_ptr<platform::NSURLSession> g_Session;

std::shared_ptr<platform::NSURLSession> Session()
{
    std::lock_guard<std::mutex> lock(g_SessionMutex);
    if (!g_Session)
        g_Session = platform::NSURLSession::sessionWithConfiguration(
            platform::NSURLSessionConfiguration::defaultSessionConfiguration());
    return g_Session;
}

struct Cipher {
    std::string key, iv;
};

std::optional<Cipher> BodyCipher()
{
    VLSettings s = VLSettings::current();
    auto iv = AESCrypt::HexDecode(s.bodyIVHex);
    if (s.bodyKey.size() != 32 || !iv || iv->size() != 16)
        return std::nullopt;
    return Cipher{s.bodyKey, *iv};
}

std::string PercentEncode(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Answers nested deeper than this are refused before reading, so that no
// reader, writer or log of the value can exhaust the stack.
constexpr int kMaxAnswerDepth = 256;

bool TooDeep(const std::string& text)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxAnswerDepth)
                return true;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

NSErrorPtr JsonReaderError(const std::string& why)
{
    return NSError::errorWithDomain(platform::NSCocoaErrorDomain, 3840,
                                    {{platform::NSLocalizedDescriptionKey,
                                      "The data couldn't be read because it isn't in the correct format."},
                                     {"NSDebugDescription", why}});
}
} // namespace

void VLNetwork::useSessionConfiguration(const platform::NSURLSessionConfiguration& configuration)
{
    auto session = platform::NSURLSession::sessionWithConfiguration(configuration);
    std::lock_guard<std::mutex> lock(g_SessionMutex);
    g_Session = session;
}

std::string VLNetwork::dealWithParam(const Value& parameters)
{
    std::string out;
    if (!parameters.is_object())
        return out;
    // Escaped so that a value holding "&", "=" or spaces cannot change the
    // pairs the server reads.
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        out += PercentEncode(it.key()) + "=" + PercentEncode(VLTextValue(it.value())) + "&";
    return out;
}

std::optional<platform::NSMutableURLRequest> VLNetwork::requestFor(const std::string& url, const Value& parameters,
                                                                   bool encode, NSErrorPtr* error)
{
    Value params = parameters.is_object() ? parameters : Value::object();
    platform::NSMutableURLRequest req(url);
    req.setHTTPMethod("POST");
    req.setTimeoutInterval(VLSettings::current().requestTimeout);
    if (encode)
        req.setValue("1", "encode");
    req.setValue(VLDevice::systemName() + VLDevice::systemVersion(), "OS");
    req.setValue(VLDevice::machine(), "model");
    req.setValue(VLConfigure::currentVersion(), "Sdk-Version");
    req.setValue(VLConfigure::gameVersion(), "Game-Version");
    if (encode) {
        auto cipher = BodyCipher();
        if (!cipher) {
            if (error)
                *error = NSError::errorWithDomain(VLNetworkErrorDomain, -1,
                                                  {{platform::NSLocalizedDescriptionKey,
                                                    "the request body key or IV is not configured"}});
            return std::nullopt;
        }
        auto sealed = AESCrypt::EncryptCBC(params.dump(), cipher->key, cipher->iv);
        req.setHTTPBody(AESCrypt::Base64Encode(*sealed));
    } else {
        req.setHTTPBody(dealWithParam(params));
    }
    return req;
}

Value VLNetwork::readAnswer(const std::string& body, bool encode, NSErrorPtr* error)
{
    // JSON text holds no NUL byte; the reader would take one for the end of
    // the text and answer with what precedes it.
    if (body.find('\0') != std::string::npos) {
        if (error)
            *error = JsonReaderError("NUL character in the answer");
        return Value();
    }
    if (TooDeep(body)) {
        if (error)
            *error = JsonReaderError("nested too deeply");
        return Value();
    }
    // Top-level fragments (a bare string or number) are allowed.
    Value read = Value::parse(body, nullptr, false);
    if (read.is_discarded()) {
        if (error)
            *error = JsonReaderError(body.empty() ? "empty body" : "invalid JSON");
        return Value();
    }
    if (!encode)
        return read;
    // An encrypted answer is a JSON string of Base64. Anything that does not
    // decode, decrypt and read as an object or array reaches the caller as
    // null, which the action table reports as an unusable answer.
    if (!read.is_string())
        return Value();
    auto cipher = BodyCipher();
    auto sealed = AESCrypt::Base64Decode(read.get<std::string>());
    if (!cipher || !sealed)
        return Value();
    auto plain = AESCrypt::DecryptCBC(*sealed, cipher->key, cipher->iv);
    if (!plain)
        return Value();
    if (plain->find('\0') != std::string::npos || TooDeep(*plain))
        return Value();
    Value answer = Value::parse(*plain, nullptr, false);
    if (answer.is_discarded() || !(answer.is_object() || answer.is_array()))
        return Value();
    return answer;
}

VLTaskPtr VLNetwork::POST(const std::string& url, const Value& parameters, bool encode, Success success,
                          Failure failure)
{
    NSErrorPtr error;
    auto request = requestFor(url, parameters, encode, &error);
    if (!request) {
        if (failure)
            platform::DispatchMainAsync([failure, error] { failure(error); });
        return nullptr;
    }
    auto task = Session()->dataTaskWithRequest(
        *request, [encode, success, failure](std::optional<std::string> data, auto, NSErrorPtr transportError) {
            // Runs on the session's queue: read and decrypt here, call back on main.
            if (transportError) {
                if (failure)
                    platform::DispatchMainAsync([failure, transportError] { failure(transportError); });
                return;
            }
            if (!data) {
                auto nil = NSError::errorWithDomain(platform::NSCocoaErrorDomain, 201,
                                                    {{platform::NSLocalizedFailureReasonErrorKey,
                                                      "the response data is nil"}});
                if (failure)
                    platform::DispatchMainAsync([failure, nil] { failure(nil); });
                return;
            }
            NSErrorPtr readError;
            Value answer = readAnswer(*data, encode, &readError);
            if (readError) {
                if (failure)
                    platform::DispatchMainAsync([failure, readError] { failure(readError); });
                return;
            }
            if (success)
                platform::DispatchMainAsync([success, answer = std::move(answer)] { success(answer); });
        });
    task->resume();
    return task;
}
