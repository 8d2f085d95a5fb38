#include "Platform/GameKit/GameKit.h"

#include <mutex>
#include <utility>

namespace GameKit
{
namespace
{
struct PendingLoad
{
    Leaderboard* leaderboard;
    std::function<void(bool)> done;
};

struct PendingOperation
{
    std::function<void(bool)> done;
};

struct State
{
    std::mutex mutex;
    bool classExists = false;
    LocalPlayer player;
    std::vector<RecordedCall> calls;
    std::vector<PendingLoad> loads;
    std::vector<PendingOperation> operations;
    std::function<void(bool, const std::string&)> authenticateHandler;
    int liveLeaderboards = 0;
};

State& Get()
{
    static State state;
    return state;
}
} // namespace

bool LocalPlayerClassExists()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().classExists;
}

void SetLocalPlayerClassExists(bool exists)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().classExists = exists;
}

LocalPlayer GetLocalPlayer()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().player;
}

void SetLocalPlayer(const LocalPlayer& player)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().player = player;
}

void Record(std::string operation, std::vector<std::string> arguments)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().calls.push_back(RecordedCall{std::move(operation), std::move(arguments)});
}

std::vector<RecordedCall> TakeRecordedCalls()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return std::exchange(Get().calls, {});
}

void Perform(std::string operation, std::vector<std::string> arguments, std::function<void(bool)> done)
{
    bool available;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        Get().calls.push_back(RecordedCall{std::move(operation), std::move(arguments)});
        available = Get().classExists;
        if (available)
            Get().operations.push_back(PendingOperation{std::move(done)});
    }
    if (!available && done)
        done(false);
}

void CompletePendingOperations(bool succeeded)
{
    std::vector<PendingOperation> operations;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        operations.swap(Get().operations);
    }
    for (PendingOperation& operation : operations)
        if (operation.done)
            operation.done(succeeded);
}

void SetAuthenticateHandler(std::function<void(bool, const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().calls.push_back(RecordedCall{"authenticate", {}});
    Get().authenticateHandler = std::move(handler);
}

void CompleteAuthentication(bool authenticated, const std::string& error)
{
    std::function<void(bool, const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        Get().player.authenticated = authenticated;
        handler = Get().authenticateHandler;
    }
    if (handler)
        handler(authenticated, error);
}

Leaderboard::Leaderboard(std::vector<std::string> ids) : playerIDs(std::move(ids))
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    ++Get().liveLeaderboards;
}

void Leaderboard::Retain() { m_References.fetch_add(1); }

void Leaderboard::Release()
{
    if (m_References.fetch_sub(1) != 1)
        return;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        --Get().liveLeaderboards;
    }
    delete this;
}

void Leaderboard::LoadScores(std::function<void(bool)> done)
{
    Retain(); // a load in flight keeps its leaderboard, as the platform does
    m_Loading.store(true);
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().loads.push_back(PendingLoad{this, std::move(done)});
}

int LiveLeaderboards()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().liveLeaderboards;
}

void CompletePendingLoads(bool succeeded)
{
    std::vector<PendingLoad> loads;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        loads.swap(Get().loads);
    }
    for (PendingLoad& load : loads)
    {
        load.leaderboard->m_Loading.store(false);
        if (load.done)
            load.done(succeeded);
        load.leaderboard->Release();
    }
}
} // namespace GameKit
