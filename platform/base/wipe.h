#pragma once
#include <string>
#include <string.h>   // explicit_bzero

// Overwrites a password (or anything made from one) in memory and empties the string, in a way
// the compiler may not leave out because the string is not read again.
inline void wipeSecret(std::string& s) noexcept
{
    explicit_bzero(s.data(), s.size());
    s.clear();
}
