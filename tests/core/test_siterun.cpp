// The query run without a window: the sink hears each answer in the run's order as it
// arrives, Stop ends the run where it stands, and the record line goes to every listed
// entry of the site and nowhere else.

#include "data/failurenotes.h"
#include "data/recordline.h"
#include "run/queryrun.h"
#include "support/enginepages.h"
#include "support/scriptedserver.h"
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace marovia;
using marovia::run::QueryRun;
using marovia::run::QueryRunEnd;
using marovia::testing::queryRunPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// The runs get their clock as a function returning this value, so the time in the record line is
// known beforehand.
const QDateTime kNoon(QDate(2026, 12, 21), QTime(12, 0, 0));

// Notes each answer as "<what> <value>", the failed ones with "!".
class NotingSink : public run::QueryRunSink {
public:
    QStringList heard;
    // Called after each answer has been noted, but not for the start or the end of the run; a test
    // uses it to act in the middle of a run.
    std::function<void()> onAnswer;

    void runStarted(const QString& site) override { heard << "start " + site; }
    void countAnswered(int index, const lookups::Outcome<QString>& answer) override
    {
        // A failed answer is noted as well, so heard has one entry for each answer whether or not
        // the lookup succeeded.
        note(QString::number(index), answer.value, answer.failed());
    }
    void pageRankAnswered(const lookups::Outcome<qint32>& answer) override
    {
        note("pr", QString::number(answer.value), answer.failed());
    }
    void sogouRatingAnswered(const lookups::Outcome<qint32>& answer) override
    {
        note("sogou", QString::number(answer.value), answer.failed());
    }
    void alexaRankAnswered(const lookups::Outcome<QString>& answer) override
    {
        note("alexa", answer.value, answer.failed());
    }
    void chinaRankAnswered(const lookups::Outcome<QString>& answer) override
    {
        note("china", answer.value, answer.failed());
    }
    void runEnded(QueryRunEnd end) override { heard << "end " + QString::number(int(end)); }

private:
    void note(const QString& what, const QString& value, bool failed)
    {
        heard << what + " " + value + (failed ? "!" : "");
        // Tests that only listen leave the function empty, and calling an empty std::function
        // throws.
        if (onAnswer)
            onAnswer();
    }
};

class QueryRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        marovia::testing::sendQueryRunServicesTo(settings, server.hostPort());
        // The request being answered is already in requests(), so size minus one is its index from
        // zero, and each request gets the page that belongs to its place in the run.
        server.setHandler([this](const Request&) { return queryRunPage(int(server.requests().size()) - 1); });
        QDir().mkpath(folder.recordFolderPath());
    }
    QStringList recordLines(const QString& site) const
    {
        return marovia::testing::recordedLines(folder, site);
    }

    // Members are built in the order of declaration, and folder takes its path from base, so base
    // has to stay above it.
    QTemporaryDir base;
    ScriptedServer server;
    Settings settings;
    data::DataFolder folder { base.path() };
    NotingSink sink;
};

TEST_F(QueryRunTest, HandsOnEachAnswerInOrderAndRecordsEveryListedEntry)
{
    // The site is listed twice in the same spelling and once in capitals, beside another site.
    QueryRun run(
        settings, folder, "ab.test", { "ab.test", "AB.test", "cd.test", "ab.test" }, [] { return kNoon; });
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);
    // One start, 14 counts, 4 ranks and one end make 20.
    ASSERT_EQ(sink.heard.size(), 20);
    EXPECT_EQ(sink.heard.first(), "start ab.test");
    // The scripted page for index i answers (i + 1) * 1000, so an answer in the wrong place shows
    // by its number.
    EXPECT_EQ(sink.heard[1], "0 1000");
    EXPECT_EQ(sink.heard[14], "13 14000");
    EXPECT_EQ(sink.heard.mid(15, 4), QStringList({ "pr 6", "sogou 85", "alexa 1,234", "china 12345" }));
    EXPECT_EQ(sink.heard.last(), "end " + QString::number(int(QueryRunEnd::Finished)));
    const QString line
        = "1000/2000,3000/4000,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000,6,85,1,234,"
          "12345,"
        + data::dateTimeText(kNoon, QLocale::system());
    // Two listed entries in the same spelling give two equal lines.
    EXPECT_EQ(recordLines("ab.test"), QStringList({ line, line }));
    EXPECT_TRUE(recordLines("AB.test").isEmpty());
    EXPECT_EQ(run.answers().values.alexaRank, "1,234");
}

TEST_F(QueryRunTest, StopEndsTheRunWhereItStandsAndRecordsNothing)
{
    QueryRun run(settings, folder, "ab.test", { "ab.test" }, [] { return kNoon; });
    sink.onAnswer = [&] {
        // The start is the first entry heard, so a size of 4 means that the third answer has just
        // arrived. Three requests have gone out by then, and the end notice brings heard to 5.
        if (sink.heard.size() == 4)
            run.stop();
    };
    EXPECT_EQ(run.run(sink), QueryRunEnd::Stopped);
    EXPECT_EQ(server.requests().size(), 3u) << "nothing is asked after the stop";
    EXPECT_EQ(sink.heard.size(), 5);
    EXPECT_EQ(sink.heard.last(), "end " + QString::number(int(QueryRunEnd::Stopped)));
    EXPECT_TRUE(recordLines("ab.test").isEmpty());
}

TEST_F(QueryRunTest, NothingAnsweredRecordsNothingAndAMalformedSiteAsksNothing)
{
    server.setHandler([](const Request&) { return Reply::status(404); });
    QueryRun failing(settings, folder, "ab.test", { "ab.test" }, [] { return kNoon; });
    EXPECT_EQ(failing.run(sink), QueryRunEnd::AllFailed);
    // All 14 counts and 4 ranks were asked once each: a failed lookup neither ends the run nor is
    // tried again.
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_TRUE(recordLines("ab.test").isEmpty());

    // Each site is also its own list entry, so the rejection comes from the site's form and not
    // from its absence in the list.
    for (const char* site : { "", "a.test", "ab.test/" }) {
        QueryRun rejected(settings, folder, site, { site }, [] { return kNoon; });
        EXPECT_EQ(rejected.run(sink), QueryRunEnd::Rejected) << site;
    }
    // The count covers all runs of this test, so staying at 18 proves that the rejected sites sent
    // no request.
    EXPECT_EQ(server.requests().size(), 18u);
}

} // namespace

// The record line keeps its "0" for a failed lookup; the note beside it says which failed and
// why, in the lookup's own words, so that the history and the move rule never take it for 0.
TEST_F(QueryRunTest, AFailedLookupIsNotedBesideTheRecordLineWithItsReason)
{
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        // Index 0 is the first count and index 14 the page rank, so one lookup of each kind fails.
        // This handler replaces the one from SetUp.
        return index == 0 || index == 14 ? Reply::status(404) : queryRunPage(index);
    });
    QueryRun run(settings, folder, "ab.test", { "ab.test" }, [] { return kNoon; });
    // Two failures among 18 still make a finished run; AllFailed is kept for a run without any
    // answer.
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);
    const QStringList lines = recordLines("ab.test");
    ASSERT_EQ(lines.size(), 1);
    // The failed count stands as 0, while its partner in the same pair keeps its own value.
    EXPECT_TRUE(lines.first().startsWith("0/2000,")) << qPrintable(lines.first());
    const data::RunFailures noted
        = data::failuresOf(data::readFailureNotes(folder.recordFilePath("ab.test")), lines.first());
    // Reasons use the lookup order of the run: 0 to 13 are the counts, 14 to 17 the ranks.
    EXPECT_EQ(noted.reasons[0], "HTTP 404");
    EXPECT_EQ(noted.reasons[14], "HTTP 404");
    // Counts beside the failure and at the far end, and the three other ranks, must carry no note.
    for (std::size_t value : { 1u, 13u, 15u, 16u, 17u })
        EXPECT_FALSE(noted.failed(value)) << value;
}
