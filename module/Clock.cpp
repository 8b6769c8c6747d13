/*
 * A replaceable clock whose standard instance reads the system's current local time.
 */
#include "module/Clock.h"

namespace kavro {

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

Clock &Clock::standard()
{
    static Clock system;
    return system;
}

} // namespace kavro
