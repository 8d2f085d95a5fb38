#include "Platform/Text/Utf.h"
#include "SDK/Velora/Core/VLExtension.h"

#include "Platform/UIKit/UIWindow.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/time.h>

using platform::Value;

// --- UTF-16 helpers

std::u16string VLUtf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

std::string VLUtf16ToUtf8(std::u16string_view s)
{
    return platform::Utf16ToUtf8(s); // a cut made inside a pair leaves U+FFFD
}

std::size_t VLUtf16Length(std::string_view text) { return VLUtf8ToUtf16(text).size(); }

// --- Texts

namespace {
bool IsWhitespace(char16_t c)
{
    // The tab and the space separators; line breaks are not whitespace here.
    return c == u'\t' || c == u' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
} // namespace

bool vl_isEmptyString(std::string_view text)
{
    for (char16_t c : VLUtf8ToUtf16(text))
        if (!IsWhitespace(c))
            return false;
    return true;
}

std::string vl_trimmedWhitespaceString(std::string_view text)
{
    std::u16string u = VLUtf8ToUtf16(text);
    std::size_t b = 0, e = u.size();
    while (b < e && IsWhitespace(u[b]))
        ++b;
    while (e > b && IsWhitespace(u[e - 1]))
        --e;
    return VLUtf16ToUtf8(std::u16string_view(u).substr(b, e - b));
}

bool vl_isNumberString(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

bool vl_isMobileLengh(std::string_view text)
{
    std::u16string u = VLUtf8ToUtf16(vl_trimmedWhitespaceString(text));
    if (u.size() != 11 || u[0] != u'1')
        return false;
    for (char16_t c : u)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

bool vl_vaildUserAccountName(std::string_view text)
{
    std::u16string u = VLUtf8ToUtf16(text);
    if (u.size() < 6 || u.size() > 12 || !IsAsciiLetter(u[0]))
        return false;
    for (char16_t c : u)
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_'))
            return false;
    return true;
}

bool vl_vaildUserChineseAccountName(std::string_view text)
{
    std::u16string u = VLUtf8ToUtf16(text);
    if (u.size() < 2 || u.size() > 6)
        return false;
    for (char16_t c : u)
        if (c < 0x4E00 || c > 0x9FA5)
            return false;
    return true;
}

std::string vl_securityMobileString(std::string_view text)
{
    std::u16string u = VLUtf8ToUtf16(text);
    if (u.size() <= 10)
        return std::string(text);
    u.replace(3, 4, u"****");
    return VLUtf16ToUtf8(u);
}

std::string vl_hidePartWithStr(std::string_view text, std::string_view holder, std::size_t location,
                               std::size_t length)
{
    std::u16string u = VLUtf8ToUtf16(text);
    if (location > u.size() || length > u.size() - location) // shorter than location + length (no overflow)
        return std::string(text);
    if (u.empty())
        return std::string(text);
    std::u16string h = VLUtf8ToUtf16(holder), mask;
    for (std::size_t i = 0; i < length; ++i)
        mask += h;
    u.replace(location, length, mask);
    return VLUtf16ToUtf8(u);
}

double vl_getHeightWithText(std::string_view text, double width, const platform::UIFont& font)
{
    if (text.empty())
        return 0;
    platform::CGRect r = platform::BoundingRectForText(text, {std::max(0.0, width), FLT_MAX}, font);
    return std::ceil(static_cast<float>(r.size.height));
}

double vl_getWidthWithText(std::string_view text, double height, const platform::UIFont& font)
{
    if (text.empty())
        return 0;
    platform::CGRect r = platform::BoundingRectForText(text, {FLT_MAX, std::max(0.0, height)}, font);
    return std::ceil(static_cast<float>(r.size.width));
}

namespace {
std::string InfoText(const char* key)
{
    Value v = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return v.is_string() ? v.get<std::string>() : std::string();
}
} // namespace

std::string vl_appVersion() { return InfoText("CFBundleShortVersionString"); }
std::string vl_appName() { return InfoText("CFBundleDisplayName"); }

std::string vl_appIconName()
{
    const Value& info = platform::NSBundle::mainBundle().infoDictionary();
    auto icons = vl_safeDictionaryForKey(info, "CFBundleIcons");
    if (!icons)
        return {};
    auto primary = vl_safeDictionaryForKey(*icons, "CFBundlePrimaryIcon");
    if (!primary)
        return {};
    auto files = vl_safeArrayForKey(*primary, "CFBundleIconFiles");
    if (!files || files->empty() || !files->back().is_string())
        return {};
    return files->back().get<std::string>();
}

long long VLIntegerValueOfText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        neg = text[i++] == '-';
    long long v = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        if (v > (LLONG_MAX - 9) / 10)
            return neg ? LLONG_MIN : LLONG_MAX; // saturates like the platform's reading
        v = v * 10 + (text[i] - '0');
    }
    if (!any)
        return 0;
    return neg ? -v : v;
}

long long VLIntegerValue(const Value& v)
{
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_unsigned())
        return static_cast<long long>(v.get<unsigned long long>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18)
            return LLONG_MAX;
        if (d <= -9.2e18)
            return LLONG_MIN;
        return static_cast<long long>(d);
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string())
        return VLIntegerValueOfText(v.get_ref<const std::string&>());
    return 0;
}

std::string VLTextValue(const Value& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_boolean())
        return v.get<bool>() ? "1" : "0";
    if (v.is_null())
        return {};
    return v.dump();
}

// --- Dates

double VLNow()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

namespace {
std::tm Local(double t)
{
    std::time_t s = static_cast<std::time_t>(std::floor(t));
    std::tm tm{};
    localtime_r(&s, &tm);
    return tm;
}

double StartOfDay(double t)
{
    std::tm tm = Local(t);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm));
}

// Whole calendar years from a to b (negative when b is earlier).
int WholeYears(double a, double b)
{
    if (b < a)
        return -WholeYears(b, a);
    std::tm ta = Local(a), tb = Local(b);
    int years = tb.tm_year - ta.tm_year;
    auto key = [](const std::tm& t) {
        return ((((t.tm_mon * 32LL + t.tm_mday) * 24 + t.tm_hour) * 60 + t.tm_min) * 61) + t.tm_sec;
    };
    if (years > 0 && key(tb) < key(ta))
        --years;
    return years;
}
} // namespace

std::string vl_timeStringWithFormatter(double date, std::string_view pattern)
{
    std::tm tm = Local(date);
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            std::size_t end = pattern.find('\'', i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            if (end == i + 1)
                out.push_back('\'');
            else
                out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        i += n;
        int w = static_cast<int>(n);
        switch (c) {
        case 'y':
            if (n == 2)
                std::snprintf(buf, sizeof buf, "%02d", (tm.tm_year + 1900) % 100);
            else
                std::snprintf(buf, sizeof buf, "%0*d", w, tm.tm_year + 1900);
            out += buf;
            break;
        case 'M': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_mon + 1); out += buf; break;
        case 'd': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_mday); out += buf; break;
        case 'H': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_hour); out += buf; break;
        case 'h': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12); out += buf; break;
        case 'm': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_min); out += buf; break;
        case 's': std::snprintf(buf, sizeof buf, "%0*d", std::min(w, 2), tm.tm_sec); out += buf; break;
        case 'a': out += tm.tm_hour < 12 ? "AM" : "PM"; break;
        default: out.append(n, c); break;
        }
    }
    return out;
}

std::string vl_timeStringWithTimeInterval(double seconds, std::string_view pattern)
{
    return vl_timeStringWithFormatter(seconds, pattern);
}

bool vl_isToday(double date, std::optional<double> now)
{
    std::tm a = Local(date), b = Local(now.value_or(VLNow()));
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

bool vl_isYesterday(double date, std::optional<double> now)
{
    double days = (StartOfDay(now.value_or(VLNow())) - StartOfDay(date)) / 86400.0;
    return std::lround(days) == 1;
}

bool vl_isThisyear(double date, std::optional<double> now)
{
    return Local(date).tm_year == Local(now.value_or(VLNow())).tm_year;
}

bool vl_isEarlyThanDate(double date, double other)
{
    long long total = static_cast<long long>(date - other); // whole seconds, fraction dropped
    return total < 900;
}

std::string vl_dateDescription(double date, std::optional<double> nowOpt)
{
    double now = nowOpt.value_or(VLNow());
    if (vl_isToday(date, now)) {
        long long s = std::llabs(static_cast<long long>(now - date));
        if (s < 60)
            return "刚刚";
        long long m = s / 60;
        if (m < 60)
            return std::to_string(m) + " 分钟前";
        return std::to_string(m / 60) + " 小时前";
    }
    std::string pattern = " HH:mm";
    if (vl_isYesterday(date, now)) {
        pattern = "昨天" + pattern;
    } else {
        pattern = "MM-dd" + pattern;
        if (WholeYears(date, now) != 0)
            pattern = "yyyy-" + pattern;
    }
    return vl_timeStringWithFormatter(date, pattern);
}

std::string vl_dateDescriptionWithTimeInterval(double seconds, std::optional<double> now)
{
    return vl_dateDescription(seconds, now);
}

// --- Resource bundle

namespace {
std::mutex g_ResourceMutex;
std::shared_ptr<platform::NSBundle> g_ResourceBundle;
} // namespace

std::shared_ptr<platform::NSBundle> vl_SDKResourceBundle()
{
    std::lock_guard<std::mutex> lock(g_ResourceMutex);
    if (!g_ResourceBundle) {
        // Looked up again on every request until it is found.
        if (auto path = platform::NSBundle::mainBundle().pathForResource("VLSDKResource", "bundle"))
            g_ResourceBundle = platform::NSBundle::bundleWithPath(*path);
    }
    return g_ResourceBundle;
}

void VLResetSDKResourceBundle()
{
    std::lock_guard<std::mutex> lock(g_ResourceMutex);
    g_ResourceBundle.reset();
}

platform::UIImagePtr vl_imagePathForCommonResource(const std::string& name, const std::string& type)
{
    auto bundle = vl_SDKResourceBundle();
    if (!bundle)
        return nullptr;
    auto path = bundle->pathForResource(name, type);
    return path ? platform::UIImage::imageWithContentsOfFile(*path) : nullptr;
}

platform::UIImagePtr vl_imagePathForResource(const std::string& name, const std::string& type)
{
    int scale = static_cast<int>(std::floor(platform::UIScreen::mainScreen().scale()));
    return vl_imagePathForCommonResource(name + (scale == 3 ? "@3x" : "@2x"), type);
}

// --- Safe access

Value vl_safeDictionaryWithObject(const std::optional<Value>& object, const std::optional<std::string>& key)
{
    if (!object || !key)
        return Value::object();
    return Value{{*key, *object}};
}

std::optional<Value> vl_safeObjectForKey(const Value& dictionary, const std::optional<std::string>& key)
{
    if (!key || !dictionary.is_object())
        return std::nullopt;
    auto it = dictionary.find(*key);
    if (it == dictionary.end())
        return std::nullopt;
    return *it;
}

std::optional<std::string> vl_safeStringForKey(const Value& dictionary, const std::string& key)
{
    auto v = vl_safeObjectForKey(dictionary, key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return v->get<std::string>();
    if (v->is_number() || v->is_boolean())
        return VLTextValue(*v);
    return std::nullopt;
}

std::optional<Value> vl_safeArrayForKey(const Value& dictionary, const std::string& key)
{
    auto v = vl_safeObjectForKey(dictionary, key);
    if (v && v->is_array())
        return v;
    return std::nullopt;
}

std::optional<Value> vl_safeDictionaryForKey(const Value& dictionary, const std::string& key)
{
    auto v = vl_safeObjectForKey(dictionary, key);
    if (v && v->is_object())
        return v;
    return std::nullopt;
}

std::optional<Value> vl_safeObjectAtIndex(const Value& array, std::size_t index)
{
    if (!array.is_array() || index >= array.size())
        return std::nullopt;
    return array[index];
}

Value vl_safeArrayWithObject(const std::optional<Value>& object)
{
    Value a = Value::array();
    if (object)
        a.push_back(*object);
    return a;
}
