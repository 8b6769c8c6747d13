#include "module/Clock.h"

namespace kavro {

namespace {
Clock *installed = nullptr;
}

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

Clock &Clock::instance()
{
    static Clock system;
    return installed ? *installed : system;
}

Clock *Clock::setInstance(Clock *clock)
{
    Clock *previous = installed;
    installed = clock;
    return previous;
}

} // namespace kavro
