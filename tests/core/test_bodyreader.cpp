// How an answer's head frames its body, and the body read by that framing, whole
// and in the smallest pieces a connection can hand over.

#include "net/bodyreader.h"
#include "net/responsehead.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia::net::detail;

namespace {

// Checks two steps that follow each other when an answer is read: ResponseHead decides how the
// body is delimited, and BodyReader then reads it by that decision. The steps are tested apart, so
// the body rows state their framing directly and need no head. Each body is fed in several piece
// sizes that must all give the same result. This limit is the largest body the reader accepts, and
// some rows sit exactly on it or one byte above.
constexpr qsizetype kLimit = 1024;

// Feeds a head line by line, as the parser expects. Splitting takes away the line feed, so it is
// put back; the CR stays on the line.
ResponseHead headOf(const QByteArray& head)
{
    ResponseHead parsed;
    for (const QByteArray& line : head.split('\n')) {
        // The text ends with a line feed, so splitting leaves an empty last piece, which must not
        // be fed to a finished head. After a 100 Continue the head is not complete yet, and the
        // lines of the final answer still go in.
        if (!parsed.complete()) {
            EXPECT_TRUE(parsed.feed(line + '\n')) << parsed.failure().toStdString();
        }
    }
    EXPECT_TRUE(parsed.complete());
    return parsed;
}

// ---- Framing from the head ----

struct FramingRow {
    const char* name;
    QByteArray head;
    BodyFraming framing;
    // Compared only for a valid length with Length framing; in the other rows the 0 merely fills
    // the place.
    qint64 length;
    bool lengthValid;
    friend void PrintTo(const FramingRow& row, std::ostream* os) { *os << row.name; }
};

class ResponseHeadFraming : public ::testing::TestWithParam<FramingRow> { };

TEST_P(ResponseHeadFraming, FollowsTheHead)
{
    const ResponseHead head = headOf(GetParam().head);
    EXPECT_EQ(head.framing(), GetParam().framing);
    EXPECT_EQ(head.hasValidLength(), GetParam().lengthValid);
    if (GetParam().lengthValid && GetParam().framing == BodyFraming::Length) {
        EXPECT_EQ(head.contentLength(), GetParam().length);
    }
}

// Two different lengths keep the Length framing but are invalid, whereas -1 and a number too big
// for 64 bits fall back to UntilClose and are invalid too. Chunked counts only as the last coding,
// in any letter case: with gzip after it the body runs to the close. A 204 has no body whatever
// length it names, and the length of a 100 Continue does not carry over to the answer after it.
INSTANTIATE_TEST_SUITE_P(Heads, ResponseHeadFraming,
    ::testing::Values(FramingRow { "Length", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n",
                          BodyFraming::Length, 12, true },
        FramingRow { "LengthWithBlanks", "HTTP/1.1 200 OK\r\ncontent-length:   7  \r\n\r\n",
            BodyFraming::Length, 7, true },
        FramingRow { "SameLengthTwice", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n",
            BodyFraming::Length, 3, true },
        FramingRow { "TwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
            BodyFraming::Length, 0, false },
        FramingRow { "SignedLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", BodyFraming::UntilClose,
            0, false },
        FramingRow { "HugeLength", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
            BodyFraming::UntilClose, 0, false },
        FramingRow { "Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", BodyFraming::Chunked,
            0, true },
        FramingRow { "ChunkedBeatsLength",
            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n",
            BodyFraming::Chunked, 0, true },
        FramingRow { "OtherCodingLast", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n",
            BodyFraming::UntilClose, 0, true },
        FramingRow { "Neither", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n", BodyFraming::UntilClose,
            0, true },
        FramingRow {
            "NoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", BodyFraming::None, 0, true },
        FramingRow { "LengthOfTheFinalAnswerOnly",
            "HTTP/1.1 100 Continue\r\nContent-Length: 9\r\n\r\nHTTP/1.1 200 OK\r\n\r\n",
            BodyFraming::UntilClose, 0, true }),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The body ----

struct BodyRow {
    const char* name;
    BodyFraming framing;
    // Used with Length framing; the rows with other framings pass 0.
    qint64 length;
    QByteArray wire; // what follows the head on the connection
    bool closes; // the connection ends in order after the wire bytes
    bool readable;
    // Compared only when the row is readable; rows that must fail leave it empty.
    QByteArray body;
    friend void PrintTo(const BodyRow& row, std::ostream* os) { *os << row.name; }
};

struct Outcome {
    // Starts true because a row without bytes is never fed and has still met no error.
    bool readable = true;
    bool done = false;
    QByteArray body;
};

// Plays the connection: hands over the bytes until the reader refuses, is done or the bytes run
// out, and only then reports the close. With a length of 0 nothing is fed at all, so the reader
// has to be done from the start.
Outcome readInPieces(const BodyRow& row, qsizetype pieceSize)
{
    BodyReader reader(row.framing, row.length, kLimit);
    Outcome outcome;
    for (qsizetype at = 0; at < row.wire.size() && outcome.readable && !reader.done(); at += pieceSize)
        outcome.readable
            = reader.feed(QByteArrayView(row.wire).sliced(at, qMin(pieceSize, row.wire.size() - at)));
    // A close is reported only to a reader that is still waiting. The reader then decides whether
    // the body may end there or was cut short.
    if (outcome.readable && row.closes && !reader.done())
        outcome.readable = reader.finishAtClose();
    outcome.done = reader.done();
    outcome.body = reader.takeBody();
    return outcome;
}

class BodyReading : public ::testing::TestWithParam<BodyRow> { };

TEST_P(BodyReading, GivesTheSameBodyWholeAndByteByByte)
{
    const BodyRow& row = GetParam();
    // One more than the size hands everything over at once and keeps the step above zero for an
    // empty row. Steps of 1, 2 and 5 break size lines, line ends and data at different places.
    for (const qsizetype pieceSize : { row.wire.size() + 1, qsizetype(1), qsizetype(2), qsizetype(5) }) {
        SCOPED_TRACE(pieceSize);
        const Outcome outcome = readInPieces(row, pieceSize);
        EXPECT_EQ(outcome.readable, row.readable);
        if (row.readable) {
            EXPECT_TRUE(outcome.done);
            EXPECT_EQ(outcome.body, row.body);
        }
    }
}

// Two chunks of 5 and 7 bytes make the 12 bytes of "hello, world". The extension after the
// semicolon and the trailer field must not show up in the body.
const QByteArray kChunks = "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nTrailer: x\r\n\r\n";

// Sizes are hexadecimal: A is 10 bytes, and 401 is 1025, one over the limit. A close before the
// zero chunk is an error even between two chunks, but after that chunk it ends the body, also in
// the middle of the trailer. In a chunk of size 2 holding abc, the c stands where the line end
// belongs. The very large size is refused on its own line, with no data and no close following.
INSTANTIATE_TEST_SUITE_P(Framings, BodyReading,
    ::testing::Values(BodyRow { "Length", BodyFraming::Length, 5, "helloEXTRA", false, true, "hello" },
        BodyRow { "EmptyLength", BodyFraming::Length, 0, "", false, true, "" },
        BodyRow { "LengthCutShort", BodyFraming::Length, 9, "hello", true, false, "" },
        BodyRow { "UntilClose", BodyFraming::UntilClose, 0, "to the end", true, true, "to the end" },
        BodyRow { "Chunks", BodyFraming::Chunked, 0, kChunks + "after", false, true, "hello, world" },
        BodyRow { "ChunksWithBareLineFeeds", BodyFraming::Chunked, 0, "3\nabc\n0\n\n", false, true, "abc" },
        BodyRow { "UpperCaseSize", BodyFraming::Chunked, 0, "A\r\n0123456789\r\n0\r\n\r\n", false, true,
            "0123456789" },
        BodyRow { "ChunksCutShort", BodyFraming::Chunked, 0, "5\r\nhel", true, false, "" },
        BodyRow { "LastChunkMissing", BodyFraming::Chunked, 0, "3\r\nabc\r\n", true, false, "" },
        BodyRow { "ClosedAfterTheLastChunk", BodyFraming::Chunked, 0, "3\r\nabc\r\n0\r\nX: 1\r\n", true, true,
            "abc" },
        BodyRow {
            "ClosedRightAfterTheLastChunk", BodyFraming::Chunked, 0, "3\r\nabc\r\n0\r\n", true, true, "abc" },
        BodyRow { "SizeNotHex", BodyFraming::Chunked, 0, "zz\r\nabc\r\n0\r\n\r\n", false, false, "" },
        BodyRow { "NoSize", BodyFraming::Chunked, 0, "\r\nabc\r\n0\r\n\r\n", false, false, "" },
        BodyRow {
            "ChunkLongerThanItsSize", BodyFraming::Chunked, 0, "2\r\nabc\r\n0\r\n\r\n", false, false, "" },
        BodyRow { "SizeWithoutEnd", BodyFraming::Chunked, 0, "1000000000000000\r\n", false, false, "" },
        BodyRow { "LengthOverTheLimit", BodyFraming::Length, kLimit + 1, QByteArray(kLimit + 1, 'x'), false,
            false, "" },
        BodyRow { "ChunksOverTheLimit", BodyFraming::Chunked, 0,
            "401\r\n" + QByteArray(kLimit + 1, 'x') + "\r\n0\r\n\r\n", false, false, "" },
        BodyRow { "UpToTheLimitUntilClose", BodyFraming::UntilClose, 0, QByteArray(kLimit, 'x'), true, true,
            QByteArray(kLimit, 'x') }),
    [](const auto& row) { return std::string(row.param.name); });

// A size line may carry an extension of any length, so without a bound a sender could make the
// reader wait for its end forever.
TEST(BodyReading, AChunkLineWithoutEndIsBounded)
{
    BodyReader reader(BodyFraming::Chunked, 0, kLimit);
    bool readable = true;
    // Each piece has 1002 bytes and no line feed, so all of them belong to one line. The reader
    // has to refuse somewhere within 100 pieces, about 100,000 bytes, and the loop stops there.
    for (int piece = 0; piece < 100 && readable; ++piece)
        readable = reader.feed("1;" + QByteArray(1000, 'e'));
    EXPECT_FALSE(readable);
    // A refusal must also come with a reason, since the caller has nothing else to report.
    EXPECT_FALSE(reader.failure().isEmpty());
}

} // namespace
