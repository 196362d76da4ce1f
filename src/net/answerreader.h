#pragma once
// The answer to one request, read from the connection's bytes in whatever pieces
// they come: the head (interim answers included), then the body of a 2xx answer.
// It holds no socket, so any split of the bytes can be fed to it.

#include "net/bodyreader.h"
#include "net/fetcherror.h"
#include "net/responsehead.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace marovia::net::detail {

class AnswerReader {
public:
    explicit AnswerReader(qsizetype maxBodyBytes);

    // Takes the next bytes. Returns false when the answer cannot be read; failure()
    // then says why. Bytes after the answer's end are ignored.
    bool feed(QByteArrayView data);
    // The connection ended in order. Returns false when that cut the answer short.
    bool finishAtClose();

    bool headComplete() const { return head_.complete(); }
    const ResponseHead& head() const { return head_; }
    // Only a 2xx answer without a Location has its body read.
    bool wantsBody() const { return head_.isSuccess() && !head_.isRedirect(); }
    // The head is complete, and so is the body when one is wanted.
    bool done() const { return head_.complete() && (!wantsBody() || (body_ && body_->done())); }
    QByteArray takeBody() { return body_ ? body_->takeBody() : QByteArray(); }
    // Once the body has begun, its bytes may be read straight into it (see BodyReader).
    qsizetype bodyRoomFor(qsizetype wanted) const { return body_ && !failure_ ? body_->roomFor(wanted) : 0; }
    char* openBodyRoom(qsizetype count) { return body_->openRoom(count); }
    void keepBody(qsizetype received) { body_->keep(received); }
    const std::optional<FetchError>& failure() const { return failure_; }

private:
    bool takeHead(QByteArrayView& data);
    bool startBody();
    bool failBody();
    bool fail(FetchFailure kind, QString detail);

    qsizetype maxBodyBytes_;
    QByteArray headBytes_; // an unfinished head line
    qsizetype headReceived_ = 0;
    ResponseHead head_;
    std::optional<BodyReader> body_;
    std::optional<FetchError> failure_;
};

} // namespace marovia::net::detail
