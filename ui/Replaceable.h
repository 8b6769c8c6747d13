#pragma once

#include <utility>

namespace kavro {

// A service of the module that tests (or a host) may replace: the prompt service, the file
// chooser, the desktop opener, the clock. The service class derives from
// Replaceable<itself> and defines `static Service &standard()`, the module's own one.
template <class Service>
class Replaceable
{
public:
    // The installed service, else the standard one.
    static Service &instance() { return s_installed ? *s_installed : Service::standard(); }
    // Installs a service (not owned; nullptr restores the standard one) and returns the
    // previous one.
    static Service *setInstance(Service *service) { return std::exchange(s_installed, service); }

private:
    static inline Service *s_installed = nullptr;
};

} // namespace kavro
