#pragma once
// Settings of the deployment that the SDK must not bury in code: the server's
// base URL, the request body cipher shared with the server, service ids and
// keys, the portal's addresses. The host sets them at start (or they are read
// from the "VeloraSDKSettings" dictionary of Info.plist); none has a built-in
// secret value.
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

struct VLSettings {
    std::string baseURL;        // the publisher server's address followed by "sdk/"
    std::string bodyKey;        // 32 ASCII characters: the AES-256 key of request bodies
    std::string bodyIVHex;      // 32 hexadecimal digits: the 16-byte IV of request bodies
    std::int32_t TIMAppId = 0;  // instant-messaging application id
    std::string analyticsAppKey;
    std::string portalWebDomain; // web domain inside the messenger payment referrer
    std::string portalWebsite;   // address of the portal's web site
    std::string boxPrivilegePage; // page names agreed with the game-box application
    std::string boxMonthCardPage;
    double requestTimeout = 20.0; // seconds without data before a request fails

    static VLSettings current();
    static void set(const VLSettings& settings);
    // Applies the keys of a "VeloraSDKSettings" dictionary ("BaseURL",
    // "BodyKey", "BodyIV", "TIMAppId", "AnalyticsAppKey", "PortalWebDomain",
    // "PortalWebsite", "RequestTimeout", "BoxPrivilegePage",
    // "BoxMonthCardPage") over the current settings.
    static void loadFromInfoDictionary(const platform::Value& info);
};
