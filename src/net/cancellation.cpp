#include "net/cancellation.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace marovia::net {

namespace {
// The scope a fetch starting now belongs to.
thread_local const FetchCancellation* current = nullptr;
// Usually the main window's alone; windows need not end in the order they were made.
thread_local std::vector<const EveryFetchCancellation*> everyFetch;
} // namespace

bool FetchCancellation::isCancelled() const
{
    return cancelled_ || isEveryFetchCancelled();
}

FetchCancelScope::FetchCancelScope(const FetchCancellation& cancellation)
    : outer_(current)
{
    current = &cancellation;
}

FetchCancelScope::~FetchCancelScope()
{
    current = outer_;
}

EveryFetchCancellation::EveryFetchCancellation()
{
    everyFetch.push_back(this);
}

EveryFetchCancellation::~EveryFetchCancellation()
{
    std::erase(everyFetch, this);
}

bool isEveryFetchCancelled()
{
    return std::any_of(everyFetch.cbegin(), everyFetch.cend(),
        [](const EveryFetchCancellation* cancellation) { return cancellation->isCancelled(); });
}

OutsideAnyRun::OutsideAnyRun()
    : within_(current)
{
    current = nullptr;
}

OutsideAnyRun::~OutsideAnyRun()
{
    current = within_;
}

CarriedCancellation::CarriedCancellation()
    : carried_(current)
{
}

void CarriedCancellation::throwIfCancelled() const
{
    if (isEveryFetchCancelled() || (carried_ && carried_->isCancelled()))
        throw FetchCancelled();
}

void CarriedCancellation::waitForEvents() const
{
    const OutsideAnyRun outside;
    // Not a QEventLoop: quit() ends every running QEventLoop, which must not cut the
    // fetch short.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace marovia::net
