#pragma once

#include "ui/Replaceable.h"

#include <QDateTime>

namespace kavro {

// The local clock the module compares server times with; tests install a fixed one.
class Clock : public Replaceable<Clock>
{
public:
    virtual ~Clock();
    virtual QDateTime now() const;

    // The system clock, when no test installed another one.
    static Clock &standard();
};

} // namespace kavro
