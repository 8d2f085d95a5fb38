#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"

#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include <cctype>
#include <cmath>

namespace kivuanswer {

const Value* Entry(const Value* v, const char* key)
{
    if (!v || !v->is_object())
        return nullptr;
    std::string name = KivuStr(key);
    auto it = v->find(name);
    return it == v->end() ? nullptr : &*it;
}

std::optional<long long> IntValue(const Value* v)
{
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer())
        return v->get<long long>();
    if (v->is_number_unsigned())
        return static_cast<long long>(v->get<unsigned long long>());
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9e18)
            return 0;
        return static_cast<long long>(d);
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';
        long long n = 0;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
            if (n > 922337203685477580LL)
                break; // saturate instead of overflowing
            n = n * 10 + (s[i] - '0');
        }
        return negative ? -n : n;
    }
    return std::nullopt;
}

bool BoolValue(const Value* v)
{
    if (!v)
        return false;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        while (i < s.size() && s[i] == '0')
            ++i;
        if (i >= s.size())
            return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    if (v->is_number_float())
        return v->get<double>() != 0.0;
    auto n = IntValue(v);
    return n && *n != 0;
}

std::string Text(const Value* v)
{
    if (!v || v->is_null())
        return {};
    return KivuSDKSecurityUtil::PlainText(*v);
}

Value Result(const char* codeKey, const std::string& code, const char* msgKey, const std::string& msg)
{
    Value r = Value::object();
    r[KivuStr(codeKey)] = code;
    r[KivuStr(msgKey)] = msg;
    return r;
}

std::string EscapeFormValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '&')
            out += "%26";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

} // namespace kivuanswer
