#pragma once
// Errors crossing from Lua into C++.
#include <stdexcept>
#include <string>

namespace platform {

// A Lua error that reached C++ code: the Lua message and the Lua traceback at
// the point where it was raised.
class LuaException : public std::runtime_error {
public:
    LuaException(std::string message, std::string traceback)
        : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
          message_(std::move(message)), traceback_(std::move(traceback)) {}

    const std::string& Message() const noexcept { return message_; }
    const std::string& Traceback() const noexcept { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

}  // namespace platform
