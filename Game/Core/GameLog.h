#pragma once
// The game code's log: every line reaches the engine log (Log, Warning or
// Error entries) unless a sink is installed (tests capture lines that way).
#include <functional>
#include "Game/Core/SourceLocation.h"
#include <string>

namespace game {

enum class LogLevel { Info, Warning, Error };

class GameLog {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // The decorated info line the game writes from handlers, UI and modules.
    static void Info(const std::string& message);
    // The message with the caller's location (plain or alternate pattern).
    static void Log(const std::string& message, bool alternate = false,
                    SourceLocation where = SourceLocation::current());
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    // Writes the fixed check-failed text as an Error entry when condition is false.
    static void Check(bool condition);
    // Timing: start sets the mark; otherwise reports the game seconds since
    // the last mark or report and starts a new interval.
    static void Mark(const std::string& label, bool start);
    // "<file>:<line>" of a calling place (the file name without folders).
    static std::string CallerLocation(SourceLocation where = SourceLocation::current());

    // Replaces where lines go; an empty sink restores the engine log.
    static void SetSink(Sink sink);

private:
    static void Write(LogLevel level, const std::string& message);
    // Game time of the last timing mark or report; 0 until the first mark.
    static inline float lastMark = 0.0f;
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
