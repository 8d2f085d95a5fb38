#pragma once
// The console of the bridge and the channel layer: one line per call, to
// standard error unless a sink is installed (tests read the lines). Lines
// never carry secrets, tokens or signed texts.
#include <functional>
#include <string>

namespace ztbridge {

void ConsoleLog(const std::string& line);
// Null restores standard error.
void SetConsoleSink(std::function<void(const std::string&)> sink);

// True when `text` is well-formed UTF-8.
bool IsValidUTF8(const std::string& text);

} // namespace ztbridge
