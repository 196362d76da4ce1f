#pragma once
// A way for the user interface to abandon the fetch that is waiting. While a
// FetchCancelScope lives, every fetch on this thread ends with FetchCancelled as soon
// as the scope's cancellation is raised, also the fetches that start after it.
// Quitting raises the program's EveryFetchCancellation: then every fetch of the thread
// ends at once, whatever scope it runs in, and none starts any more.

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
    // Also once every fetch is cancelled.
    bool isCancelled() const;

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

// The thread's one for as long as it lives (the program's main window holds it).
class EveryFetchCancellation {
public:
    EveryFetchCancellation();
    ~EveryFetchCancellation();
    EveryFetchCancellation(const EveryFetchCancellation&) = delete;
    EveryFetchCancellation& operator=(const EveryFetchCancellation&) = delete;

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    const EveryFetchCancellation* outer_;
    bool cancelled_ = false;
};

// True once the thread's EveryFetchCancellation is raised.
bool isEveryFetchCancelled();

// Throws FetchCancelled when the innermost scope's cancellation is raised, or every fetch's.
void throwIfCancelled();

} // namespace marovia::net
