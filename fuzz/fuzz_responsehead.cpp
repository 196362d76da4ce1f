// The response-head parser of the page fetch, fed line by line as the connection
// delivers the head, against a plain reading of the same lines.

#include "fuzzcheck.h"
#include "net/responsehead.h"

#include <QList>
#include <QRegularExpression>

using namespace marovia;
using net::detail::ResponseHead;

#include <utility>

namespace {

struct Expected {
    bool rejected = false;
    bool complete = false;
    int status = 0;
    QByteArray location;
    QByteArray contentType;
    bool seenContentType = false;
    QList<QByteArray> lengths;
    QByteArray pending; // the last field line, until the next line shows it is not folded
};

// A Content-Length is usable when every one given is the same plain number.
bool lengthsUsable(const QList<QByteArray>& lengths)
{
    static const QRegularExpression number(QStringLiteral("\\A[0-9]{1,18}\\z"));
    for (const QByteArray& length : lengths) {
        if (!number.match(QString::fromLatin1(length)).hasMatch()
            || length.toLongLong() != lengths.front().toLongLong())
            return false;
    }
    return true;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

int statusCode(QByteArrayView line)
{
    static const QRegularExpression statusLine(QStringLiteral("\\AHTTP/[0-9]\\.[0-9] ([0-9]{3})(?: .*)?\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = statusLine.match(QString::fromLatin1(line));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void takeField(Expected& expected, QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name == "location")
        expected.location = value;
    else if (name == "content-type" && !std::exchange(expected.seenContentType, true))
        expected.contentType = value;
    else if (name == "content-length") {
        for (const QByteArray& part : value.split(','))
            expected.lengths.append(part.trimmed());
    }
}

// One line more of the head, read the plain way: a folded line joins the field
// before it, the first Content-Type decides, a length may be a list of equal values.
void read(Expected& expected, QByteArrayView line)
{
    if (expected.rejected || expected.complete)
        return;
    line = withoutLineEnd(line);
    if (expected.status == 0) {
        const int code = statusCode(line);
        if (code < 100 || (code < 200 && code != 100)) {
            expected.rejected = true;
            return;
        }
        expected = Expected();
        expected.status = code;
        return;
    }
    if (line.startsWith(' ') || line.startsWith('\t')) {
        if (!expected.pending.isEmpty())
            expected.pending += ' ' + line.trimmed().toByteArray();
        return;
    }
    takeField(expected, expected.pending);
    expected.pending.clear();
    if (line.isEmpty()) {
        if (expected.status == 100)
            expected.status = 0;
        else
            expected.complete = true;
        return;
    }
    expected.pending = line.toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input = fuzz::bytesOf(data, size);
    ResponseHead head;
    Expected expected;
    qsizetype start = 0;
    while (start < input.size()) {
        const qsizetype lineFeed = input.indexOf('\n', start);
        const qsizetype end = lineFeed < 0 ? input.size() : lineFeed + 1;
        const QByteArrayView line = input.sliced(start, end - start);
        start = end;

        const bool wasRejected = expected.rejected;
        read(expected, line);
        const bool accepted = head.feed(line);
        FUZZ_CHECK(accepted == !expected.rejected);
        FUZZ_CHECK(head.failure().isEmpty() == !expected.rejected);
        if (wasRejected)
            FUZZ_CHECK(!accepted);
    }
    if (expected.rejected)
        return 0;
    FUZZ_CHECK(head.complete() == expected.complete);
    FUZZ_CHECK(head.status() == expected.status);
    if (head.complete()) {
        FUZZ_CHECK(head.location() == expected.location);
        FUZZ_CHECK(head.contentType() == expected.contentType);
        FUZZ_CHECK(head.hasValidLength() == lengthsUsable(expected.lengths));
        // A finished head is never an interim answer.
        FUZZ_CHECK(head.status() >= 200 && head.status() <= 999);
        FUZZ_CHECK(head.isSuccess() == (head.status() < 300));
        FUZZ_CHECK(head.isRedirect()
            == ((head.status() >= 300 && head.status() < 400 && head.status() != 304)
                || !head.location().isEmpty()));
    }
    return 0;
}
