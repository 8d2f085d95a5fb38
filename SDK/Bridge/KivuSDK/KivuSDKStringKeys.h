#pragma once
// The keys of the channel string table that the bridge's channel layer looks
// up (the values are settings of the build, see KivuSDKStringUtil.h). Named
// constants, so a misspelt key is a compile error rather than an absent text.
namespace KivuSDKKey {
inline constexpr const char KivuSDKcode[] = "KivuSDKcode";
inline constexpr const char KivuSDKmsg[] = "KivuSDKmsg";
inline constexpr const char KivuSDKSdkUserid[] = "KivuSDKSdkUserid";
inline constexpr const char KivuSDKSdkToken[] = "KivuSDKSdkToken";
inline constexpr const char KivuSDKchannelid[] = "KivuSDKchannelid";
inline constexpr const char KivuSDKChannelUid[] = "KivuSDKChannelUid";
inline constexpr const char KivuSDKChannelUsername[] = "KivuSDKChannelUsername";
inline constexpr const char KivuSDKChannelToken[] = "KivuSDKChannelToken";
inline constexpr const char KivuSDKChannelDeviceid[] = "KivuSDKChannelDeviceid";
inline constexpr const char KivuSDKChannelName[] = "KivuSDKChannelName";
inline constexpr const char KivuSDKAdSecret[] = "KivuSDKAdSecret";
inline constexpr const char KivuSDKsuccess[] = "KivuSDKsuccess";
inline constexpr const char KivuSDKdata[] = "KivuSDKdata";
inline constexpr const char KivuSDKmessage[] = "KivuSDKmessage";
inline constexpr const char KivuSDKsign[] = "KivuSDKsign";
inline constexpr const char KivuSDKContentType[] = "KivuSDKContentType";
inline constexpr const char KivuSDKContentTypeValue[] = "KivuSDKContentTypeValue";
inline constexpr const char KivuSDKSecretError[] = "KivuSDKSecretError";
inline constexpr const char KivuSDKdevicename[] = "KivuSDKdevicename";
inline constexpr const char KivuSDKpackage_id[] = "KivuSDKpackage_id";
inline constexpr const char KivuSDKidfa[] = "KivuSDKidfa";
inline constexpr const char KivuSDKidfv[] = "KivuSDKidfv";
inline constexpr const char KivuSDKuuid[] = "KivuSDKuuid";
inline constexpr const char KivuSDKimei[] = "KivuSDKimei";
inline constexpr const char KivuSDKmac[] = "KivuSDKmac";
inline constexpr const char KivuSDKplatform[] = "KivuSDKplatform";
inline constexpr const char KivuSDKVersion[] = "KivuSDKVersion";
inline constexpr const char KivuSDKbundleid[] = "KivuSDKbundleid";
inline constexpr const char KivuSDKdeviceusername[] = "KivuSDKdeviceusername";
inline constexpr const char KivuSDKappname[] = "KivuSDKappname";
inline constexpr const char KivuSDKappversion[] = "KivuSDKappversion";
inline constexpr const char KivuSDKappbuildversion[] = "KivuSDKappbuildversion";
inline constexpr const char KivuSDKSdkVersion[] = "KivuSDKSdkVersion";
inline constexpr const char KivuSDKChannelVersion[] = "KivuSDKChannelVersion";
inline constexpr const char KivuSDKNetIsp[] = "KivuSDKNetIsp";
inline constexpr const char KivuSDKNetStatus[] = "KivuSDKNetStatus";
inline constexpr const char KivuSDKPlistType[] = "KivuSDKPlistType";
inline constexpr const char KivuSDKInstallLow[] = "KivuSDKInstallLow";
inline constexpr const char KivuSDKIdfaZero[] = "KivuSDKIdfaZero";
inline constexpr const char KivuSDKAppleUrl[] = "KivuSDKAppleUrl";
inline constexpr const char KivuSDKWifi[] = "KivuSDKWifi";
inline constexpr const char KivuSDK34G[] = "KivuSDK34G";
inline constexpr const char KivuSDKNotReachable[] = "KivuSDKNotReachable";
inline constexpr const char KivuSDKunknown[] = "KivuSDKunknown";
inline constexpr const char KivuSDKNoCarrier[] = "KivuSDKNoCarrier";
inline constexpr const char KivuSDKCFBundleIdentifier[] = "KivuSDKCFBundleIdentifier";
inline constexpr const char KivuSDKCFBundleDisplayName[] = "KivuSDKCFBundleDisplayName";
inline constexpr const char KivuSDKCFBundleShortVersionString[] = "KivuSDKCFBundleShortVersionString";
inline constexpr const char KivuSDKCFBundleVersion[] = "KivuSDKCFBundleVersion";
inline constexpr const char KivuSDK411[] = "KivuSDK411";
inline constexpr const char KivuSDKYYYYMMdd[] = "KivuSDKYYYYMMdd";
inline constexpr const char KivuSDKHH[] = "KivuSDKHH";
inline constexpr const char KivuSDKiosversion[] = "KivuSDKiosversion";
inline constexpr const char KivuSDKCheckmark[] = "KivuSDKCheckmark";
inline constexpr const char KivuSDKPoint1[] = "KivuSDKPoint1";
inline constexpr const char KivuSDKPoint2[] = "KivuSDKPoint2";
inline constexpr const char KivuSDKPoint3[] = "KivuSDKPoint3";
inline constexpr const char KivuSDKPoint4[] = "KivuSDKPoint4";
inline constexpr const char KivuSDKPoint5[] = "KivuSDKPoint5";
inline constexpr const char KivuSDKPoint6[] = "KivuSDKPoint6";
inline constexpr const char KivuSDKNetWorkFailed[] = "KivuSDKNetWorkFailed";
inline constexpr const char KivuSDKNetWorkTimeout[] = "KivuSDKNetWorkTimeout";
inline constexpr const char KivuSDKnoticetitle[] = "KivuSDKnoticetitle";
inline constexpr const char KivuSDKnoticecontent[] = "KivuSDKnoticecontent";
inline constexpr const char KivuSDKsure[] = "KivuSDKsure";
// The suffixes of the waiting message's animation, in order.
inline constexpr const char* KivuSDKPoints[] = {KivuSDKPoint1, KivuSDKPoint2, KivuSDKPoint3,
                                                KivuSDKPoint4, KivuSDKPoint5, KivuSDKPoint6};
} // namespace KivuSDKKey
