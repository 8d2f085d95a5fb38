#pragma once
// A scene component that drives every SDK operation once: initialise, log
// in, then each report, query and action in a fixed order. Answers are
// logged by kind and outcome only; a login answer carries tokens and
// secrets, so its fields are never logged.
namespace game {

class SdkSelfTest {
public:
    static constexpr const char* kServerId = "selftest-server";
    static constexpr const char* kRoleId = "selftest-role";
    void Start();
};

} // namespace game
