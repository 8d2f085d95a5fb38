#pragma once
// Post-login processing: every login and registration page hands its answer
// here. It stores the session, leads to real-name verification, the
// sub-account choice or the notice page, and once a sub-account is chosen logs
// in to messaging and hands it to the channel branch through the login
// callback. Stateless: class operations over VLGlobal and the page container.
#include "Platform/Foundation/Value.h"
#include "SDK/Velora/Core/VLModels.h"

#include <cstdint>
#include <memory>
#include <string>

class VLLoginHelper {
public:
    VLLoginHelper() = delete;

    static void processWithUserInfo(const platform::Value& data, const std::string& account, std::int64_t loginStyle);
    static void processWithUserInfo(const platform::Value& data, const std::string& account, std::int64_t loginStyle,
                                    bool isRegister);
    // Sub-account page, notice page, or straight into the default sub-account.
    static void judgeToWhereView();
    // Logs in to messaging with the user record; on success enters `account`
    // (state 4, floating ball, user centre, login callback). On failure the
    // kit's message is shown and nothing else changes. A null account does
    // nothing.
    static void processLoginWithSelectAccount(const std::shared_ptr<VLGameAccountModel>& account);
    static void TIMUseInfoWithUserInfo(const std::shared_ptr<VLUserInfo>& userInfo);
};
