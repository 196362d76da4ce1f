#pragma once
// The head of the answer to one request as libcurl hands it over line by line,
// interim (1xx) answers included.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace marovia::net::detail {

class ResponseHead {
public:
    // Takes one line with its line end. Returns false when the answer cannot be
    // accepted; failure() then says why. Lines after the final head (chunked
    // trailers) are ignored.
    bool feed(QByteArrayView line);

    bool complete() const { return complete_; }
    int status() const { return status_; }
    bool isSuccess() const { return status_ >= 200 && status_ < 300; }
    // A 3xx other than 304, or any answer that names a Location.
    bool isRedirect() const;
    const QByteArray& location() const { return location_; }
    const QByteArray& contentType() const { return contentType_; }
    const QString& failure() const { return failure_; }

private:
    bool startAnswer(QByteArrayView statusLine);
    void takeField(QByteArrayView line);
    bool reject(QString reason);

    int status_ = 0;
    bool complete_ = false;
    QByteArray location_;
    QByteArray contentType_;
    QString failure_;
};

} // namespace marovia::net::detail
