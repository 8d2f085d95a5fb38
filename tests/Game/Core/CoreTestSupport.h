#pragma once
// Shared helpers of the game utility tests: a hand-stepped game clock and a
// captured game log.
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/GameLog.h"

namespace gametest {

// Installs a game time source the test steps by hand; restores the default on exit.
class ManualGameTime {
public:
    ManualGameTime() { game::GameTime::SetSource([this] { return now; }); }
    ~ManualGameTime() { game::GameTime::SetSource(nullptr); }
    float now = 0.0f;
};

// Collects game log lines; restores the engine log on exit.
class CapturedLog {
public:
    CapturedLog()
    {
        game::GameLog::SetSink([this](game::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    }
    ~CapturedLog() { game::GameLog::SetSink(nullptr); }
    size_t Count(game::LogLevel level) const
    {
        size_t n = 0;
        for (const auto& l : lines)
            n += l.first == level;
        return n;
    }
    std::vector<std::pair<game::LogLevel, std::string>> lines;
};

} // namespace gametest
