// The answer reader fed with a whole answer's bytes, whole and one byte at a time:
// answers read as HTTP/1.1 allows.

#include "net/answerreader.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia::net::detail;

namespace {

// Feeds the bytes of an answer to AnswerReader as a connection would and compares what comes out
// with the row. Each row is read twice, in one piece and byte by byte, because the reader must not
// depend on where the network splits the data. The feeding stops once the reader is done, and the
// end of the connection is reported only where a row asks for it. Two tests at the end cover
// answers that must fail, each with its own kind of failure.
struct AnswerRow {
    const char* name;
    QByteArray wire;
    bool closes; // the connection ends after the bytes
    bool redirect;
    QByteArray contentType;
    QByteArray body;
    // GoogleTest finds this by its name and argument types and prints the row's name instead of
    // dumping its bytes.
    friend void PrintTo(const AnswerRow& row, std::ostream* os) { *os << row.name; }
};

struct Read {
    bool done = false;
    bool redirect = false;
    QByteArray contentType, body;
};

Read readAnswer(const AnswerRow& row, qsizetype pieceSize)
{
    // The cap is far above the bodies in the table, so no row fails because of its size.
    AnswerReader reader(1024);
    // Stops as soon as the answer is complete. For a length of 5 and the bytes hello-and-more, the
    // byte-wise run ends after the o, while the whole run hands over the surplus too and must
    // ignore it.
    for (qsizetype at = 0; at < row.wire.size() && !reader.done(); at += pieceSize) {
        // The last piece may be shorter than the rest, and slicing past the end is not allowed.
        EXPECT_TRUE(reader.feed(QByteArrayView(row.wire).sliced(at, qMin(pieceSize, row.wire.size() - at))))
            << reader.failure()->what();
    }
    if (row.closes && !reader.done()) {
        // The failure may be unset, so it is tested before its text is read.
        EXPECT_TRUE(reader.finishAtClose()) << (reader.failure() ? reader.failure()->what() : "");
    }
    // A braced list is evaluated from left to right, so the body is taken out last, after the
    // state and the head were read.
    return { reader.done(), reader.head().isRedirect(), reader.head().contentType(), reader.takeBody() };
}

class AnswerReading : public ::testing::TestWithParam<AnswerRow> { };

TEST_P(AnswerReading, GivesTheSameAnswerWholeAndByteByByte)
{
    // Single bytes put a break at every possible place, also between the CR and LF of a line end
    // and inside a header name.
    for (const qsizetype pieceSize : { GetParam().wire.size(), qsizetype(1) }) {
        SCOPED_TRACE(pieceSize == 1 ? "byte by byte" : "whole");
        const Read read = readAnswer(GetParam(), pieceSize);
        EXPECT_TRUE(read.done);
        EXPECT_EQ(read.redirect, GetParam().redirect);
        EXPECT_EQ(read.contentType, GetParam().contentType);
        EXPECT_EQ(read.body, GetParam().body);
    }
}

// In the first row the Location line starts with a blank, so it continues X-Note and is no field
// of its own. The folded charset is joined with a single space in place of line break and tab. The
// chunked row lacks the blank line after its last chunk, and the close stands in for it. The
// redirect promises 900 bytes and sends none, yet is done once its head ends.
INSTANTIATE_TEST_SUITE_P(Http11, AnswerReading,
    ::testing::Values(AnswerRow { "FoldedLineJoinsThePreviousValue",
                          "HTTP/1.1 200 OK\r\nX-Note: one\r\n Location: x\r\nContent-Length: 2\r\n\r\nok",
                          false, false, "", "ok" },
        AnswerRow { "FoldedCharsetParameterIsKept",
            "HTTP/1.1 200 OK\r\nContent-Type: text/html;\r\n\tcharset=utf-8\r\nContent-Length: 2\r\n\r\nok",
            false, false, "text/html; charset=utf-8", "ok" },
        AnswerRow { "IdentityIsNoTransferCoding",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 4\r\n\r\nbody", false, false,
            "", "body" },
        AnswerRow { "ChunkedEndedByTheCloseAfterTheLastChunk",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", true, false, "",
            "abc" },
        AnswerRow { "EqualLengthsInOneField", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello-and-more",
            false, false, "", "hello" },
        AnswerRow { "TheFirstContentTypeDecides",
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Type: text/plain\r\n"
            "Content-Length: 1\r\n\r\nx",
            false, false, "text/html; charset=utf-8", "x" },
        AnswerRow { "RepeatedContinueBeforeTheAnswer",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 "
            "OK\r\nContent-Length: 2\r\n\r\nhi",
            false, false, "", "hi" },
        AnswerRow { "ARedirectIsDoneWithItsHead",
            "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 900\r\n\r\n", false, true, "", "" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AnswerReader, UnequalLengthsInOneFieldCannotBeRead)
{
    AnswerReader reader(1024);
    // Two equal lengths in one field are accepted in the table above; 5 and 6 leave the end of the
    // body undecided, so the feed is refused.
    EXPECT_FALSE(reader.feed("HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello"));
    ASSERT_TRUE(reader.failure());
    EXPECT_EQ(reader.failure()->kind(), marovia::net::FetchFailure::Malformed);
}

TEST(AnswerReader, ABodyOverTheCapSaysSo)
{
    AnswerReader reader(4);
    // There is no length, so the body would run to the close. Its fifth byte passes the cap of 4
    // and is refused right away, without waiting for that close.
    EXPECT_FALSE(reader.feed("HTTP/1.1 200 OK\r\n\r\nfive!"));
    ASSERT_TRUE(reader.failure());
    EXPECT_EQ(reader.failure()->kind(), marovia::net::FetchFailure::BodyTooLarge);
}

} // namespace
