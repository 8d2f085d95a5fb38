#include "Platform/AdServices/AAAttribution.h"

#include "Platform/RunLoop/DispatchQueue.h"

namespace platform {

namespace {
std::mutex g_TokenMutex;
std::optional<std::string> g_Token;
int g_TokenRequests = 0;
} // namespace

void AAAttribution::scriptToken(std::optional<std::string> token)
{
    std::lock_guard<std::mutex> lock(g_TokenMutex);
    g_Token = std::move(token);
    g_TokenRequests = 0;
}

std::optional<std::string> AAAttribution::attributionTokenWithError(std::string* error)
{
    std::lock_guard<std::mutex> lock(g_TokenMutex);
    ++g_TokenRequests;
    if (!g_Token && error)
        *error = "The attribution token could not be generated.";
    return g_Token;
}

int AAAttribution::tokenRequests()
{
    std::lock_guard<std::mutex> lock(g_TokenMutex);
    return g_TokenRequests;
}

ADClient& ADClient::sharedClient()
{
    static ADClient* client = new ADClient();
    return *client;
}

void ADClient::script(Script script)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Script = std::move(script);
}

bool ADClient::respondsToRequestAttributionDetails() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Script.available;
}

void ADClient::requestAttributionDetailsWithBlock(std::function<void(std::optional<Value>, int)> block)
{
    Script s;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        s = m_Script;
    }
    DispatchQueue::Global().Async([block = std::move(block), s] {
        if (s.errorCode != 0)
            block(std::nullopt, s.errorCode);
        else
            block(s.details, 0);
    });
}

} // namespace platform
