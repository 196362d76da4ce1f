#pragma once
// What a lookup gives, and when that is its fallback, why.

#include <QString>

namespace marovia::lookups {

template <typename T> struct Outcome {
    T value; // exactly what the plain lookup returns, the fallback ("0" / 0) included
    QString reason; // empty for a real answer; otherwise why value is the fallback, short Simplified Chinese
    bool failed() const { return !reason.isEmpty(); }
};

} // namespace marovia::lookups
