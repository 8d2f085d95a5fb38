#pragma once
// Post-login processing: entering the game with a chosen sub-account.
#include "SDK/Velora/Core/VLModels.h"

#include <memory>

class VLLoginHelper {
public:
    VLLoginHelper() = delete;
    // Enters the game with `account`: login state 4, the floating ball, the
    // user centre as the root page, and the login callback with the
    // sub-account's login time, user name and signature. A null account does
    // nothing.
    static void processLoginWithSelectAccount(const std::shared_ptr<VLGameAccountModel>& account);
};
