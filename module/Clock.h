#pragma once

#include <QDateTime>

namespace kavro {

// The local clock the module compares server times with; tests install a fixed one.
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const;

    static Clock &instance();
    // Installs a clock (not owned; nullptr restores the system clock); returns the previous.
    static Clock *setInstance(Clock *clock);
};

} // namespace kavro
