#include "LoopbackServer.h"

#include "Platform/URLSession/NSURLSession.h"

#include <gtest/gtest.h>

#include <future>

using namespace platform;
using testsupport::CannedResponse;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

namespace {

struct Result {
    std::optional<std::string> data;
    std::shared_ptr<NSHTTPURLResponse> response;
    NSErrorPtr error;
};

Result Send(NSURLSession& session, const NSMutableURLRequest& request, bool cancelAtOnce = false)
{
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();
    auto task = session.dataTaskWithRequest(request, [promise](auto data, auto response, auto error) {
        promise->set_value({std::move(data), std::move(response), std::move(error)});
    });
    task->resume();
    if (cancelAtOnce)
        task->cancel();
    // Bounded: every request here ends within its own short time-out.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return {std::nullopt, nullptr, NSError::errorWithDomain("test", -42)};
    return future.get();
}

NSURLSessionConfiguration TrustingTestCA()
{
    NSURLSessionConfiguration c;
    c.trustedCAFile = LoopbackServer::CAFile();
    c.timeoutIntervalForRequest = 5;
    return c;
}

} // namespace

TEST(URLSession, PostsOverVerifiedTlsWithHeadersInOrderAndBody)
{
    LoopbackServer server(true, [](const RecordedRequest&) { return CannedResponse{500, "{\"a\":1}"}; });
    ASSERT_TRUE(server.ok());
    NSURLSession session(TrustingTestCA());
    NSMutableURLRequest req(server.baseURL() + "sdk/v1/x");
    req.setHTTPMethod("POST");
    req.setValue("1", "encode");
    req.setValue("iOS16.0", "OS");
    req.setValue("2", "encode"); // replaces in place
    req.setHTTPBody("a=1&b=2&");
    ASSERT_EQ(req.allHTTPHeaderFields().size(), 2u);
    EXPECT_EQ(req.allHTTPHeaderFields()[0].first, "encode");

    Result r = Send(session, req);
    ASSERT_FALSE(r.error) << r.error->localizedDescription();
    ASSERT_TRUE(r.data);
    EXPECT_EQ(*r.data, "{\"a\":1}");
    EXPECT_EQ(r.response->statusCode, 500); // the status is reported, not turned into an error
    auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/sdk/v1/x");
    EXPECT_EQ(got[0].header("encode"), "2");
    EXPECT_EQ(got[0].header("OS"), "iOS16.0");
    EXPECT_EQ(got[0].header("Expect"), "");
    EXPECT_EQ(got[0].body, "a=1&b=2&");
}

TEST(URLSession, RefusesServerSignedByAnUntrustedCA)
{
    LoopbackServer server(true);
    ASSERT_TRUE(server.ok());
    NSURLSessionConfiguration c;
    c.trustedCAFile = LoopbackServer::OtherCAFile();
    c.timeoutIntervalForRequest = 5;
    NSURLSession session(c);
    NSMutableURLRequest req(server.baseURL());
    Result r = Send(session, req);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(r.error->code(), NSURLErrorServerCertificateUntrusted);
    EXPECT_TRUE(server.requests().empty());
}

TEST(URLSession, TransportFailuresMapToURLErrors)
{
    // Idle longer than the request's time-out.
    LoopbackServer slow(false, [](const RecordedRequest&) {
        CannedResponse r;
        r.delay = std::chrono::milliseconds(4000);
        return r;
    });
    ASSERT_TRUE(slow.ok());
    NSURLSession session(TrustingTestCA());
    NSMutableURLRequest req(slow.baseURL());
    req.setTimeoutInterval(0.5);
    Result timedOut = Send(session, req);
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code(), NSURLErrorTimedOut);
    slow.stop();

    // Nobody listens on the port any more.
    Result refused = Send(session, req);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), NSURLErrorCannotConnectToHost);

    // Only http and https leave the process.
    NSMutableURLRequest file("file:///etc/passwd");
    Result unsupported = Send(session, file);
    ASSERT_TRUE(unsupported.error);
    EXPECT_EQ(unsupported.error->code(), NSURLErrorUnsupportedURL);
}

TEST(URLSession, CancelEndsTheTaskWithCancelledError)
{
    LoopbackServer server(false, [](const RecordedRequest&) {
        CannedResponse r;
        r.delay = std::chrono::milliseconds(4000);
        return r;
    });
    ASSERT_TRUE(server.ok());
    NSURLSession session(TrustingTestCA());
    NSMutableURLRequest req(server.baseURL());
    Result r = Send(session, req, /*cancelAtOnce=*/true);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(r.error->code(), NSURLErrorCancelled);
}
