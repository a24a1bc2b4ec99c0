/*
 * Puts the argument in place of the first %s; a pattern without one comes back unchanged.
 */
#include "platform/base/errors.h"

std::string formatMessage(const char* pattern, const std::string& argument)
{
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}
