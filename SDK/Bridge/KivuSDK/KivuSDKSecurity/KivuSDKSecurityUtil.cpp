#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include "Platform/Security/AESCrypt.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include <algorithm>
#include <charconv>
#include <vector>

using platform::Value;

std::string KivuSDKSecurityUtil::encodeBase64KivuSDKString(const std::string& text)
{
    return platform::AESCrypt::Base64Encode(text);
}

std::string KivuSDKSecurityUtil::encodeBase64KivuSDKData(const std::string& bytes)
{
    return platform::AESCrypt::Base64Encode(bytes);
}

namespace {
bool IsStrictBase64(const std::string& s)
{
    if (s.size() % 4 != 0)
        return false;
    std::size_t pad = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            ++pad;
            if (i < s.size() - 2)
                return false;
        } else if (!alpha || pad > 0) {
            return false;
        }
    }
    return pad <= 2;
}
} // namespace

std::optional<std::string> KivuSDKSecurityUtil::decodeBase64Bytes(const std::string& base64)
{
    if (!IsStrictBase64(base64))
        return std::nullopt;
    return platform::AESCrypt::Base64Decode(base64);
}

std::optional<std::string> KivuSDKSecurityUtil::decodeBase64KivuSDKString(const std::string& base64)
{
    auto bytes = decodeBase64Bytes(base64);
    if (!bytes || !ztbridge::IsValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> KivuSDKSecurityUtil::decodeBase64KivuSDKData(const std::string& base64Bytes)
{
    return decodeBase64KivuSDKString(base64Bytes);
}

std::string KivuSDKSecurityUtil::getSha256KivuSDKString(const std::string& text)
{
    unsigned char digest[32];
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, 0);
    return platform::AESCrypt::HexEncode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string KivuSDKSecurityUtil::md5Hex(const std::string& text)
{
    unsigned char digest[16];
    mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return platform::AESCrypt::HexEncode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string KivuSDKSecurityUtil::UrlKivuSDKEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> KivuSDKSecurityUtil::URLKivuSDKDecodedString(const std::string& text) const
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (!ztbridge::IsValidUTF8(out))
        return std::nullopt;
    return out;
}

int KivuSDKSecurityUtil::NumericCompare(const std::string& a, const std::string& b)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t si = i, sj = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            std::string_view ra(a.data() + si, i - si), rb(b.data() + sj, j - sj);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            if (ra.size() != rb.size())
                return ra.size() < rb.size() ? -1 : 1;
            if (int c = ra.compare(rb); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string KivuSDKSecurityUtil::PlainText(const Value& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_null())
        return "<null>";
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string KivuSDKSecurityUtil::SignedText(const Value& params, const std::string& secret)
{
    std::vector<std::string> keys;
    if (params.is_object())
        for (auto it = params.begin(); it != params.end(); ++it)
            keys.push_back(it.key());
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        int c = NumericCompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i)
            text += '&';
        text += keys[i];
        text += '=';
        text += PlainText(params[keys[i]]);
    }
    text += secret;
    return text;
}

std::string KivuSDKSecurityUtil::getKivuSDKSign(const Value& params)
{
    // A missing secret signs with nothing appended; the request still goes
    // out and the server refuses it.
    std::string secret = KivuSDKUtils::getSharedInstance().getKivuSDKSecret().value_or(std::string());
    std::string sign = md5Hex(SignedText(params, secret));
    ztbridge::ConsoleLog("KivuSDK sign = " + sign);
    return sign;
}
