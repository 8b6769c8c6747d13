#pragma once

#include <exception>

namespace kavro {

// A rule refused the operation and has already told the user why. The error guard of
// every export, slot and event handler swallows it without a second message.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

} // namespace kavro
