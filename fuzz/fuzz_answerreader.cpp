// The answer reader fed with a connection's bytes: split anywhere, after any number
// of "100 Continue" answers, the same bytes must give the same answer or the same failure.

#include "fuzzcheck.h"
#include "net/answerreader.h"

#include <vector>

using namespace marovia;
using net::detail::AnswerReader;

namespace {

constexpr qsizetype kLimit = 512;

struct Answer {
    bool readable = true;
    bool done = false;
    int status = 0;
    QByteArray contentType, location, body;
    bool operator==(const Answer&) const = default;
};

// Feeds the pieces between cuts, which must ascend and stay within wire. Cuts 3 and 7 in ten bytes
// give pieces of 3, 4 and 3; the extra round feeds the tail.
Answer read(QByteArrayView wire, const std::vector<qsizetype>& cuts, bool closes)
{
    AnswerReader reader(kLimit);
    Answer answer;
    qsizetype at = 0;
    for (std::size_t i = 0; i <= cuts.size() && answer.readable && !reader.done(); ++i) {
        const qsizetype end = i < cuts.size() ? cuts[i] : wire.size();
        answer.readable = reader.feed(wire.sliced(at, end - at));
        at = end;
    }
    // Closing matters only to an answer still unfinished, as it may complete the body or be a
    // failure.
    if (answer.readable && closes && !reader.done())
        answer.readable = reader.finishAtClose();
    FUZZ_CHECK(answer.readable == !reader.failure().has_value());
    // Partial fields are dropped, so two failures compare equal however far each reading got.
    if (!answer.readable)
        return { false, false, 0, {}, {}, {} };
    answer.done = reader.done();
    answer.status = reader.head().status();
    answer.contentType = reader.head().contentType();
    answer.location = reader.head().location();
    answer.body = reader.takeBody();
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first byte serves twice: 0x82 gives two "100 Continue" answers and, by its top bit, a
    // close at the end.
    const int continues = data[0] % 4;
    const bool closes = data[0] & 0x80;
    QByteArray wire;
    for (int i = 0; i < continues; ++i)
        wire += "HTTP/1.1 100 Continue\r\n\r\n";
    wire += fuzz::bytesOf(data + 2, size - 2);

    // Cuts are drawn over the whole wire, so they can also split the added "100 Continue" answers.
    const std::vector<qsizetype> cuts = fuzz::cutPoints(data[1], wire.size(), 24);

    const Answer whole = read(wire, {}, closes);
    FUZZ_CHECK(read(wire, cuts, closes) == whole);
    FUZZ_CHECK(whole.body.size() <= kLimit);
    // An interim 1xx status must not end up as the finished answer.
    if (whole.readable && whole.done)
        FUZZ_CHECK(whole.status >= 200 || whole.status == 0);
    return 0;
}
