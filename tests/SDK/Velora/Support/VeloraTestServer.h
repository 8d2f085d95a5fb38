#pragma once
// The Velora server for tests: HTTPS on 127.0.0.1 (ephemeral port) with the
// test CA. It opens each request body (the AES-256-CBC body of encrypted
// actions, with its own OpenSSL code, or the form of plain ones), records the
// action and its parameters, and answers from a per-action table in the
// server's form {"code", "data", "msg"}, encrypting where the request was.
// Shared by every Velora test that talks to the server.
#include "LoopbackServer.h"

#include "Platform/Foundation/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class VeloraTestServer {
public:
    struct Action {
        std::string path;         // e.g. "v1/Login/autoLogin"
        bool encrypted = false;
        platform::Value params;   // the opened body
    };

    // Test values of the body cipher (the product has none built in).
    static const std::string& Key();
    static const std::string& IVHex();

    VeloraTestServer();
    ~VeloraTestServer();
    bool ok() const { return m_Server && m_Server->ok(); }
    // Points the SDK at this server: base URL, body cipher, trusted CA.
    void configureSDK(double requestTimeout = 5) const;
    // Restores the SDK's default session (call before the server goes away).
    static void unconfigureSDK();

    // The answer to an action; unknown actions get code 404.
    void answer(const std::string& path, const platform::Value& data, int code = 200,
                const std::string& msg = "ok");
    std::vector<Action> actions() const;
    std::vector<Action> actions(const std::string& path) const;

    // Opens an encrypted body; null when it does not open.
    static platform::Value openBody(const std::string& body);

private:
    CannedResponse Serve(const RecordedRequest& request);
    std::unique_ptr<LoopbackServer> m_Server;
    mutable std::mutex m_Mutex;
    std::map<std::string, platform::Value> m_Answers;
    std::vector<Action> m_Actions;
};

} // namespace testsupport
