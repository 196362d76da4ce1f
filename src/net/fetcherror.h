#pragma once
// Why a page fetch gave no page: a kind and the detail a user or a developer needs
// (the host, the status, the Location, the wait that ran out, what was wrong).

#include <QString>

#include <stdexcept>

namespace marovia::net {

enum class FetchFailure {
    BadAddress, // detail: the address
    NameNotFound, // detail: the host
    ConnectionRefused, // detail: the host
    ConnectLimit, // detail: the host
    NetworkError, // detail: what the system said
    Tls, // detail: the certificate's complaint
    Proxy, // detail: the user's text, naming the proxy
    Status, // detail: the status code
    RedirectNotFollowed, // detail: the Location
    RedirectOverLimit, // detail: the last Location
    RedirectDowngrade, // detail: the Location
    BadRedirect, // detail: the Location
    ReadTimeout, // detail: the bound in milliseconds
    Deadline, // detail: the bound in milliseconds
    Malformed, // detail: what was wrong
    BodyTooLarge, // detail: the cap in bytes
    Cancelled, // detail: none; the user stopped the wait
};

class FetchError : public std::runtime_error {
public:
    FetchError(FetchFailure kind, QString detail, int status = 0, QString location = {});

    FetchFailure kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    // The answer's status for Status and RedirectNotFollowed; 0 otherwise.
    int status() const { return status_; }
    // The Location refused for RedirectNotFollowed.
    const QString& location() const { return location_; }

private:
    FetchFailure kind_;
    QString detail_;
    int status_ = 0;
    QString location_;
};

// A short Simplified-Chinese text for users: "HTTP 404", "请求超时（1000 毫秒）".
QString userText(const FetchError& error);

// The kind's name for logs: "status", "read time-out".
const char* kindName(FetchFailure kind);

} // namespace marovia::net
