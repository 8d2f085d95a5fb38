#pragma once
// Console lines copied to the system log. The log daemon's datagram socket is
// connected once, on the first line, and that connection carries every later
// line; when it cannot be opened, lines are left out of the system log (they
// still reach standard output) instead of retrying for each line.
#include <cstdarg>
#include <string>

// Formats one line and sends it with the given syslog priority (facility and
// level). Safe to call from any thread.
void SystemLogWrite(int priority, const char* format, va_list args);

// The daemon's socket ("/dev/log" unless changed). Changing it closes the
// current connection; the next line connects to the new path.
void SystemLogSetSocketPath(const std::string& path);
