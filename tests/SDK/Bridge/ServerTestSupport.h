#pragma once
// The fixture of the aggregation-server exchanges: the bridge environment,
// a string table naming every field and path, the test aggregation server
// with two candidate domains, the test branch ("Test") with a key window,
// and helpers that wait for one answer on the main queue.
#include "AggregationServer.h"
#include "BridgeTestSupport.h"

#include "Platform/RunLoop/DispatchQueue.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

namespace servertest {

inline const std::string kSecret = "s3cr3t";
inline const std::string kAdSecret = "ad-secret-value";
// The app fields (sent unsigned by most requests).
inline const std::set<std::string> kAppFields = {"bundle_id", "device_user", "app_name", "app_version", "app_build",
                                                 "sdk_version", "channel_version", "isp", "net"};

// Real-name registrations the test branch was asked for (kinds), and its answer.
std::vector<int>& RealNameRequests();
std::string& RealNameAnswer();

platform::Value ServerTable(const aggtest::AggregationServer& server);

} // namespace servertest

class ServerTest : public BridgeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts `call` with a block and waits for its first answer; checks that
    // no second answer follows.
    platform::Value Await(const std::function<void(KivuSDKUtils::DictBlock)>& call, double seconds = 15);
    // Waits until the server has `n` requests to `path`.
    bool WaitForRequests(const std::string& path, std::size_t n, double seconds = 15);
    // Taps the button of the dialog or alert now showing; false when none.
    bool TapDialogButton(int tag = 2);
    bool TapAlertButton(const std::string& title);
    std::shared_ptr<platform::UIAlertController> PresentedAlert();
    void SetLoggedInUser(const std::string& userId);

    std::unique_ptr<aggtest::AggregationServer> server;
    std::unique_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> root;
    int logoutNotices = 0;
    std::uint64_t logoutObserver = 0;
};
