#pragma once
// The platform's game service as this build sees it. There is no Game Center
// here: the local-player class is absent unless a host (a test) says
// otherwise. Every operation asked of the service is recorded in order so the
// engine side can be checked. Without the class every operation fails at once
// on the calling thread; with it, operations, authentications and leaderboard
// score loads finish when the host completes them, from any thread, as the
// platform's completion handlers do.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GameKit
{
// Whether the platform's local-player class exists (false on this platform).
bool LocalPlayerClassExists();
void SetLocalPlayerClassExists(bool exists);

struct LocalPlayer
{
    bool authenticated = false;
    bool underage = false;
    std::string alias;
    std::string playerID;
};
// The local player's state; only meaningful while the class exists.
LocalPlayer GetLocalPlayer();
void SetLocalPlayer(const LocalPlayer& player);

// One recorded operation: its name and its arguments as texts.
struct RecordedCall
{
    std::string operation;
    std::vector<std::string> arguments;
    bool operator==(const RecordedCall&) const = default;
};
void Record(std::string operation, std::vector<std::string> arguments = {});
std::vector<RecordedCall> TakeRecordedCalls();

// An asynchronous operation (loading friends, reporting a score, ...): recorded,
// then `done` runs with false at once when the local-player class is absent,
// else when the host completes the pending operations.
void Perform(std::string operation, std::vector<std::string> arguments, std::function<void(bool succeeded)> done);
// Finishes every operation in flight, in the order asked, from the calling thread.
void CompletePendingOperations(bool succeeded);

// Sets the local player's authenticate handler (recorded as "authenticate");
// it runs when the host completes the authentication.
void SetAuthenticateHandler(std::function<void(bool authenticated, const std::string& error)> handler);
// Ends the authentication in flight: the player's flag becomes `authenticated`
// and the handler (kept for later authentications) runs on the calling thread.
void CompleteAuthentication(bool authenticated, const std::string& error);

// A platform leaderboard: reference counted, created with one reference.
class Leaderboard
{
public:
    explicit Leaderboard(std::vector<std::string> playerIDs);
    void Retain();
    void Release(); // frees it with the last reference

    std::vector<std::string> playerIDs;
    std::string identifier;
    int32_t timeScope = 0;
    int32_t playerScope = 0;
    int32_t rangeLocation = 0;
    int32_t rangeLength = 0;
    bool IsLoading() const { return m_Loading.load(); }
    // Starts loading the scores; `done` runs (on the completing thread) when the
    // host completes the load.
    void LoadScores(std::function<void(bool succeeded)> done);

private:
    ~Leaderboard() = default;
    friend void CompletePendingLoads(bool succeeded);
    std::atomic<int> m_References{1};
    std::atomic<bool> m_Loading{false};
};
// Leaderboards alive now (created and not released for the last time).
int LiveLeaderboards();
// Finishes every score load in flight, from the calling thread.
void CompletePendingLoads(bool succeeded);
} // namespace GameKit
