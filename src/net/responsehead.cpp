/*
 * Reads the head of an HTTP answer one line at a time and works out how the body after it ends. In
 * feed(), a status of 0 means a status line is due; any other status means fields up to the blank
 * line. A field line waits in pendingField_ until the next line shows whether it is folded, then
 * takeField() stores what it recognises. A failure sticks, and framing() has its full meaning once
 * complete() is true.
 */
#include "net/responsehead.h"

#include <QList>

namespace marovia::net::detail {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "HTTP/" digit "." digit SP three digits, then SP and a reason phrase or nothing.
int parseStatusLine(QByteArrayView line)
{
    // The size test comes first because the indexing relies on it. In "HTTP/1.1 200 OK" the code
    // sits at offsets 9 to 11 and the space at 12.
    if (line.size() < 12 || !line.startsWith("HTTP/") || !isDigit(line[5]) || line[6] != '.'
        || !isDigit(line[7]) || line[8] != ' ')
        return -1;
    const QByteArrayView code = line.sliced(9, 3);
    for (char c : code) {
        if (!isDigit(c))
            return -1;
    }
    if (line.size() > 12 && line[12] != ' ')
        return -1;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

} // namespace

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

bool ResponseHead::feed(QByteArrayView line)
{
    // After a failure each further line returns false again; after completion lines are accepted
    // unread, so they cannot change the stored fields.
    if (complete_ || !failure_.isEmpty())
        return failure_.isEmpty();
    line = withoutLineEnd(line);
    if (status_ == 0)
        return startAnswer(line);
    if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
        // A folded line continues the previous field's value.
        if (!pendingField_.isEmpty())
            pendingField_ += ' ' + line.trimmed().toByteArray();
        return true;
    }
    // Must precede the blank-line test: the blank line is what releases the last field.
    takePendingField();
    if (line.isEmpty()) {
        // A 100 Continue is followed by the real answer.
        if (status_ == 100)
            status_ = 0;
        else
            complete_ = true;
        return true;
    }
    pendingField_ = line.toByteArray();
    return true;
}

void ResponseHead::takePendingField()
{
    if (!pendingField_.isEmpty())
        takeField(pendingField_);
    pendingField_.clear();
}

bool ResponseHead::isRedirect() const
{
    return (status_ >= 300 && status_ < 400 && status_ != 304) || !location_.isEmpty();
}

bool ResponseHead::startAnswer(QByteArrayView statusLine)
{
    const int status = parseStatusLine(statusLine);
    // Catches the -1 of a malformed line and codes such as 099, so no accepted status is 0, the
    // value that makes feed() expect a status line.
    if (status < 100)
        return reject(QStringLiteral("malformed status line"));
    if (status < 200 && status != 100)
        return reject(QStringLiteral("interim answer %1").arg(status));
    status_ = status;
    // Fields of a preceding 100 answer must not carry over into the real one.
    location_.clear();
    contentType_.clear();
    hasContentType_ = false;
    pendingField_.clear();
    transferCoding_.clear();
    contentLength_.reset();
    lengthInvalid_ = false;
    chunkedCount_ = 0;
    return true;
}

void ResponseHead::takeField(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name.compare("Location", Qt::CaseInsensitive) == 0)
        location_ = value;
    else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
        // Of two Content-Type fields the first decides.
        if (!hasContentType_)
            contentType_ = value;
        hasContentType_ = true;
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        // "5, 5": a list of equal values is one length.
        for (const QByteArray& part : value.split(','))
            takeLength(part.trimmed());
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        for (const QByteArray& coding : value.split(',')) {
            if (coding.trimmed().compare("chunked", Qt::CaseInsensitive) == 0)
                ++chunkedCount_;
        }
        // The last coding settles the framing: "gzip, chunked" leaves "chunked", while "chunked,
        // gzip" leaves "gzip" and is read until the connection closes.
        const QByteArray last = value.mid(value.lastIndexOf(',') + 1).trimmed();
        // "identity" is no transfer coding: the body is framed as if none were named.
        if (!last.isEmpty() && last.compare("identity", Qt::CaseInsensitive) != 0)
            transferCoding_ = last.toLower();
    }
}

void ResponseHead::takeLength(QByteArrayView value)
{
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the sum cannot overflow.
    bool ok = !value.isEmpty() && value.size() <= 18;
    qint64 length = 0;
    for (qsizetype i = 0; ok && i < value.size(); ++i) {
        ok = isDigit(value[i]);
        length = length * 10 + (value[i] - '0');
    }
    if (!ok || (contentLength_ && *contentLength_ != length))
        lengthInvalid_ = true;
    else
        contentLength_ = length;
}

BodyFraming ResponseHead::framing() const
{
    if (status_ == 204 || status_ == 304)
        return BodyFraming::None;
    // A transfer coding outranks Content-Length when both are present.
    if (!transferCoding_.isEmpty())
        return transferCoding_ == "chunked" ? BodyFraming::Chunked : BodyFraming::UntilClose;
    if (contentLength_)
        return BodyFraming::Length;
    return BodyFraming::UntilClose;
}

bool ResponseHead::reject(QString reason)
{
    failure_ = std::move(reason);
    return false;
}

} // namespace marovia::net::detail
