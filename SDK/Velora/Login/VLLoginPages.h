#pragma once
// The first pages the SDK entry chooses. Their forms (phone and SMS code,
// automatic login with the kept token, account and password) belong to the
// login road; here they are the pages of those names.
#include "SDK/Velora/UI/VLBaseView.h"

class VLAutoLoginView : public VLBaseView {};
class VLPhoneLoginView : public VLBaseView {};
class VLAccountLoginView : public VLBaseView {};
