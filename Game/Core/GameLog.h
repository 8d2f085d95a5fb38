#pragma once
// The game code's log: every line reaches the engine log (Log, Warning or
// Error entries) unless a sink is installed (tests capture lines that way).
#include <functional>
#include <string>

namespace game {

enum class LogLevel { Info, Warning, Error };

class GameLog {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    // Writes the fixed check-failed text as an Error entry when condition is false.
    static void Check(bool condition);

    // Replaces where lines go; an empty sink restores the engine log.
    static void SetSink(Sink sink);

private:
    static void Write(LogLevel level, const std::string& message);
};

// Game time in seconds at the start of the current frame. The player sets the
// source to the engine's scaled frame time; until then a monotonic clock
// since first use stands in.
class GameTime {
public:
    using Source = std::function<float()>;
    static float Now();
    static void SetSource(Source source);
};

} // namespace game
