#pragma once
// A way for the user interface to abandon the fetch that is waiting. While a
// FetchCancelScope lives, every fetch on this thread ends with FetchCancelled as soon
// as the scope's cancellation is raised, also the fetches that start after it.

#include "net/fetcherror.h"

namespace marovia::net {

class FetchCancelled : public FetchError {
public:
    FetchCancelled()
        : FetchError(FetchFailure::Cancelled, QString())
    {
    }
};

class FetchCancellation {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

class FetchCancelScope {
public:
    explicit FetchCancelScope(const FetchCancellation& cancellation);
    ~FetchCancelScope();
    FetchCancelScope(const FetchCancelScope&) = delete;
    FetchCancelScope& operator=(const FetchCancelScope&) = delete;

private:
    const FetchCancellation* outer_;
};

// Throws FetchCancelled when the innermost scope's cancellation is raised.
void throwIfCancelled();

} // namespace marovia::net
