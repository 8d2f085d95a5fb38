#pragma once
// The login road's pages. The automatic, phone and account login forms are
// pages of those names here; the real-name page holds what the post-login
// processing needs of it, and the sub-account page is an empty page of its
// name until the sub-account choice is built.
#include "SDK/Velora/UI/VLBaseView.h"

#include <cstdint>
#include <string>

class VLAutoLoginView : public VLBaseView {};
class VLPhoneLoginView : public VLBaseView {};
class VLAccountLoginView : public VLBaseView {};
class VLSelectAccountView : public VLBaseView {};

// Real-name verification. Type 1: opened by the post-login processing, which
// it resumes once the user is verified; other types pop back.
class VLRealNameView : public VLBaseView {
public:
    void setToType(std::int64_t type) { m_Type = type; }
    std::int64_t type() const { return m_Type; }
    // The server accepted the verification with `message`: the user record is
    // marked verified, start of play is reported for real-name type 1, the
    // message is shown, and 1.5 s later the login goes on (type 1) or the
    // page pops.
    void verificationSucceeded(const std::string& message);

private:
    std::int64_t m_Type = 0;
};
