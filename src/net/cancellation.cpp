#include "net/cancellation.h"

namespace marovia::net {

namespace {
thread_local const FetchCancellation* current = nullptr;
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

void throwIfCancelled()
{
    if (current && current->isCancelled())
        throw FetchCancelled();
}

} // namespace marovia::net
