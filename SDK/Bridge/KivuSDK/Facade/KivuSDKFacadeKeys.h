#pragma once
// String-table keys of the facade, its pages and the portal branch (the
// values are settings of the build, see KivuSDKStringUtil.h).
namespace KivuSDKKey {
inline constexpr const char KivuSDKprivacyinfo[] = "KivuSDKprivacyinfo";
inline constexpr const char KivuSDKageapproprivatetips[] = "KivuSDKageapproprivatetips";
inline constexpr const char KivuSDKNetWorkProblem[] = "KivuSDKNetWorkProblem";
inline constexpr const char KivuSDKChannelInitFail[] = "KivuSDKChannelInitFail";
inline constexpr const char KivuSDKChannelLogoutFail[] = "KivuSDKChannelLogoutFail";
inline constexpr const char KivuSDKCreateOrderFailed[] = "KivuSDKCreateOrderFailed";
inline constexpr const char KivuSDKApiActivity[] = "KivuSDKApiActivity";
inline constexpr const char KivuSDKPaySuccess[] = "KivuSDKPaySuccess";
inline constexpr const char KivuSDKPayFail[] = "KivuSDKPayFail";
inline constexpr const char KivuSDKGameCenter[] = "KivuSDKGameCenter";
inline constexpr const char KivuSDKclose[] = "KivuSDKclose";
inline constexpr const char KivuSDKUpdateNow[] = "KivuSDKUpdateNow";
inline constexpr const char KivuSDKenablestatus[] = "KivuSDKenablestatus";
inline constexpr const char KivuSDK2privacyversion[] = "KivuSDK2privacyversion";
inline constexpr const char KivuSDKprivacycontent[] = "KivuSDKprivacycontent";
inline constexpr const char KivuSDKagreementurl[] = "KivuSDKagreementurl";
inline constexpr const char KivuSDKpolicyurl[] = "KivuSDKpolicyurl";
inline constexpr const char KivuSDKPrivacyStatus[] = "KivuSDKPrivacyStatus";
inline constexpr const char KivuSDKAgree2[] = "KivuSDKAgree2";
inline constexpr const char KivuSDKRefuse[] = "KivuSDKRefuse";
inline constexpr const char KivuSDKPrivacyVersion[] = "KivuSDKPrivacyVersion";
inline constexpr const char KivuSDKSMYTK[] = "KivuSDKSMYTK";
inline constexpr const char KivuSDKUserAgent[] = "KivuSDKUserAgent";
inline constexpr const char KivuSDKPrivacyPolicy[] = "KivuSDKPrivacyPolicy";
inline constexpr const char KivuSDKyhxyScheme[] = "KivuSDKyhxyScheme";
inline constexpr const char KivuSDKyszcScheme[] = "KivuSDKyszcScheme";
inline constexpr const char KivuSDKsRefuse[] = "KivuSDKsRefuse";
inline constexpr const char KivuSDKsAgree[] = "KivuSDKsAgree";
inline constexpr const char KivuSDKsSmtkMessage[] = "KivuSDKsSmtkMessage";
inline constexpr const char KivuSDKsExitGame[] = "KivuSDKsExitGame";
inline constexpr const char KivuSDKBack[] = "KivuSDKBack";
inline constexpr const char KivuSDKicon[] = "KivuSDKicon";
inline constexpr const char KivuSDKcontent_url[] = "KivuSDKcontent_url";
inline constexpr const char KivuSDKpos_x[] = "KivuSDKpos_x";
inline constexpr const char KivuSDKpos_y[] = "KivuSDKpos_y";
inline constexpr const char KivuSDKenable_aat_first[] = "KivuSDKenable_aat_first";
inline constexpr const char KivuSDKagetips_plist[] = "KivuSDKagetips.plist";
inline constexpr const char KivuSDKiknown[] = "KivuSDKiknown";
} // namespace KivuSDKKey
