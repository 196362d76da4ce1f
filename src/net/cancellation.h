#pragma once
// A way for the user interface to abandon the fetches of one run. While a
// FetchCancelScope lives, the fetches started on this thread carry its cancellation and
// end with FetchCancelled as soon as it is raised, also the fetches that start after it.
// A handler that runs while such a fetch waits starts outside the fetch's scope: its own
// fetches belong to no run of the waiting one's.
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

// Raising one ends every fetch of the thread for as long as it lives (the program's main
// window holds one).
class EveryFetchCancellation {
public:
    EveryFetchCancellation();
    ~EveryFetchCancellation();
    EveryFetchCancellation(const EveryFetchCancellation&) = delete;
    EveryFetchCancellation& operator=(const EveryFetchCancellation&) = delete;

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

// True once the thread's EveryFetchCancellation is raised.
bool isEveryFetchCancelled();

// While one lives, fetches that start belong to no run: a lookup that lets pending events
// run between its fetches opens one, so that a handler started then is not ended by the
// run's Stop.
class OutsideAnyRun {
public:
    OutsideAnyRun();
    ~OutsideAnyRun();
    OutsideAnyRun(const OutsideAnyRun&) = delete;
    OutsideAnyRun& operator=(const OutsideAnyRun&) = delete;

private:
    const FetchCancellation* within_;
};

// What one fetch carries from its start: the cancellation of the scope it started in.
class CarriedCancellation {
public:
    CarriedCancellation();

    // Throws FetchCancelled when the carried cancellation is raised, or every fetch's.
    void throwIfCancelled() const;
    // Processes pending events, waiting for one when there is none, outside this
    // fetch's scope.
    void waitForEvents() const;

private:
    const FetchCancellation* carried_;
};

} // namespace marovia::net
