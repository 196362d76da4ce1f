#include "net/cancellation.h"

namespace marovia::net {

namespace {
thread_local const FetchCancellation* current = nullptr;
thread_local const EveryFetchCancellation* everyFetch = nullptr;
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
    : outer_(everyFetch)
{
    everyFetch = this;
}

EveryFetchCancellation::~EveryFetchCancellation()
{
    everyFetch = outer_;
}

bool isEveryFetchCancelled()
{
    return everyFetch && everyFetch->isCancelled();
}

void throwIfCancelled()
{
    if (isEveryFetchCancelled() || (current && current->isCancelled()))
        throw FetchCancelled();
}

} // namespace marovia::net
