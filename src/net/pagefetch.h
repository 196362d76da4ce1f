#pragma once
// One HTTP GET over plain HTTP or TLS with a fresh client: nothing carries over between
// requests. While the request waits, the window system keeps running: the caller
// blocks, pending events are processed, and a handler started meanwhile runs
// nested and finishes before this fetch returns.

#include "net/fetcherror.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

#include <optional>
#include <span>

Q_DECLARE_LOGGING_CATEGORY(lcNet)

namespace marovia::net {

inline constexpr char kDefaultUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr int kConnectLimitMs = 120'000;
// A wait that the caller leaves unbounded is bounded here, so that a server that
// accepts the connection and then stays silent cannot hold a caller for ever.
inline constexpr int kUnboundedWaitLimitMs = 30'000;
inline constexpr qsizetype kMaxBodyBytes = qsizetype(64) * 1024 * 1024;
inline constexpr int kRedirectLimit = 15;
// One fetch may take at most this long from its first request sent to the end of
// its body, however the answer trickles in.
inline constexpr int kAnswerDeadlineMs = 60'000;

enum class Decoding {
    CodePage, // the system's ANSI code page
    Declared, // UTF-8 when Content-Type says so, otherwise Latin-1
    Utf8, // UTF-8 whatever the answer declares
};

struct FetchOptions {
    bool sendUserAgent = true;
    std::optional<int> readTimeoutMs {}; // bound of one wait for data; none: kUnboundedWaitLimitMs
    bool followRedirects = false;
    Decoding decoding = Decoding::CodePage;
    int answerDeadlineMs = kAnswerDeadlineMs; // from the request sent to the end of the body
    std::optional<int> wholeDeadlineMs {}; // the whole fetch, name lookup and connect included
    // The options stay a literal type: these two point at the caller's text for the call.
    QByteArrayView userAgent {}; // sent in place of kDefaultUserAgent when set and sendUserAgent holds
    std::span<const QPair<QByteArray, QByteArray>> headers {}; // sent after the usual ones, in this order
    bool redirectsWithinHost = false; // with followRedirects: one to another host is not followed
};

// Every outcome other than a 2xx answer (or the redirect limit reached while
// following) raises FetchError.

struct FetchedBody {
    QByteArray bytes;
    QByteArray contentType; // of the final answer
    int status = 200; // of the final answer
    QString location; // of the last redirect followed
    // Set when the body is empty because the redirect limit was reached: no error
    // is raised then, but the caller may still tell why nothing came.
    std::optional<FetchError> emptyBecause;
};

struct FetchedPage {
    QString text;
    std::optional<FetchError> emptyBecause;
};

// The body decoded as the decoding says.
FetchedPage decodedPage(const FetchedBody& body, Decoding decoding);

// Fetches http://host + target. host may carry ":port", and "https://" or "http://"
// before it; without one the fetch is plain HTTP. The target is sent as
// given where every character may stand in a request target; other characters
// are percent-encoded as UTF-8.
FetchedBody fetchBytes(const QString& host, const QString& target, const FetchOptions& options);

// fetchBytes, decoded as the options say.
QString fetchPage(const QString& host, const QString& target, const FetchOptions& options);
FetchedPage fetchDecodedPage(const QString& host, const QString& target, const FetchOptions& options);

// Test seam: shortens the bound of a wait the caller leaves unbounded; 0 restores
// kUnboundedWaitLimitMs.
void setUnboundedWaitLimit(int ms);

// The request target as it goes out on the wire.
QByteArray encodeRequestTarget(const QString& target);

// Percent-encodes a query value: letters, digits and "-._~" stay, all else is
// percent-encoded as UTF-8.
QString encodeQueryValue(const QString& value);

namespace detail {
struct Address;
struct HopRequest;

// The limits of one fetch, running from its start across all its hops.
struct FetchDeadlines {
    explicit FetchDeadlines(const FetchOptions& options);
    QDeadlineTimer answerDeadline { QDeadlineTimer::Forever };
    QDeadlineTimer wholeDeadline { QDeadlineTimer::Forever };
};

// One hop of the fetch to the address, under the options' waits and the fetch's deadlines.
HopRequest hopRequest(const Address& address, const FetchOptions& options, FetchDeadlines& deadlines);
} // namespace detail

} // namespace marovia::net
