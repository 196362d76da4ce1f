#pragma once
// The system's font configuration, read ahead on a thread of its own at start-up.

#include <thread>

namespace marovia::platform {

// Reads the system's font configuration on a thread of its own, so that it is ready
// when the first window asks for its fonts: start it before the application object
// is built, which takes about as long, and finish() before the first window. The
// destructor finishes too. Where the system keeps no such configuration (Windows) it
// does nothing.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();
    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

    void finish();

private:
    std::thread reader_;
};

} // namespace marovia::platform
