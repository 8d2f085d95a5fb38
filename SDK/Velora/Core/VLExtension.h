#pragma once
// Small operations on texts, dates, the SDK resource bundle and JSON-shaped
// dictionaries and arrays that the whole SDK uses. Text lengths, positions
// and ranges count UTF-16 units, as the platform's texts do; "whitespace" is
// spaces and tabs (the space separators and the tab), never line breaks.
// A null text is passed as an empty one: every check treats both alike.
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// --- UTF-16 helpers
std::u16string VLUtf8ToUtf16(std::string_view text);
std::string VLUtf16ToUtf8(std::u16string_view text);
std::size_t VLUtf16Length(std::string_view text);

// --- Texts (VLExtension of the string class)
bool vl_isEmptyString(std::string_view text);
std::string vl_trimmedWhitespaceString(std::string_view text);
bool vl_isNumberString(std::string_view text);
bool vl_isMobileLengh(std::string_view text);
bool vl_vaildUserAccountName(std::string_view text);
bool vl_vaildUserChineseAccountName(std::string_view text);
std::string vl_securityMobileString(std::string_view text);
std::string vl_hidePartWithStr(std::string_view text, std::string_view holder, std::size_t location,
                               std::size_t length);
double vl_getHeightWithText(std::string_view text, double width, const platform::UIFont& font);
double vl_getWidthWithText(std::string_view text, double height, const platform::UIFont& font);
std::string vl_appVersion();
std::string vl_appName();
std::string vl_appIconName();

// The integer a text begins with (after leading whitespace, an optional
// sign, then digits); 0 when it begins with none.
long long VLIntegerValueOfText(std::string_view text);
// A value's integer value: numbers truncated, texts as above, booleans 1/0, else 0.
long long VLIntegerValue(const platform::Value& value);
// A value's text form: texts as they are, numbers in decimal, booleans "1"/"0",
// null as the empty text, anything else as compact JSON.
std::string VLTextValue(const platform::Value& value);

// --- Dates (VLExtension of the date class); a date is seconds since 1970,
// calendar work uses the local time zone. `now` defaults to the current time.
double VLNow();
std::string vl_dateDescription(double date, std::optional<double> now = std::nullopt);
std::string vl_dateDescriptionWithTimeInterval(double seconds, std::optional<double> now = std::nullopt);
bool vl_isToday(double date, std::optional<double> now = std::nullopt);
bool vl_isYesterday(double date, std::optional<double> now = std::nullopt);
bool vl_isThisyear(double date, std::optional<double> now = std::nullopt);
bool vl_isEarlyThanDate(double date, double other);
// Date-format patterns: yyyy, yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s,
// a; text in single quotes and any other character is copied.
std::string vl_timeStringWithFormatter(double date, std::string_view pattern);
std::string vl_timeStringWithTimeInterval(double seconds, std::string_view pattern);

// --- The SDK resource bundle (the VLSDKResource extension of the bundle class)
std::shared_ptr<platform::NSBundle> vl_SDKResourceBundle();
platform::UIImagePtr vl_imagePathForResource(const std::string& name, const std::string& type = "png");
platform::UIImagePtr vl_imagePathForCommonResource(const std::string& name, const std::string& type);
// Forgets the cached resource bundle (tests that swap the main bundle).
void VLResetSDKResourceBundle();

// --- Safe dictionary and array access (the VLSafe extensions). A missing result is
// std::nullopt; a JSON null stored in a dictionary is returned as it is.
platform::Value vl_safeDictionaryWithObject(const std::optional<platform::Value>& object,
                                            const std::optional<std::string>& key);
std::optional<platform::Value> vl_safeObjectForKey(const platform::Value& dictionary, const std::optional<std::string>& key);
std::optional<std::string> vl_safeStringForKey(const platform::Value& dictionary, const std::string& key);
std::optional<platform::Value> vl_safeArrayForKey(const platform::Value& dictionary, const std::string& key);
std::optional<platform::Value> vl_safeDictionaryForKey(const platform::Value& dictionary, const std::string& key);
std::optional<platform::Value> vl_safeObjectAtIndex(const platform::Value& array, std::size_t index);
inline std::optional<platform::Value> vl_safeObjectAtIndexedSubscript(const platform::Value& array, std::size_t index)
{
    return vl_safeObjectAtIndex(array, index);
}
platform::Value vl_safeArrayWithObject(const std::optional<platform::Value>& object);
