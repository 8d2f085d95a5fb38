#pragma once
// Error objects of the stand-in: a domain, a code and user information.
#include <map>
#include <memory>
#include <string>

namespace platform {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

// URL loading error codes the stand-in produces.
enum : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
};

class NSError {
public:
    NSError(std::string domain, long code, std::map<std::string, std::string> userInfo = {})
        : m_Domain(std::move(domain)), m_Code(code), m_UserInfo(std::move(userInfo)) {}

    static std::shared_ptr<NSError> errorWithDomain(std::string domain, long code,
                                                    std::map<std::string, std::string> userInfo = {})
    {
        return std::make_shared<NSError>(std::move(domain), code, std::move(userInfo));
    }

    const std::string& domain() const { return m_Domain; }
    long code() const { return m_Code; }
    const std::map<std::string, std::string>& userInfo() const { return m_UserInfo; }
    // The description key when given, else a text built from domain and code.
    std::string localizedDescription() const
    {
        auto it = m_UserInfo.find(NSLocalizedDescriptionKey);
        if (it != m_UserInfo.end())
            return it->second;
        return "The operation couldn't be completed. (" + m_Domain + " error " + std::to_string(m_Code) + ".)";
    }
    std::string localizedFailureReason() const
    {
        auto it = m_UserInfo.find(NSLocalizedFailureReasonErrorKey);
        return it == m_UserInfo.end() ? std::string() : it->second;
    }

private:
    std::string m_Domain;
    long m_Code;
    std::map<std::string, std::string> m_UserInfo;
};

using NSErrorPtr = std::shared_ptr<NSError>;

} // namespace platform
