// What a user's machine does to the core. The network: a connection reset in the
// middle of a page, an answer that trickles in, one that stalls, one far too large,
// and a server that never answers; each lookup gives its fixed answer in bounded
// time, keeps no more memory than the fetch's limit, and the next lookup works. The
// disk: a write that stops part-way leaves the old file as it was. (A read-only or
// full data folder under the windows is tested with the forms.)

#include "lookups/countqueries.h"
#include "lookups/ranklookups.h"
#include "net/pagefetch.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"
#include "text/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

#include "support/filesizelimit.h"

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// The Baidu count query's page, in the code page it is read in.
QByteArray baiduPage(const char* count)
{
    return text::encodeCodePage(QStringLiteral("<p>找到相关网页约%1篇</p>").arg(QLatin1String(count)));
}

QByteArray okHead(qsizetype length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

class NetworkFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        for (QString* host :
            { &settings.baiduHost, &settings.makerHost, &settings.alexaHost, &settings.chinaRankHost })
            *host = server.hostPort();
    }

    QString baiduCount() { return lookups::BaiduSiteCount(settings, QStringLiteral("ab.test")); }

    // After a fault the same lookup against a sound page works again.
    void expectTheNextCountWorks()
    {
        server.enqueue(Reply::ok(baiduPage("1,234")));
        EXPECT_EQ(baiduCount(), "1234");
    }

    ScriptedServer server;
    Settings settings;
    QElapsedTimer clock;
};

// ---- A reset in the middle of the page ----

struct ResetRow {
    const char* name;
    QByteArray head; // the page's framing
    QByteArray body; // what arrives before the reset: every marker of the count included
    friend void PrintTo(const ResetRow& row, std::ostream* os) { *os << row.name; }
};

class ResetMidBody : public NetworkFaultTest, public ::testing::WithParamInterface<ResetRow> { };

// The markers and the number have arrived, but a page cut short is no answer.
TEST_P(ResetMidBody, GivesZeroAndTheNextQueryWorks)
{
    server.enqueue(Reply::steps().send(GetParam().head + GetParam().body).wait(50).reset());
    EXPECT_EQ(baiduCount(), "0");
    expectTheNextCountWorks();
}

INSTANTIATE_TEST_SUITE_P(Framings, ResetMidBody,
    ::testing::Values(ResetRow { "ByLength", okHead(4096), baiduPage("5,678") },
        ResetRow { "Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
            QByteArray::number(baiduPage("5,678").size(), 16) + "\r\n" + baiduPage("5,678") + "\r\n" },
        // An answer framed by the close alone cannot be told from one cut by a reset:
        // the socket layer reports both as the end of the stream.
        ResetRow { "TrailingChunkMissing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
            QByteArray::number(baiduPage("5,678").size(), 16) + "\r\n" + baiduPage("5,678") }),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Slow answers ----

TEST_F(NetworkFaultTest, ATrickleOfOneByteASecondIsReadWithinTheUnboundedWait)
{
    // The count queries set no read time-out: only the program's own bound applies,
    // and each byte restarts it.
    const QByteArray page = baiduPage("123");
    const qsizetype digits = page.indexOf("123");
    server.enqueue(Reply::steps()
                       .send(okHead(page.size()) + page.first(digits))
                       .wait(1000)
                       .send("1")
                       .wait(1000)
                       .send("2")
                       .wait(1000)
                       .send(page.sliced(digits + 2))
                       .close());
    EXPECT_EQ(baiduCount(), "123");
}

struct StallRow {
    const char* name;
    int readTimeoutMs; // the lookup's own
    QByteArray head; // what arrives before the stall
    std::function<QString(const Settings&)> lookup; // the answer as text
    QString fallback;
    QByteArray soundPage; // a whole answer, for the next lookup
    QString answer;
    friend void PrintTo(const StallRow& row, std::ostream* os) { *os << row.name; }
};

const StallRow kStalls[] = {
    { "PageRank", 1000, "HTTP/1.1 200 OK\r\n\r\n<strong>",
        [](const Settings& s) { return QString::number(lookups::GetPageRank(s, QStringLiteral("ab.test"))); },
        QStringLiteral("0"), "<strong>7</strong>", QStringLiteral("7") },
    { "AlexaRank", 1000, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n<REACH RANK=\"1",
        [](const Settings& s) { return lookups::GetAlexaRank(s, QStringLiteral("ab.test")); },
        QStringLiteral("0"), "<REACH RANK=\"1,234\"/>", QStringLiteral("1,234") },
    { "ChinaRank", 2000, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n",
        [](const Settings& s) { return lookups::GetChinaRank(s, QStringLiteral("ab.test")); },
        QStringLiteral("0"),
        text::encodeCodePage(
            u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>"_qs),
        QStringLiteral("12345") },
};

class StalledAnswer : public NetworkFaultTest, public ::testing::WithParamInterface<StallRow> { };

TEST_P(StalledAnswer, FailsAfterTheLookupsReadTimeOut)
{
    const StallRow& row = GetParam();
    server.enqueue(Reply::steps().send(row.head).wait(10'000).send("2</strong>").close());
    clock.start();
    EXPECT_EQ(row.lookup(settings), row.fallback);
    EXPECT_GE(clock.elapsed(), row.readTimeoutMs - 50) << "gave up before its time-out";
    EXPECT_LT(clock.elapsed(), row.readTimeoutMs + 3000) << "waited for the stalled answer";

    server.enqueue(Reply::ok(row.soundPage));
    EXPECT_EQ(row.lookup(settings), row.answer) << "the next lookup";
}

INSTANTIATE_TEST_SUITE_P(RankLookups, StalledAnswer, ::testing::ValuesIn(kStalls),
    [](const auto& row) { return std::string(row.param.name); });

// ---- A server that accepts and never answers ----

TEST_F(NetworkFaultTest, ASilentServerEndsALookupWithATimeOutAtThatTimeOut)
{
    server.enqueue(Reply::silent());
    clock.start();
    EXPECT_EQ(lookups::GetAlexaRank(settings, QStringLiteral("ab.test")), "0");
    EXPECT_LT(clock.elapsed(), 4000);
    server.enqueue(Reply::ok("<REACH RANK=\"9\"/>"));
    EXPECT_EQ(lookups::GetAlexaRank(settings, QStringLiteral("ab.test")), "9");
}

class UnboundedWaitLimit {
public:
    explicit UnboundedWaitLimit(int ms) { net::setUnboundedWaitLimit(ms); }
    ~UnboundedWaitLimit() { net::setUnboundedWaitLimit(0); }
    UnboundedWaitLimit(const UnboundedWaitLimit&) = delete;
    UnboundedWaitLimit& operator=(const UnboundedWaitLimit&) = delete;
};

TEST_F(NetworkFaultTest, ASilentServerEndsALookupWithoutATimeOutAtTheProgramsBound)
{
    // The bound is shortened here; in the program it is kUnboundedWaitLimitMs.
    const UnboundedWaitLimit limit(300);
    server.enqueue(Reply::silent());
    server.enqueue(
        Reply::steps().send(okHead(baiduPage("1").size())).wait(1500).send(baiduPage("1")).close());
    clock.start();
    EXPECT_EQ(baiduCount(), "0") << "silent";
    EXPECT_EQ(baiduCount(), "0") << "stalled after the head";
    EXPECT_LT(clock.elapsed(), 2500);
    expectTheNextCountWorks();
}

// ---- A page far over the fetch's limit ----

#ifdef Q_OS_LINUX
// The peak resident size since the last reset, in bytes; nothing when the system
// does not tell or cannot reset it.
std::optional<qint64> residentPeak(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return std::nullopt;
}

bool resetResidentPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

TEST_F(NetworkFaultTest, AHundredMegabytePageFailsAtTheLimitWithoutHoldingIt)
{
    // Sent until the close, so that only the fetch's own count can stop it; the
    // chunks share one buffer, so the server itself holds one megabyte.
    const QByteArray chunk(1'000'000, 'x');
    Reply reply = Reply::steps().send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
    for (int i = 0; i < 100; ++i)
        reply.send(chunk);
    server.enqueue(reply.close());

    if (!resetResidentPeak())
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    const std::optional<qint64> before = residentPeak("VmRSS");
    ASSERT_TRUE(before);
    std::string failure;
    try {
        net::fetchBytes(server.hostPort(), QStringLiteral("/"), {});
    } catch (const net::FetchError& error) {
        failure = error.what();
    }
    const std::optional<qint64> peak = residentPeak("VmHWM");
    EXPECT_NE(failure.find("body over the cap"), std::string::npos) << failure;
    ASSERT_TRUE(peak);
    EXPECT_LT(*peak - *before, net::kMaxBodyBytes + 16 * 1024 * 1024)
        << "grew by " << (*peak - *before) / (1024 * 1024) << " MiB";

    expectTheNextCountWorks();
}
#endif

// ---- A write that stops part-way ----

#ifdef Q_OS_UNIX
using marovia::testing::FileSizeLimit;

class ShortWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }

    QByteArray bytesNow() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ab.test.txt"));
    const QByteArray old = "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12345,2026/12/20 13:04:05\r\n";
};

TEST_F(ShortWriteTest, AnAppendedLineThatDoesNotFitWhollyIsTakenBack)
{
    {
        const FileSizeLimit limit(rlim_t(old.size()) + 10);
        EXPECT_THROW(text::appendLine(path, QStringLiteral("0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0,2026/12/21")),
            text::FileError);
    }
    EXPECT_EQ(bytesNow(), old);
    text::appendLine(path, QStringLiteral("next"));
    EXPECT_EQ(bytesNow(), old + "next\r\n") << "the next line starts on a line of its own";
}

// A small text is written in one piece when the file is replaced, so a disk that
// takes none of it must not leave an empty file in place of the old one.
TEST_F(ShortWriteTest, AReplacementThatCannotBeWrittenLeavesTheOldFileWhole)
{
    for (const rlim_t room : { rlim_t(0), rlim_t(5) }) {
        SCOPED_TRACE(room);
        {
            const FileSizeLimit limit(room);
            EXPECT_THROW(text::saveText(path, QStringLiteral("a.com\r\nb.com")), text::FileError);
            EXPECT_THROW(text::saveLines(path, { QStringLiteral("a.com") }), text::FileError);
        }
        EXPECT_EQ(bytesNow(), old);
        EXPECT_EQ(entries(), QStringList { QStringLiteral("ab.test.txt") }) << "a temporary was left behind";
    }
}
#endif

} // namespace
