#pragma once

// What the benchmark mains share: the clock, the median of a run, and the test cluster check.
#include "TestDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// False, with the reason on stderr, when the KAVRO_* variables name no usable cluster.
inline bool clusterAvailable()
{
    QString why;
    if (TestDatabase::available(&why))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return false;
}

// False, with the reason on stderr, when the database could not be cloned for the run.
inline bool cloned(const TestDatabase &db)
{
    if (db.isValid())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(db.errorString()));
    return false;
}

} // namespace bench
