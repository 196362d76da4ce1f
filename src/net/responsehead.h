#pragma once
// The head of the answer to one request, taken line by line as it arrives, interim
// (1xx) answers included, and how the body that follows it is framed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace marovia::net::detail {

// The line without the CR and LF bytes at its end (a lone LF ends a line too).
QByteArrayView withoutLineEnd(QByteArrayView line);

enum class BodyFraming {
    None, // no body: 204, 304
    Length, // Content-Length bytes
    Chunked, // chunked transfer coding
    UntilClose, // everything up to the end of the connection
};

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

    // Of a complete head. A Content-Length that is no plain number, or two that
    // differ, leave the body's end unknown: the answer cannot be read.
    BodyFraming framing() const;
    bool hasValidLength() const { return !lengthInvalid_; }
    // Chunked applied twice would leave the body still chunked once read.
    bool hasValidCodings() const { return chunkedCount_ <= 1; }
    qint64 contentLength() const { return contentLength_.value_or(0); }

private:
    bool startAnswer(QByteArrayView statusLine);
    void takeField(QByteArrayView line);
    void takePendingField();
    void takeLength(QByteArrayView value);
    bool reject(QString reason);

    int status_ = 0;
    bool complete_ = false;
    QByteArray location_;
    QByteArray contentType_;
    bool hasContentType_ = false;
    QByteArray pendingField_; // the last field line, until it is known not to be folded
    QByteArray transferCoding_; // the last transfer coding named
    std::optional<qint64> contentLength_;
    bool lengthInvalid_ = false;
    int chunkedCount_ = 0;
    QString failure_;
};

} // namespace marovia::net::detail
