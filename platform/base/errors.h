#pragma once
#include <stdexcept>
#include <string>

// The one exception type of the platform layer. Its text is shown to the user as it stands
// (by the event guard), so it is a complete sentence naming the file or setting concerned.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// "Unable to write to %s" and friends: formats a message with one %s.
std::string formatMessage(const char* pattern, const std::string& argument);
