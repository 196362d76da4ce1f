// The page fetch against a scripted server on loopback: the bytes that go out,
// how each kind of answer is read, redirects, the wait for data, and the event
// loop that keeps running while a fetch waits.

#include "net/pagefetch.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace marovia::net;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;
using marovia::testing::ThreadedScriptedServer;

namespace {

// Includes its own line break, so the head stays well formed whether the line is put in or left
// out.
const QByteArray kUserAgentLine = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// Builds the complete request head for comparison with the raw bytes the server received. A
// changed header order, an additional header or a different blank therefore fails the test.
QByteArray expectedHead(const QByteArray& target, const QByteArray& host, bool userAgent)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n" + (userAgent ? kUserAgentLine : "")
        + "\r\n";
}

// Declares a length without checking it against any body, which lets tests promise more bytes than
// they send, or fewer.
QByteArray okHead(qsizetype length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

::testing::AssertionResult mentions(const std::string& text, const std::string& part)
{
    // A part of length zero is found at position 0 of any text, so it places no demand on the
    // message.
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" does not mention \"" << part << "\"";
}

// The message of the failure a fetch raises; fails the test when it succeeds.
std::string fetchFailure(const QString& host, const QString& target, const FetchOptions& options = {})
{
    // Only FetchError is caught. Another exception type escapes and fails the test, so callers
    // also check that failures arrive as the one type users of the fetch handle.
    try {
        const FetchedBody body = fetchBytes(host, target, options);
        // Does not throw or return by itself, so after an unexpected success the caller still gets
        // the empty text below.
        ADD_FAILURE() << "the fetch succeeded with " << body.bytes.size() << " bytes";
    } catch (const FetchError& error) {
        return error.what();
    }
    return {};
}

// Starts a fresh server for each test, so request lists and connection counts begin at zero.
class PageFetchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Lets a FetchError pass through, which fails a test that expected a body.
    QByteArray fetch(const QString& target = QStringLiteral("/"), const FetchOptions& options = {})
    {
        return fetchBytes(server.hostPort(), target, options).bytes;
    }
    std::string failure(const QString& target = QStringLiteral("/"), const FetchOptions& options = {})
    {
        return fetchFailure(server.hostPort(), target, options);
    }
    // Targets in the order of arrival, redirect hops included, so one comparison shows both where
    // the fetch went and that it stopped.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> seen;
        for (const Request& request : server.requests())
            seen.append(request.target);
        return seen;
    }

    ScriptedServer server;
};

// ---- The request on the wire ----

TEST_F(PageFetchTest, RequestCarriesExactlyTheFixedHeadersInOrder)
{
    for (const bool userAgent : { true, false }) {
        SCOPED_TRACE(userAgent ? "with user agent" : "without user agent");
        server.enqueue(Reply::ok("x"));
        // The site%3A is already encoded and must reach the wire unchanged, not as %253A.
        fetch(QStringLiteral("/path/page.asp?q=site%3Aab.test&n=1"), { .sendUserAgent = userAgent });
        EXPECT_EQ(server.requests().back().raw,
            expectedHead("/path/page.asp?q=site%3Aab.test&n=1", server.hostPort().toLatin1(), userAgent));
    }
}

TEST(PageFetchOnPort80, HostHeaderOmitsTheDefaultPort)
{
    // Needs the real port 80, because only there may the Host header leave the port out. Binding
    // it often takes special rights, hence the skip instead of a failure.
    ScriptedServer server(80);
    if (!server.isListening())
        GTEST_SKIP() << "127.0.0.1:80 cannot be bound here (not root, or the port is taken)";
    // An explicit ":80" has to give the same Host header as no port at all.
    for (const QString& host : { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1:80") }) {
        for (const bool userAgent : { true, false }) {
            SCOPED_TRACE(host.toStdString() + (userAgent ? " with user agent" : " without user agent"));
            server.enqueue(Reply::ok("x"));
            EXPECT_EQ(fetchBytes(host, QStringLiteral("/a?b=c"), { .sendUserAgent = userAgent }).bytes, "x");
            EXPECT_EQ(server.requests().back().raw, expectedHead("/a?b=c", "127.0.0.1", userAgent));
        }
    }
}

TEST_F(PageFetchTest, AHostNameIsLookedUpAndItsAddressesTriedInTurn)
{
    // "localhost" may name ::1 before 127.0.0.1; the server listens on the latter only.
    server.enqueue(Reply::ok("by name"));
    const QString host = QStringLiteral("localhost:%1").arg(server.port());
    bool timerFired = false;
    // A timer of 0 ms can fire only when events are processed, and no event loop runs here except
    // during the fetch.
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    EXPECT_EQ(fetchBytes(host, QStringLiteral("/n"), {}).bytes, "by name");
    EXPECT_TRUE(timerFired) << "the window system stopped during the lookup";
    // An attempt on ::1 that is refused must not show up as a request, and the Host header keeps
    // the name instead of the address that answered.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().header("Host"), host.toLatin1());
}

TEST_F(PageFetchTest, NoCookieOrConnectionCarriesOverToTheNextFetch)
{
    // The first answer sets a cookie and keeps its connection open.
    server.enqueue(
        Reply::steps().send("HTTP/1.1 200 OK\r\nSet-Cookie: id=1; Path=/\r\nContent-Length: 1\r\n\r\na"));
    server.enqueue(Reply::ok("b"));
    EXPECT_EQ(fetch(), "a");
    EXPECT_EQ(fetch(), "b");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[1].hasHeader("Cookie"));
    // The server did not close the first connection, so a client that reuses connections would
    // show 1 here.
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(PageFetchTest, TargetThatCannotSplitTheRequestLineGoesOutEncoded)
{
    server.enqueue(Reply::ok("x"));
    // Sent as it stands, this text would end the request line and add a header of its own.
    fetch(QStringLiteral("/s?q=a b#c\r\nX-Injected: 1\r\n\r\n中"));
    ASSERT_EQ(server.requests().size(), 1u);
    const Request& request = server.requests().front();
    // The space becomes %20, the # becomes %23 and each line break %0D%0A, so all of it stays
    // inside one target. 中 takes three bytes in UTF-8 and gives three escapes.
    EXPECT_EQ(request.target, "/s?q=a%20b%23c%0D%0AX-Injected:%201%0D%0A%0D%0A%E4%B8%AD");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_FALSE(request.hasHeader("X-Injected"));
    // Host, Accept, Accept-Encoding and User-Agent: the last is sent by default, and nothing from
    // the target was added.
    EXPECT_EQ(request.headers.size(), 4);
}

// ---- Percent-encoding ----

struct EncodingRow {
    // Shared by the tests of both encoders; the name becomes part of the test's name.
    const char* name;
    QString input;
    QByteArray expected;
    // GoogleTest finds this function through the row's type and prints the name instead of the
    // row's raw memory.
    friend void PrintTo(const EncodingRow& row, std::ostream* os) { *os << row.name; }
};

// GoogleTest needs these names to be unique within a suite and made of letters and digits, so new
// rows must keep to that.
std::string rowName(const auto& info)
{
    return info.param.name;
}

class PageFetchTargetEncoding : public ::testing::TestWithParam<EncodingRow> { };

TEST_P(PageFetchTargetEncoding, EncodesWhatCannotStandInATarget)
{
    EXPECT_EQ(encodeRequestTarget(GetParam().input), GetParam().expected);
}

// A percent sign is left alone, so text that is already encoded is not encoded twice; the price is
// that a broken "%zz" passes as well. A target always starts with a slash: nothing becomes "/" and
// "?a=1" becomes "/?a=1".
INSTANTIATE_TEST_SUITE_P(Targets, PageFetchTargetEncoding,
    ::testing::Values(
        EncodingRow { "PlainPathAndQuery", QStringLiteral("/a/b.html?x=1&y=two"), "/a/b.html?x=1&y=two" },
        EncodingRow { "DomainUnchanged", QStringLiteral("/?domain=www.ab-c.test"), "/?domain=www.ab-c.test" },
        EncodingRow { "AllowedMarks", QStringLiteral("/-._~!$&'()*+,;=:@/?"), "/-._~!$&'()*+,;=:@/?" },
        EncodingRow { "PercentStays", QStringLiteral("/q=%E4%B8%AD%zz"), "/q=%E4%B8%AD%zz" },
        EncodingRow { "Space", QStringLiteral("/?domain= ab.test"), "/?domain=%20ab.test" },
        EncodingRow { "Fragment", QStringLiteral("/a#b"), "/a%23b" },
        EncodingRow { "LineBreaks", QStringLiteral("/a\r\nHost: b"), "/a%0D%0AHost:%20b" },
        EncodingRow { "ControlAndDelete", QStringLiteral("/\t\x01\x7f"), "/%09%01%7F" },
        EncodingRow {
            "NotAllowedAscii", QStringLiteral("/\"<>[]\\^`{|}"), "/%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D" },
        EncodingRow { "NonAsciiAsUtf8", QStringLiteral("/?q=中文é"), "/?q=%E4%B8%AD%E6%96%87%C3%A9" },
        EncodingRow { "EmptyIsRoot", QString(), "/" },
        EncodingRow { "QueryOnly", QStringLiteral("?a=1"), "/?a=1" }),
    [](const auto& row) { return rowName(row); });

class PageFetchQueryValueEncoding : public ::testing::TestWithParam<EncodingRow> { };

// Stricter than the target encoder, since a value must not end its own parameter: & = / ? and +
// are escaped here and stay there. The percent sign becomes %25, so encoding a value twice changes
// it.
TEST_P(PageFetchQueryValueEncoding, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(encodeQueryValue(GetParam().input), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Values, PageFetchQueryValueEncoding,
    ::testing::Values(EncodingRow { "Unreserved", QStringLiteral("aZ09-._~"), "aZ09-._~" },
        EncodingRow { "Domain", QStringLiteral("www.ab-c.test"), "www.ab-c.test" },
        EncodingRow { "Delimiters", QStringLiteral("a+b&c=d/e?f#g%"), "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25" },
        EncodingRow { "Space", QStringLiteral("site: x"), "site%3A%20x" },
        EncodingRow { "NonAsciiUppercaseHex", QStringLiteral("中"), "%E4%B8%AD" }),
    [](const auto& row) { return rowName(row); });

// ---- Answers ----

struct AnswerRow {
    const char* name;
    // A function, so the reply is built when the test runs and not while the suite's table is set
    // up.
    std::function<Reply()> reply;
    QByteArray body;
    friend void PrintTo(const AnswerRow& row, std::ostream* os) { *os << row.name; }
};

struct FailureRow {
    const char* name;
    std::function<Reply()> reply;
    // The text is matched as a part of the message, which leaves the rest of the wording free to
    // change.
    std::string reason; // part of the failure's text
    friend void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }
};

class PageFetchAcceptedAnswer : public PageFetchTest, public ::testing::WithParamInterface<AnswerRow> { };

TEST_P(PageFetchAcceptedAnswer, IsReadToItsEnd)
{
    server.enqueue(GetParam().reply());
    EXPECT_EQ(fetch(), GetParam().body);
}

// Has no closing step, so the connection stays open after the bytes. The fetch must then find the
// end of the answer from its framing, or it runs into the time-out.
Reply kept(QByteArray bytes)
{
    return Reply::steps().send(std::move(bytes));
}

const QByteArray kGzipped = QByteArray::fromHex("1f8b0800000000000003cb48cdc9c9070086a6103605000000");

// A 204 has no body, so the fetch must return at the end of the head even though the connection
// stays open. After 100 Continue it has to go on to the real answer. The HTTP/1.0 row gives no
// length, and its body ends with the connection.
INSTANTIATE_TEST_SUITE_P(Statuses, PageFetchAcceptedAnswer,
    ::testing::Values(AnswerRow { "Ok", [] { return Reply::ok("page"); }, "page" },
        AnswerRow { "Created", [] { return Reply::status(201, "made"); }, "made" },
        AnswerRow { "NonAuthoritative", [] { return Reply::status(203, "copy"); }, "copy" },
        AnswerRow { "PartialContent", [] { return Reply::status(206, "part"); }, "part" },
        AnswerRow { "NoContentOnOpenConnection", [] { return kept("HTTP/1.1 204 No Content\r\n\r\n"); }, "" },
        AnswerRow { "ContinueThenOk",
            [] { return Reply::raw("HTTP/1.1 100 Continue\r\n\r\n" + okHead(4) + "page"); }, "page" },
        AnswerRow { "NoReasonPhrase",
            [] { return Reply::raw("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"); }, "ok" },
        AnswerRow { "Http10", [] { return Reply::raw("HTTP/1.0 200 OK\r\n\r\nold"); }, "old" }),
    [](const auto& row) { return rowName(row); });

// Covers the three ways a body can end: by length, by the last chunk, or by the close. With length
// 5, "helloEXTRA" gives "hello". The binary row passes its size of 4 explicitly, because the text
// would otherwise end at the zero byte.
INSTANTIATE_TEST_SUITE_P(Framings, PageFetchAcceptedAnswer,
    ::testing::Values(
        AnswerRow { "LengthOnOpenConnection", [] { return kept(okHead(5) + "hello"); }, "hello" },
        AnswerRow { "LengthStopsAtLength", [] { return Reply::raw(okHead(5) + "helloEXTRA"); }, "hello" },
        AnswerRow { "ChunkedOnOpenConnection",
            [] {
                // Chunk sizes are hexadecimal: A announces the ten bytes of ", chunked!". The zero
                // chunk ends the body while the connection is still open.
                return kept("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "5\r\nhello\r\nA\r\n, chunked!\r\n0\r\n\r\n");
            },
            "hello, chunked!" },
        AnswerRow { "ChunkedWithExtensionAndTrailer",
            [] {
                // The text after the semicolon is not part of the size, and the trailer line after
                // the zero chunk must not end up in the body.
                return Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                  "3;name=value\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n");
            },
            "abc" },
        AnswerRow { "ChunkSizesWithLeadingZeros",
            [] {
                // These sizes have more digits than the sixteen a 64-bit number needs, but their
                // values are 3 and 0. An overflow check that counts digits would wrongly refuse
                // them.
                return Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                  "00000000000000000003\r\nabc\r\n0000000000000000000\r\n\r\n");
            },
            "abc" },
        AnswerRow { "UntilClose",
            [] { return Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nto the end"); },
            "to the end" },
        AnswerRow { "BinaryBytes", [] { return Reply::raw(okHead(4) + QByteArray("a\0\xff\n", 4)); },
            QByteArray("a\0\xff\n", 4) },
        AnswerRow { "CompressedBodyStaysPacked",
            [] {
                // The request asks for identity, but if a server compresses anyway the bytes are
                // handed on as received, and the length is that of the packed body.
                return Reply::raw("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                    + QByteArray::number(kGzipped.size()) + "\r\n\r\n" + kGzipped);
            },
            kGzipped }),
    [](const auto& row) { return rowName(row); });

TEST_F(PageFetchTest, AnAnswerInSmallPiecesIsPutTogether)
{
    const QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "5\r\nhello\r\nA\r\n, chunked!\r\n0\r\n\r\n";
    Reply reply = Reply::steps();
    // Seven bytes at a time puts breaks in awkward places: the first piece is "HTTP/1." and the
    // second "1 200 O". The short waits keep the pieces from going out as one, so the reader has
    // to carry unfinished lines and chunks over.
    for (qsizetype at = 0; at < answer.size(); at += 7)
        reply.send(answer.mid(at, 7)).wait(2);
    server.enqueue(reply);
    EXPECT_EQ(fetch(), "hello, chunked!");
}

class PageFetchRejectedAnswer : public PageFetchTest, public ::testing::WithParamInterface<FailureRow> { };

// The helper fails the test if the fetch succeeds, so a row checks both that an error is raised
// and what it says.
TEST_P(PageFetchRejectedAnswer, RaisesAFetchError)
{
    server.enqueue(GetParam().reply());
    EXPECT_TRUE(mentions(failure(), GetParam().reason));
}

// Of the interim answers, 100 is skipped while 101, 102 and 103 are refused, even with a complete
// 200 right behind them. The login statuses 401 and 407 fail like other errors, without a second
// try.
INSTANTIATE_TEST_SUITE_P(Statuses, PageFetchRejectedAnswer,
    ::testing::Values(FailureRow { "Processing",
                          [] { return Reply::raw("HTTP/1.1 102 Processing\r\n\r\n" + okHead(1) + "x"); },
                          "interim answer 102" },
        FailureRow { "EarlyHints",
            [] { return Reply::raw("HTTP/1.1 103 Early Hints\r\n\r\n" + okHead(1) + "x"); },
            "interim answer 103" },
        FailureRow { "SwitchingProtocols",
            [] { return Reply::raw("HTTP/1.1 101 Switching Protocols\r\n\r\n" + okHead(1) + "x"); },
            "interim answer 101" },
        FailureRow { "NotModified", [] { return Reply::status(304); }, "status: 304" },
        FailureRow { "Unauthorized", [] { return Reply::status(401, "who?"); }, "status: 401" },
        FailureRow { "NotFound", [] { return Reply::status(404, "none"); }, "status: 404" },
        FailureRow { "ProxyAuthenticationRequired", [] { return Reply::status(407); }, "status: 407" },
        FailureRow { "ServerError", [] { return Reply::status(500, "oops"); }, "status: 500" }),
    [](const auto& row) { return rowName(row); });

// An answer that ends early must be an error and never a shortened page: LengthCutShort promises
// 10 bytes and closes after 5, and LastChunkMissing has whole chunks but no zero chunk. The reset
// row waits 50 ms so the first part can arrive before the connection breaks.
INSTANTIATE_TEST_SUITE_P(Malformed, PageFetchRejectedAnswer,
    ::testing::Values(FailureRow { "NothingAtAll", [] { return Reply::steps().close(); }, "" },
        FailureRow { "NotHttp", [] { return Reply::raw("hello there\r\n\r\nbody"); }, "" },
        FailureRow { "MisspelledProtocol", [] { return Reply::raw("HTP/1.1 200 OK\r\n\r\nbody"); }, "" },
        FailureRow { "LetterInStatus", [] { return Reply::raw("HTTP/1.1 2x0 OK\r\n\r\nbody"); }, "" },
        FailureRow { "TwoDigitStatus", [] { return Reply::raw("HTTP/1.1 20 OK\r\n\r\nbody"); }, "" },
        FailureRow { "HeadCutShort", [] { return Reply::raw("HTTP/1.1 200 OK\r\nContent-Le"); }, "" },
        FailureRow { "BadChunkSize",
            [] {
                // "zz" is not a hexadecimal number, so there is no telling where the chunk ends.
                return Reply::raw(
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n");
            },
            "" },
        FailureRow { "ChunkedTwice",
            [] {
                // The outer chunk of 8 bytes holds a complete inner chunk: 3, a line break, abc
                // and a line break. Unpacking once would return that inner framing as if it were
                // the page, so the answer is refused instead.
                return Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n"
                                  "8\r\n3\r\nabc\r\n\r\n0\r\n\r\n");
            },
            "chunked" },
        FailureRow { "ChunkedOnTwoLines",
            [] {
                // The same doubled coding spread over two header lines, which HTTP treats as one
                // list. A reader that looks at a single line would miss it.
                return Reply::raw(
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "8\r\n3\r\nabc\r\n\r\n0\r\n\r\n");
            },
            "chunked" },
        FailureRow { "LengthCutShort", [] { return Reply::raw(okHead(10) + "hello"); }, "" },
        FailureRow { "ChunkCutShort",
            [] { return Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"); }, "" },
        FailureRow { "LastChunkMissing",
            [] { return Reply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"); },
            "" },
        FailureRow { "ResetInsideBody",
            [] { return Reply::steps().send(okHead(10) + "part").wait(50).reset(); }, "" }),
    [](const auto& row) { return rowName(row); });

// Other tests lean on this: when the fetch sends a request that was not scripted, it gets a 404
// instead of waiting for nothing.
TEST_F(PageFetchTest, ServerWithoutScriptAnswersNotFound)
{
    EXPECT_TRUE(mentions(failure(), "status: 404"));
}

TEST(PageFetchConnect, RefusedConnectionFails)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Closing frees the port, so the connection is refused at once and no time-out is involved.
    closed.close();
    EXPECT_FALSE(fetchFailure(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("/")).empty());
}

TEST(PageFetchConnect, HostThatIsNotAnAuthorityFails)
{
    // Anything beyond a host and an optional port from 1 to 65535 is refused: blanks, a user name,
    // a scheme, port 0 and port 99999.
    for (const char* host :
        { "", "a b", "user@127.0.0.1", "127.0.0.1:99999", "127.0.0.1:0", "ftp://127.0.0.1" }) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(fetchFailure(QString::fromLatin1(host), QStringLiteral("/")).empty());
    }
}

// ---- Body limit ----

TEST_F(PageFetchTest, BodyUpToTheLimitIsRead)
{
    // The limit itself is still allowed; the next test goes one byte further.
    server.enqueue(Reply::raw(okHead(kMaxBodyBytes) + QByteArray(kMaxBodyBytes, 'x')));
    EXPECT_EQ(fetch().size(), kMaxBodyBytes);
}

TEST_F(PageFetchTest, BodyOverTheLimitFails)
{
    const QByteArray tooLong(kMaxBodyBytes + 1, 'x');
    // The first answer declares its excess length in the head. The second has no length, so the
    // excess shows only while bytes are counted up to the close. The two checks below use them in
    // this order.
    server.enqueue(Reply::raw(okHead(tooLong.size()) + tooLong));
    server.enqueue(Reply::raw("HTTP/1.1 200 OK\r\n\r\n" + tooLong));
    EXPECT_FALSE(failure().empty()) << "by its length";
    EXPECT_TRUE(mentions(failure(), "body over the cap")) << "up to the close";
}

// ---- Redirects ----

class PageFetchUnfollowedRedirect : public PageFetchTest, public ::testing::WithParamInterface<int> { };

TEST_P(PageFetchUnfollowedRedirect, IsAFailure)
{
    server.enqueue(Reply::status(GetParam(), "moved", { { "Location", "/elsewhere" } }));
    EXPECT_TRUE(mentions(failure(), "redirect"));
    // A single target proves that the fetch stopped at the redirect and did not ask for
    // /elsewhere.
    EXPECT_EQ(targets(), QList<QByteArray> { "/" });
}

// 200 stands for any answer that names a Location.
INSTANTIATE_TEST_SUITE_P(Codes, PageFetchUnfollowedRedirect, ::testing::Values(200, 301, 302, 303, 307, 308));

TEST_F(PageFetchTest, FollowedRedirectGivesTheFinalBodyAlone)
{
    // This body and content type belong to the hop. Neither may leak into the result, as a wrong
    // content type would also change how the page is decoded.
    server.enqueue(
        Reply::status(302, "redirect body", { { "Location", "/final" }, { "Content-Type", "text/plain" } }));
    server.enqueue(Reply::ok("final body", "text/html; charset=utf-8"));
    const FetchedBody body
        = fetchBytes(server.hostPort(), QStringLiteral("/start"), { .followRedirects = true });
    EXPECT_EQ(body.bytes, "final body");
    EXPECT_EQ(body.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(targets(), (QList<QByteArray> { "/start", "/final" }));
    // Even on the same host, a hop opens a new connection.
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(PageFetchTest, LocationOnOkIsFollowed)
{
    // The Location header decides, not the status: a 200 that carries one is followed and its own
    // body dropped.
    server.enqueue(Reply::status(200, "first", { { "Location", "/second" } }));
    server.enqueue(Reply::ok("second"));
    EXPECT_EQ(fetch(QStringLiteral("/first"), { .followRedirects = true }), "second");
    EXPECT_EQ(targets(), (QList<QByteArray> { "/first", "/second" }));
}

TEST_F(PageFetchTest, RedirectToAnotherServerNamesItsHost)
{
    // Both servers are on loopback and differ by port, so the Host header of the second request
    // must be built anew from the Location.
    ScriptedServer other;
    other.enqueue(Reply::ok("other"));
    server.enqueue(Reply::redirect(301, "http://" + other.hostPort().toLatin1() + "/there?x=1"));
    EXPECT_EQ(fetch(QStringLiteral("/"), { .sendUserAgent = false, .followRedirects = true }), "other");
    ASSERT_EQ(other.requests().size(), 1u);
    // The options hold for the whole chain: the user agent switched off for the first request is
    // absent from the second.
    EXPECT_EQ(other.requests().front().raw, expectedHead("/there?x=1", other.hostPort().toLatin1(), false));
}

struct LocationRow {
    const char* name;
    QString start;
    // Sent as raw header bytes, so a row can hold what a careful server would have encoded.
    QByteArray location;
    QByteArray expected; // the second request's target
    friend void PrintTo(const LocationRow& row, std::ostream* os) { *os << row.name; }
};

class PageFetchRelativeLocation : public PageFetchTest, public ::testing::WithParamInterface<LocationRow> { };

TEST_P(PageFetchRelativeLocation, IsResolvedAgainstTheRequest)
{
    server.enqueue(Reply::redirect(302, GetParam().location));
    server.enqueue(Reply::ok("done"));
    EXPECT_EQ(fetch(GetParam().start, { .followRedirects = true }), "done");
    // The first request is included to show that it went out as given, because the second is
    // resolved against it.
    EXPECT_EQ(targets(), (QList<QByteArray> { encodeRequestTarget(GetParam().start), GetParam().expected }));
}

// A relative path replaces what follows the last slash: "/a/b/c?x=1" with "d?y=2" loses c and the
// old query and gives "/a/b/d?y=2". "../e" goes up one more folder to "/a/e". A bare query keeps
// the path, and a blank in the Location is encoded like one in a target.
INSTANTIATE_TEST_SUITE_P(Locations, PageFetchRelativeLocation,
    ::testing::Values(LocationRow { "SameFolder", QStringLiteral("/a/b/c?x=1"), "d?y=2", "/a/b/d?y=2" },
        LocationRow { "ParentFolder", QStringLiteral("/a/b/c"), "../e", "/a/e" },
        LocationRow { "AbsolutePath", QStringLiteral("/a/b/c"), "/z", "/z" },
        LocationRow { "QueryOnly", QStringLiteral("/a/b?x=1"), "?y=2", "/a/b?y=2" },
        LocationRow { "SpaceInLocation", QStringLiteral("/a"), "/b c", "/b%20c" }),
    [](const auto& row) { return rowName(row); });

class PageFetchRedirectChain : public PageFetchTest {
protected:
    // Redirects from /hop0 onwards until hop `last`, which answers with a page.
    void redirectUntil(int last)
    {
        server.setHandler([last](const Request& request) {
            // Skips the four characters of "/hop", so "/hop12" gives 12.
            const int hop = request.target.mid(4).toInt();
            if (hop == last)
                return Reply::ok("end of the chain");
            return Reply::status(302, "hop body", { { "Location", "/hop" + QByteArray::number(hop + 1) } });
        });
    }
};

TEST_F(PageFetchRedirectChain, FourteenHopsSucceed)
{
    redirectUntil(14);
    EXPECT_EQ(fetch(QStringLiteral("/hop0"), { .followRedirects = true }), "end of the chain");
    // Hops 0 to 13 redirect and hop 14 answers: 14 redirects make 15 requests, the longest chain
    // that still yields a page.
    EXPECT_EQ(server.requests().size(), 15u);
}

TEST_F(PageFetchRedirectChain, FifteenthRedirectEndsWithAnEmptyBody)
{
    // Hops count up from 0 and never equal -1, so the chain has no end of its own.
    redirectUntil(-1);
    FetchedBody body;
    // Reaching the limit is no exception: the fetch returns an empty body, and callers must be
    // ready for one. The fifteenth answer is still read, but its redirect is not followed, hence
    // 15 requests.
    EXPECT_NO_THROW(
        body = fetchBytes(server.hostPort(), QStringLiteral("/hop0"), { .followRedirects = true }));
    EXPECT_TRUE(body.bytes.isEmpty());
    EXPECT_EQ(server.requests().size(), 15u);
    EXPECT_EQ(server.connectionCount(), 15);
}

TEST_F(PageFetchTest, NotModifiedIsNotARedirect)
{
    // 304 lies among the redirect codes but leads nowhere, so it has to fail by its status even
    // with following switched on.
    server.enqueue(Reply::status(304));
    EXPECT_TRUE(mentions(failure(QStringLiteral("/"), { .followRedirects = true }), "status: 304"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PageFetchTest, FollowedRedirectWithoutLocationFails)
{
    server.enqueue(Reply::status(302, "nowhere"));
    // The message has to name the missing header, which tells this case apart from a redirect that
    // was not followed.
    EXPECT_TRUE(mentions(failure(QStringLiteral("/"), { .followRedirects = true }), "Location"));
    EXPECT_EQ(server.requests().size(), 1u);
}

class PageFetchBadLocation : public PageFetchTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(PageFetchBadLocation, IsNamedInTheReason)
{
    server.enqueue(Reply::redirect(302, GetParam()));
    // The helper returns only the message text, and userText needs the error object itself, so the
    // fetch is called directly.
    try {
        fetchBytes(server.hostPort(), QStringLiteral("/"), { .followRedirects = true });
        ADD_FAILURE() << "the fetch succeeded";
    } catch (const FetchError& error) {
        EXPECT_EQ(userText(error), QStringLiteral("重定向的地址无效：") + QString::fromLatin1(GetParam()));
    }
    // The address is refused before anything is sent to it.
    EXPECT_EQ(server.requests().size(), 1u);
}

// These lack a host, carry a user name and password, or use port 0. Each is quoted unchanged in
// the reason.
INSTANTIATE_TEST_SUITE_P(Locations, PageFetchBadLocation,
    ::testing::Values(
        "http://", "http://:80/", "http:///path", "http://user:pw@a.test/", "http://a.test:0/"));

TEST_F(PageFetchTest, RedirectOffPlainHttpFails)
{
    for (const QByteArray location : { "https://127.0.0.1/", "ftp://127.0.0.1/file" }) {
        SCOPED_TRACE(location.toStdString());
        // Queued inside the loop so that one answer serves one fetch; two requests at the end mean
        // neither address was tried on this server.
        server.enqueue(Reply::redirect(302, location));
        EXPECT_FALSE(failure(QStringLiteral("/"), { .followRedirects = true }).empty());
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

// ---- The wait for data ----

TEST_F(PageFetchTest, TrickleWithinTheBoundSucceeds)
{
    // Six gaps of 100 ms: the whole answer takes longer than the bound, no single wait does.
    Reply reply = Reply::steps().send(okHead(6));
    for (int piece = 0; piece < 6; ++piece)
        reply.wait(100).send("x");
    server.enqueue(reply.close());
    EXPECT_EQ(fetch(QStringLiteral("/"), { .readTimeoutMs = 400 }), "xxxxxx");
}

TEST_F(PageFetchTest, OneGapBeyondTheBoundFails)
{
    // The head promises 8 bytes and half of them come at once, so the time-out has to strike in
    // the middle of a body and must not return the half.
    server.enqueue(Reply::steps().send(okHead(8) + "half").wait(2000).send("half").close());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(mentions(failure(QStringLiteral("/"), { .readTimeoutMs = 200 }), "read time-out"));
    // Between the bound of 200 ms and the late piece at 2000 ms, 1500 leaves room for a slow
    // machine and still proves the fetch gave up early.
    EXPECT_LT(clock.elapsed(), 1500) << "the fetch waited for the late piece";
}

TEST_F(PageFetchTest, FirstByteLaterThanTheBoundFails)
{
    // Nothing is sent before the wait, so the bound must cover the time before the head as well as
    // gaps in the body.
    server.enqueue(Reply::steps().wait(2000).send(okHead(2) + "ok").close());
    EXPECT_TRUE(mentions(failure(QStringLiteral("/"), { .readTimeoutMs = 200 }), "read time-out"));
}

TEST_F(PageFetchTest, SilentServerFailsAtTheBound)
{
    // The connection is neither answered nor closed, so only the bound can end this fetch.
    server.enqueue(Reply::silent());
    EXPECT_TRUE(mentions(failure(QStringLiteral("/"), { .readTimeoutMs = 200 }), "read time-out"));
}

TEST_F(PageFetchTest, UnsetBoundOutlastsASlowAnswer)
{
    // Without a bound in the options, a gap of 500 ms must pass.
    server.enqueue(Reply::steps().wait(500).send(okHead(4) + "slow").close());
    EXPECT_EQ(fetch(), "slow");
}

// ---- Decoding ----

struct DecodingRow {
    const char* name;
    QByteArray contentType; // empty: no Content-Type line
    // True when the body is to be read as UTF-8; false means one character for each byte, as in
    // Latin-1.
    bool utf8;
    friend void PrintTo(const DecodingRow& row, std::ostream* os) { *os << row.name; }
};

class PageFetchDeclaredDecoding : public PageFetchTest, public ::testing::WithParamInterface<DecodingRow> { };

TEST_P(PageFetchDeclaredDecoding, FollowsTheCharsetParameter)
{
    // Nine bytes that read differently either way: six characters as UTF-8, nine as Latin-1. A
    // wrong choice of decoding cannot go unnoticed.
    const QByteArray body = "caf\xc3\xa9 \xe4\xb8\xad";
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Leaving the whole line out is a case apart from a content type without a charset.
    if (!GetParam().contentType.isEmpty())
        head += "Content-Type: " + GetParam().contentType + "\r\n";
    server.enqueue(Reply::raw(head + "\r\n" + body));
    const QString page
        = fetchPage(server.hostPort(), QStringLiteral("/"), { .decoding = Decoding::Declared });
    EXPECT_EQ(page, GetParam().utf8 ? QStringLiteral("café 中") : QString::fromLatin1(body));
}

// The parameter's name and value are matched without regard to case, and quotes or blanks around
// the value are dropped. A charset other than UTF-8, such as gb2312, is not looked up: it falls
// back to Latin-1 like a missing one.
INSTANTIATE_TEST_SUITE_P(ContentTypes, PageFetchDeclaredDecoding,
    ::testing::Values(DecodingRow { "Utf8", "text/html; charset=UTF-8", true },
        DecodingRow { "Utf8WithoutDash", "text/html; charset=utf8", true },
        DecodingRow { "Quoted", "text/html; charset=\"UTF-8\"", true },
        DecodingRow { "NameInCapitals", "text/html; CHARSET=utf-8", true },
        DecodingRow { "BlanksAroundValue", "text/html;charset= UTF-8 ", true },
        DecodingRow { "OtherCharset", "text/html; charset=gb2312", false },
        DecodingRow { "NoCharset", "text/html", false }, DecodingRow { "NoContentType", "", false }),
    [](const auto& row) { return rowName(row); });

TEST_F(PageFetchTest, CodePageDecodingIgnoresTheDeclaredCharset)
{
    const QByteArray body = marovia::text::encodeCodePage(QStringLiteral("中文页面"));
    // The header claims UTF-8 for bytes in the code page. The caller's choice must win, or the
    // Chinese text would be garbled.
    server.enqueue(Reply::ok(body, "text/html; charset=utf-8"));
    EXPECT_EQ(fetchPage(server.hostPort(), QStringLiteral("/"), { .decoding = Decoding::CodePage }),
        marovia::text::decodeCodePage(body));
}

TEST_F(PageFetchTest, EmptyBodyAfterTheRedirectLimitDecodesToEmptyText)
{
    // The limit gives an empty body without an error, and decoding has to accept it.
    server.setHandler([](const Request&) { return Reply::redirect(302, "/again"); });
    EXPECT_EQ(fetchPage(server.hostPort(), QStringLiteral("/"), { .followRedirects = true }), QString());
}

// ---- The event loop during a wait ----

TEST_F(PageFetchTest, TimerFiresWhileAFetchWaits)
{
    server.enqueue(Reply::steps().wait(300).send(okHead(4) + "late").close());
    bool fired = false;
    // Due long before the answer at 300 ms, so it fires only if the fetch processes events while
    // it waits.
    QTimer::singleShot(10, [&fired] { fired = true; });
    EXPECT_EQ(fetch(), "late");
    EXPECT_TRUE(fired);
}

TEST_F(PageFetchTest, NestedFetchFinishesFirstAndBothSucceed)
{
    server.setHandler([](const Request& request) {
        if (request.target == "/outer")
            return Reply::steps().wait(300).send(okHead(5) + "outer").close();
        return Reply::ok("inner");
    });
    QStringList finished;
    QByteArray inner;
    // The timer fires inside the outer fetch's wait, so the inner fetch runs on top of it on the
    // same stack. The outer cannot return before the inner has, which fixes the order checked
    // below.
    QTimer::singleShot(20, [&] {
        inner = fetch(QStringLiteral("/inner"));
        finished.append(QStringLiteral("inner"));
    });
    const QByteArray outer = fetch(QStringLiteral("/outer"));
    finished.append(QStringLiteral("outer"));
    EXPECT_EQ(outer, "outer");
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(finished, (QStringList { QStringLiteral("inner"), QStringLiteral("outer") }));
}

TEST_F(PageFetchTest, OuterFetchKeepsReadingDuringANestedWait)
{
    // The nested fetch waits far longer than the outer's bound while the outer
    // answer trickles in; the outer must not time out meanwhile.
    server.setHandler([](const Request& request) {
        // The inner starts at about 50 ms and ends near 950, while the outer's last piece comes at
        // about 800. The outer's bound of 400 ms would run out during the nested wait if its
        // arriving data were not noted there.
        if (request.target == "/inner")
            return Reply::steps().wait(900).send(okHead(5) + "inner").close();
        Reply reply = Reply::steps().send(okHead(8));
        for (int piece = 0; piece < 8; ++piece)
            reply.wait(100).send("o");
        return reply.close();
    });
    std::string innerFailure;
    QTimer::singleShot(50, [&] {
        // Caught here because an exception must not leave a callback through Qt's event loop; the
        // text is kept and checked after the outer fetch.
        try {
            fetch(QStringLiteral("/inner"));
        } catch (const FetchError& error) {
            innerFailure = error.what();
        }
    });
    EXPECT_EQ(fetch(QStringLiteral("/outer"), { .readTimeoutMs = 400 }), "oooooooo");
    EXPECT_EQ(innerFailure, "");
}

TEST_F(PageFetchTest, QuitDuringAWaitLetsTheFetchFinish)
{
    server.enqueue(Reply::steps().wait(300).send(okHead(10) + "whole page").close());
    QByteArray body;
    std::string error;
    bool returned = false;
    bool quitDuringWait = false;
    // The fetch starts from a timer so that it runs inside exec() below, and the quit then meets
    // both the application's loop and the fetch's wait.
    QTimer::singleShot(0, [&] {
        try {
            body = fetch();
        } catch (const FetchError& failure) {
            error = failure.what();
        }
        returned = true;
    });
    QTimer::singleShot(50, [&] {
        // Records whether the quit really fell into the wait; if the fetch had already returned,
        // the test would prove nothing.
        quitDuringWait = !returned;
        QCoreApplication::quit();
    });
    bool quitLost = false;
    // If the fetch's wait swallowed the quit, exec() would never return. This timer ends it after
    // 20 seconds and marks the quit as lost, so the test fails instead of hanging.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&quitLost] {
        quitLost = true;
        QCoreApplication::quit();
    });
    safety.start(20'000);
    QCoreApplication::exec();
    EXPECT_FALSE(quitLost);
    // The quit must reach exec() without cutting the fetch short: the fetch has returned by now,
    // with the whole page and no error.
    EXPECT_TRUE(returned);
    EXPECT_TRUE(quitDuringWait);
    EXPECT_EQ(error, "");
    EXPECT_EQ(body, "whole page");
}

// ---- A server on a thread of its own ----

TEST(PageFetchThreadedServer, ServesFromItsOwnThread)
{
    ThreadedScriptedServer server;
    ASSERT_TRUE(server.isListening());
    QThread* servingThread = nullptr;
    // The handler runs on the server's thread and stores its value before it returns the reply, so
    // the value is set once the fetch has its body.
    server.setHandler([&servingThread](const Request&) {
        servingThread = QThread::currentThread();
        return Reply::ok("threaded");
    });
    EXPECT_EQ(fetchBytes(server.hostPort(), QStringLiteral("/t"), {}).bytes, "threaded");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, "/t");
    // Equal threads would mean the handler ran on the test's own thread, where a blocked caller
    // could not be served.
    EXPECT_NE(servingThread, QThread::currentThread());
    EXPECT_EQ(server.connectionCount(), 1);
}

} // namespace
