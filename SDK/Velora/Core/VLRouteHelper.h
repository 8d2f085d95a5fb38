#pragma once
// Pages of other applications: the portal's game box (opened through its URL
// scheme, with a download offer when it is missing) and the QQ messenger's
// group card and chat.
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

class VLRouteHelper {
public:
    VLRouteHelper() = delete;
    static bool isInstallGameBox();
    static bool isInstallGameBoxWithAlertMessage(const std::string& message);
    static void showInstallGameBoxAlertWithMessage(const std::string& message);
    static void downloadGameBox();
    static void jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName);
    static void jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName,
                                const std::optional<platform::Value>& params);
    static void jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName,
                                const std::optional<platform::Value>& params, bool needLogin);
    static void jumpMonthCardPage();

    // The route address before percent-encoding (the formats of the box).
    static std::string routeText(unsigned long coulmn, const std::string& vcName,
                                 const std::optional<platform::Value>& params, bool needLogin);
    // Percent-encoding with the characters allowed in a URL query.
    static std::string encodeQuery(const std::string& text);
    // The address of a download answer's data that may be opened, or none.
    static std::optional<std::string> downloadAddressFromAnswerData(const platform::Value& data);
    // Whether a download answer's address may be opened (http or https only).
    static bool isWebAddress(const std::string& url);
};

class VLQQHelper {
public:
    VLQQHelper() = delete;
    static bool isInstalledQQ();
    static bool joinGroup(const std::string& group, const std::string& key);
    static bool joinQQConversationWithNumber(const std::string& number);
    // Escapes a number or key for a query value: everything but letters,
    // digits and "-._~" is percent-encoded, so it cannot add query pairs.
    static std::string escapeValue(const std::string& text);
};
