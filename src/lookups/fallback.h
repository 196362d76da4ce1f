#pragma once
// The lookups' shared way of turning a failure into its reason and logging it.

#include "lookups/outcome.h"
#include "net/pagefetch.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcLookups)

namespace marovia::lookups {

// A page that came but did not hold the two markers.
QString noCountReason();

// A page whose match is no number where one is needed.
QString notANumberReason(const QString& text);

// The reason of the exception being handled (call inside a catch block).
QString currentFailureReason();

// The reason of an empty page: why the fetch gave nothing, or else that the markers were missing.
QString emptyPageReason(const net::FetchedPage& page);

// Logs a lookup that gives its fallback.
void logFallback(const char* lookup, const QString& reason);

// Lets pending messages run after a lookup. A handler that runs then starts outside the
// run: the run's Stop leaves a lookup it starts going.
void processMessagesOutsideTheRun(const MessagePump& processMessages);

} // namespace marovia::lookups
