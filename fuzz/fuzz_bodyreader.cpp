// The body of an answer read by its framing: handed over whole and in small pieces,
// the connection's bytes must give the same body, or fail the same way.

#include "fuzzcheck.h"
#include "net/bodyreader.h"

using namespace marovia;
using net::detail::BodyFraming;
using net::detail::BodyReader;

namespace {

constexpr qsizetype kLimit = 256;

struct Outcome {
    bool readable = true;
    bool done = false;
    QByteArray body;
    // What was taken before a failure is thrown away, so it does not count.
    bool operator==(const Outcome& other) const
    {
        return readable == other.readable && (!readable || (done == other.done && body == other.body));
    }
};

Outcome read(BodyFraming framing, qint64 length, QByteArrayView wire, qsizetype pieceSize, bool closes)
{
    BodyReader reader(framing, length, kLimit);
    Outcome outcome;
    for (qsizetype at = 0; at < wire.size() && outcome.readable && !reader.done(); at += pieceSize)
        outcome.readable = reader.feed(wire.sliced(at, qMin(pieceSize, wire.size() - at)));
    if (outcome.readable && closes && !reader.done())
        outcome.readable = reader.finishAtClose();
    FUZZ_CHECK(outcome.readable == reader.failure().isEmpty());
    outcome.done = reader.done();
    outcome.body = reader.takeBody();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static constexpr BodyFraming framings[]
        = { BodyFraming::Length, BodyFraming::UntilClose, BodyFraming::Chunked };
    const BodyFraming framing = framings[data[0] % 3];
    const qsizetype pieceSize = 1 + data[1] % 16;
    const qint64 length = data[2] + (data[3] & 0x7f) * 4;
    const bool closes = data[3] & 0x80;
    const QByteArrayView wire = fuzz::bytesOf(data + 4, size - 4);

    const Outcome whole = read(framing, length, wire, wire.size() + 1, closes);
    FUZZ_CHECK(read(framing, length, wire, pieceSize, closes) == whole);
    FUZZ_CHECK(whole.body.size() <= kLimit);
    if (!whole.readable || !whole.done)
        return 0;
    if (framing == BodyFraming::Length)
        FUZZ_CHECK(whole.body == wire.first(length));
    else if (framing == BodyFraming::UntilClose)
        FUZZ_CHECK(closes && whole.body == wire);
    else
        FUZZ_CHECK(whole.body.size() < wire.size());
    return 0;
}
