#pragma once
// What a lookup gives, and when that is its fallback, why.

#include <QString>

#include <functional>

namespace marovia::lookups {

template <typename T> struct Outcome {
    T value; // exactly what the plain lookup returns, the fallback ("0" / 0) included
    QString reason; // empty for a real answer; otherwise why value is the fallback, short Simplified Chinese
    bool retired = false; // not asked: the service is gone; value empty, no reason
    bool failed() const { return !reason.isEmpty(); }
};

// Lets pending window messages be processed after a lookup that asks for it; the run
// passes the application's services, the default is the application's own event loop.
using MessagePump = std::function<void()>;

} // namespace marovia::lookups
