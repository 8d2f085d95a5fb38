#pragma once
// The login road's tests: a fresh SDK configured for the shared Velora test
// server, the messaging stand-in reset, the game's window shown and the app
// registered as the channel branch does before any login. Logins the branch
// receives are recorded in `entered`.
#include "VeloraTestSupport.h"

#include "Platform/ChatKit/ChatKit.h"
#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Support/VeloraTestServer.h"

#include <string>
#include <tuple>
#include <vector>

class VeloraLoginTest : public VeloraTest {
protected:
    using Entered = std::tuple<std::string, std::string, std::string>;

    void SetUp() override
    {
        VeloraTest::SetUp();
        VeloraSDK::resetForTesting();
        platform::ChatKit::shared().reset();
        ASSERT_TRUE(server.ok());
        server.configureSDK();
        game.makeKeyAndVisible();
        // As the channel branch does before any login.
        VeloraSDK::registerAppId(std::string("a1"), std::string("9"), 2);
    }
    void TearDown() override
    {
        for (auto& p : platform::PopupController::presented())
            p->dismiss();
        VeloraSDK::resetForTesting();
        testsupport::VeloraTestServer::unconfigureSDK();
        VeloraTest::TearDown();
    }
    // Lets server answers, the messaging completion and page changes settle.
    void Drain()
    {
        for (int i = 0; i < 5; ++i)
            loop.RunUntilIdle();
    }
    void RecordEntered(const std::string& t, const std::string& u, const std::string& s) { entered.emplace_back(t, u, s); }

    testsupport::VeloraTestServer server;
    platform::UIWindow game;
    std::vector<Entered> entered;
};
