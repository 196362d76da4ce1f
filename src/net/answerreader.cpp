/*
 * Drives one answer from raw bytes to a finished body. The head is fed line by line to
 * ResponseHead; once it is complete, and if a body is wanted, a BodyReader is set up and gets the
 * remaining bytes of the same piece. The first failure is kept and makes later feed and
 * finishAtClose calls return false.
 */
#include "net/answerreader.h"

namespace marovia::net::detail {

namespace {

// A head longer than this is no honest answer's.
constexpr qsizetype kMaxHeadBytes = 256 * 1024;

} // namespace

AnswerReader::AnswerReader(qsizetype maxBodyBytes)
    : maxBodyBytes_(maxBodyBytes)
{
}

bool AnswerReader::feed(QByteArrayView data)
{
    if (failure_)
        return false;
    // takeHead shortens data to what follows the head, so the rest can go to the body below.
    if (!head_.complete() && !takeHead(data))
        return false;
    if (done() || data.isEmpty())
        return true;
    return body_->feed(data) || failBody();
}

bool AnswerReader::finishAtClose()
{
    if (failure_)
        return false;
    if (!head_.complete())
        return fail(FetchFailure::Malformed,
            headReceived_ == 0 ? QStringLiteral("connection closed without an answer")
                               : QStringLiteral("answer cut short in its head"));
    if (done())
        return true;
    return body_->finishAtClose() || failBody();
}

// Takes the head's lines from data and leaves what follows the head in it.
bool AnswerReader::takeHead(QByteArrayView& data)
{
    // Counts body bytes of the last piece too, but the limit is tested only while the head is
    // unfinished.
    headReceived_ += data.size();
    while (!head_.complete() && !data.isEmpty()) {
        const qsizetype end = data.indexOf('\n');
        if (end < 0) {
            headBytes_.append(data);
            data = {};
            break;
        }
        // A line split over two pieces is joined here before it is parsed.
        headBytes_.append(data.first(end + 1));
        data = data.sliced(end + 1);
        if (!head_.feed(headBytes_))
            return fail(FetchFailure::Malformed, head_.failure());
        headBytes_.clear();
    }
    if (!head_.complete()) {
        if (headReceived_ > kMaxHeadBytes)
            return fail(FetchFailure::Malformed, QStringLiteral("answer head too long"));
        return true;
    }
    // Reached once per answer, as feed stops calling takeHead when the head is complete.
    return !wantsBody() || startBody();
}

bool AnswerReader::startBody()
{
    if (!head_.hasValidCodings())
        return fail(FetchFailure::Malformed, QStringLiteral("answer chunked more than once"));
    if (!head_.hasValidLength())
        return fail(FetchFailure::Malformed, QStringLiteral("answer with an unusable Content-Length"));
    // An announced length over the cap fails before any of the body is read.
    if (head_.framing() == BodyFraming::Length && head_.contentLength() > maxBodyBytes_)
        return fail(FetchFailure::BodyTooLarge, QString::number(maxBodyBytes_));
    body_.emplace(head_.framing(), head_.contentLength(), maxBodyBytes_);
    return true;
}

bool AnswerReader::failBody()
{
    // Tells a body that is too big from one that is badly framed.
    if (body_->overCap())
        return fail(FetchFailure::BodyTooLarge, QString::number(maxBodyBytes_));
    return fail(FetchFailure::Malformed, body_->failure());
}

bool AnswerReader::fail(FetchFailure kind, QString detail)
{
    if (!failure_)
        failure_.emplace(kind, std::move(detail));
    return false;
}

} // namespace marovia::net::detail
