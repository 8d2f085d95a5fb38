#pragma once
// Text transformations of the channel layer: Base64 both ways, SHA-256 and
// MD5 as hexadecimal text, URL percent-escaping both ways, and the request
// signature.
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

class KivuSDKSecurityUtil {
public:
    static std::string encodeBase64KivuSDKString(const std::string& text);
    // Null when the input is not padded Base64 of the standard alphabet or
    // does not decode to UTF-8 text.
    static std::optional<std::string> decodeBase64KivuSDKString(const std::string& base64);
    // The bytes of padded Base64 of the standard alphabet, whatever they are;
    // null for anything else.
    static std::optional<std::string> decodeBase64Bytes(const std::string& base64);
    static std::string encodeBase64KivuSDKData(const std::string& bytes);
    static std::optional<std::string> decodeBase64KivuSDKData(const std::string& base64Bytes);
    static std::string getSha256KivuSDKString(const std::string& text);
    static std::string md5Hex(const std::string& text);
    // Everything but letters, digits and "-._~" percent-escaped as UTF-8.
    static std::string UrlKivuSDKEncode(const std::string& text);
    // Null when an escape is malformed or the result is not UTF-8.
    std::optional<std::string> URLKivuSDKDecodedString(const std::string& text) const;

    // The request signature: MD5 (lower-case hex) of the pairs key=value,
    // keys in numeric-aware case-sensitive order, joined by "&", directly
    // followed by the app secret. Values stand unescaped.
    static std::string getKivuSDKSign(const platform::Value& params);
    // The text that is signed (never logged).
    static std::string SignedText(const platform::Value& params, const std::string& secret);
    // Numeric-aware, case-sensitive comparison: runs of digits compare by value.
    static int NumericCompare(const std::string& a, const std::string& b);
    // A value's plain text form: a text unchanged, containers as compact
    // JSON, numbers and booleans as their descriptions.
    static std::string PlainText(const platform::Value& value);
};
