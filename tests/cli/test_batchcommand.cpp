// The batch subcommand against the scripted engines: one JSON object per site with its
// moves, the shards sharing one list, each exit status, and the one alert of a batch's
// moves at a scripted receiver.
#include "cli/batchcommand.h"
#include "data/recordline.h"
#include "scriptedengines.h"
#include "text/textfile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace marovia;
using marovia::testing::allLookups;
using marovia::testing::jsonObjects;
using marovia::testing::queryRunPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

// The clock handed to each batch is fixed one day after the stamp in yesterdaysLine, so that line
// is always the earlier run.
const QDateTime kNoon(QDate(2026, 12, 21), QTime(12, 0, 0));

// A run of yesterday whose Baidu page count was 500: today's 1000 moved from it.
QString yesterdaysLine(const QString& baiduPages)
{
    // The thirteen counts after the first, and the ranks, equal what the scripted pages answer. A
    // test therefore controls the moves through the first count alone: "500" gives one move,
    // "1000" gives none.
    return data::buildRecordLine({ { baiduPages, "2000", "3000", "4000", "5000", "6000", "7000", "8000",
                                       "9000", "10000", "11000", "12000", "13000", "14000" },
        "6", 85, "1,234", "12345", QStringLiteral("2026/12/20 12:00:00") });
}

// What one batch gave back, one field for each way out, so a test can tell a line on standard
// error from one on standard output.
struct Ran {
    cli::ExitStatus status = cli::ExitStatus::Usage;
    QByteArray out;
    QStringList errors;
    QStringList progress;
};

// Runs batches in this process against the scripted engines. A test writes the list and any
// earlier record lines first, then calls batch(), which returns after the last site.
class BatchCommand : public marovia::testing::ScriptedEngines {
protected:
    void SetUp() override
    {
        ScriptedEngines::SetUp();
        // Both ends of the range are 0, so a batch of twelve sites does not wait between them.
        settings.batchPauseMinMs = 0;
        settings.batchPauseMaxMs = 0;
    }

    void list(const QStringList& sites) { text::saveLines(folder.sitesListPath(), sites); }

    // The callbacks hold a reference to the local ran, which is sound because runBatch calls them
    // before it returns. Without alerts given, the default BatchAlerts is passed on.
    Ran batch(cli::BatchRequest request, const cli::BatchAlerts& alerts = {})
    {
        Ran ran;
        cli::BatchOutput output;
        output.out = [&ran](const QByteArray& bytes) { ran.out += bytes; };
        output.error = [&ran](const QString& line) { ran.errors << line; };
        output.progress = [&ran](int place, int total, const QString& site) {
            // The last argument is false for the plain form, "1/2 ab.test"; true would put a bar
            // in front of it.
            ran.progress << cli::progressText(place, total, site, false);
        };
        ran.status = cli::runBatch(
            settings, folder, request, [] { return kNoon; }, output, alerts);
        return ran;
    }
};

// The first site has an earlier run and the second has none, so one batch shows both a move and an
// empty list of moves.
TEST_F(BatchCommand, JsonHoldsEachSitesRunAndItsMoves)
{
    list({ QStringLiteral("ab.test"), QStringLiteral("cd.test") });
    text::saveLines(folder.recordFilePath("ab.test"), { yesterdaysLine("500") });
    // The first member asks for JSON; the second is the shard, and nullopt takes the whole list.
    const Ran ran = batch({ true, std::nullopt });
    EXPECT_EQ(ran.status, cli::ExitStatus::Answered);
    EXPECT_TRUE(ran.errors.isEmpty()) << ran.errors.join('|').toStdString();
    EXPECT_EQ(ran.progress, (QStringList { "1/2 ab.test", "2/2 cd.test" }));
    const QList<QJsonObject> objects = jsonObjects(ran.out);
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0].value("site").toString(), "ab.test");
    EXPECT_EQ(objects[1].value("site").toString(), "cd.test");
    for (const QJsonObject& object : objects) {
        const QJsonObject values = object.value("values").toObject();
        EXPECT_EQ(values.value("百度收录").toDouble(-1), 1000);
        EXPECT_EQ(values.value("ChinaRank").toDouble(-1), 12345);
        EXPECT_TRUE(object.value("reasons").toObject().isEmpty());
    }
    // Unlike the values, a move's before and after are strings: the 500 of the earlier line and
    // the 1000 of this run.
    const QJsonArray moves = objects[0].value("moves").toArray();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].toObject(),
        (QJsonObject { { "name", "百度收录" }, { "before", "500" }, { "after", "1000" } }));
    // A site without an earlier run has nothing to move from.
    EXPECT_TRUE(objects[1].value("moves").isArray());
    EXPECT_TRUE(objects[1].value("moves").toArray().isEmpty());
    // Recorded as the window's batch records.
    EXPECT_EQ(recordLines("ab.test").size(), 2);
    // One line is this run's own. The other site has two, the one saved above and the new one.
    EXPECT_EQ(recordLines("cd.test").size(), 1);
}

TEST_F(BatchCommand, WithoutJsonWritesTheSummary)
{
    list({ QStringLiteral("ab.test"), QStringLiteral("cd.test") });
    text::saveLines(folder.recordFilePath("ab.test"), { yesterdaysLine("500") });
    const Ran ran = batch({ false, std::nullopt });
    EXPECT_EQ(ran.status, cli::ExitStatus::Answered);
    // Both sites are counted, but the second line names just the one that moved, with the values
    // that did.
    EXPECT_EQ(QString::fromUtf8(ran.out), QStringLiteral("已查询 2 个站点。\n有变化：ab.test（百度收录）\n"));
}

// Runs the four shards one after another over the same list and the same data folder, as four jobs
// would.
TEST_F(BatchCommand, FourShardsAskEverySiteOnce)
{
    QStringList sites;
    for (int n = 0; n < 12; ++n)
        sites << QStringLiteral("s%1.test").arg(n);
    list(sites);
    QStringList seen;
    for (int k = 1; k <= 4; ++k) {
        const Ran ran = batch({ true, watch::Shard { k, 4 } });
        // The hash alone decides how many of the twelve sites a shard gets. One that got none
        // would still be Answered, as an empty list is.
        EXPECT_EQ(ran.status, cli::ExitStatus::Answered);
        for (const QJsonObject& object : jsonObjects(ran.out))
            seen << object.value("site").toString();
    }
    QStringList sorted = seen;
    sorted.sort();
    QStringList expected = sites;
    expected.sort();
    // The lists are compared whole after sorting, so a site left out and a site asked by two
    // shards both fail here.
    EXPECT_EQ(sorted, expected);
    // 18 lookups for each of 12 sites make 216 requests; a site asked twice would add 18.
    EXPECT_EQ(int(server.requests().size()), 18 * 12);
    for (const QString& site : sites)
        EXPECT_EQ(recordLines(site).size(), 1) << site.toStdString();
}

// After Baidu sends its verification page it is left alone for the rest of the batch: the
// next site's Baidu values fail as paused and Baidu is not asked for them.
TEST_F(BatchCommand, AnEngineThatSentAVerificationPageIsNotAskedAgainInTheBatch)
{
    list({ QStringLiteral("first.test"), QStringLiteral("second.test") });
    // Baidu's lookups are known by the start of their target. The other engines get a plain 404,
    // which fails their values without counting as a verification page.
    server.setHandler([](const Request& request) {
        if (request.target.startsWith("/s?wd="))
            return Reply::redirect(302, "https://wappass.baidu.com/static/captcha/tuxing.html");
        return Reply::status(404);
    });
    const Ran ran = batch({ true, std::nullopt });
    const QList<QJsonObject> objects = jsonObjects(ran.out);
    ASSERT_EQ(objects.size(), 2);
    const auto& names = data::runValueNames();
    const QJsonObject first = objects[0].value("reasons").toObject();
    const QJsonObject second = objects[1].value("reasons").toObject();
    // The lookup that met the page says it was blocked. The next Baidu lookup of the same site
    // already says paused, so the pause begins within the run and not at the next site.
    EXPECT_EQ(first.value(names[0]).toString(), "被拦截：搜索引擎要求人机验证");
    const QString paused = QStringLiteral("暂停查询：搜索引擎要求人机验证，30 分钟后再试");
    EXPECT_EQ(first.value(names[1]).toString(), paused);
    EXPECT_EQ(second.value(names[0]).toString(), paused);
    EXPECT_EQ(second.value(names[1]).toString(), paused);
    int baiduRequests = 0;
    for (const Request& request : server.requests())
        baiduRequests += request.target.startsWith("/s?wd=") ? 1 : 0;
    // Two sites with two Baidu values each could have made four requests; the first answer stops
    // the other three.
    EXPECT_EQ(baiduRequests, 1);
}

// Stops the batch from inside a request of the second site, so the stop arrives while that site's
// run is under way and the first site's is complete.
TEST_F(BatchCommand, AStopDuringASitesRunRecordsNothingOfIt)
{
    list({ QStringLiteral("ab.test"), QStringLiteral("cd.test") });
    std::function<void()> stop;
    server.setHandler([this, &stop](const Request&) {
        const int n = int(server.requests().size()) - 1;
        // Requests 0 to 17 belong to the first site, so number 22 is the fifth of the second. The
        // check of stop matters because calling an empty std::function throws.
        if (n == 18 + 4 && stop)
            stop();
        return queryRunPage(n % 18);
    });
    cli::BatchOutput output;
    QByteArray out;
    output.out = [&out](const QByteArray& bytes) { out += bytes; };
    // runBatch hands out the function that stops it, and hands an empty one when it ends; a caller
    // must not keep using the first.
    output.stopWith = [&stop](std::function<void()> given) { stop = std::move(given); };
    cli::runBatch(
        settings, folder, { false, std::nullopt }, [] { return kNoon; }, output);
    EXPECT_FALSE(stop) << "handed nothing once the batch is over";
    EXPECT_EQ(recordLines("ab.test").size(), 1);
    EXPECT_TRUE(recordLines("cd.test").isEmpty());
    // Two whole runs would be 36 requests, so fewer means the rest of the second site's lookups
    // were not sent.
    EXPECT_LT(server.requests().size(), 36u);
    EXPECT_TRUE(out.startsWith(QStringLiteral("已查询 1 个站点，查询已停止。").toUtf8()))
        << out.toStdString();
}

// One row of the status table. The name becomes part of the test's name, so it must be unique and
// hold just letters, digits and underscores.
struct StatusCase {
    const char* name;
    QStringList sites;
    // Lookup numbers from 0 to 17, applied to every site of the row alike.
    QSet<int> failing;
    cli::ExitStatus status;
    int errors; // lines for standard error
};

// BatchCommand already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BatchStatus : public BatchCommand, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(BatchStatus, IsTheQuerysStatus)
{
    const StatusCase& row = GetParam();
    list(row.sites);
    failing(row.failing);
    const Ran ran = batch({ true, std::nullopt });
    EXPECT_EQ(ran.status, row.status);
    EXPECT_EQ(ran.errors.size(), row.errors) << ran.errors.join('|').toStdString();
}

// Errors are counted by site and not by lookup: two sites with all 18 lookups failing give 2
// lines, not 36. An entry that is no domain makes the whole batch Failed although the other site
// answered, and an empty list counts as answered.
INSTANTIATE_TEST_SUITE_P(Statuses, BatchStatus,
    ::testing::Values(
        StatusCase { "every_answered", { "ab.test", "cd.test" }, {}, cli::ExitStatus::Answered, 0 },
        StatusCase { "some_failed", { "ab.test" }, { 2 }, cli::ExitStatus::SomeFailed, 1 },
        StatusCase { "all_failed", { "ab.test", "cd.test" }, allLookups(), cli::ExitStatus::Failed, 2 },
        StatusCase { "entry_no_domain", { "ab.test", "not a domain" }, {}, cli::ExitStatus::Failed, 1 },
        StatusCase { "empty_list", {}, {}, cli::ExitStatus::Answered, 0 }),
    [](const ::testing::TestParamInfo<StatusCase>& row) { return std::string(row.param.name); });

// Adds a second scripted server as the receiver of alerts. Of the two listed sites ab.test moves
// from 500 to 1000 and cd.test stays at 1000, so a message should name just the first.
class BatchAlert : public BatchCommand {
protected:
    void SetUp() override
    {
        // This goes first: it makes the record folder into which the lines below are saved.
        BatchCommand::SetUp();
        list({ QStringLiteral("ab.test"), QStringLiteral("cd.test") });
        text::saveLines(folder.recordFilePath("ab.test"), { yesterdaysLine("500") });
        text::saveLines(folder.recordFilePath("cd.test"), { yesterdaysLine("1000") });
        // The second try follows at once instead of after a pause.
        alerts.sending.retryPauseMs = 0;
        // The target is a function, so the batch can leave it uncalled; the counter shows whether
        // it was.
        alerts.target = [this] {
            ++targetAsked;
            // Starts empty instead of copying the process's environment, so variables set on the
            // machine cannot send the alert elsewhere.
            QProcessEnvironment environment;
            environment.insert(alerts::kAddressVariable, receiverAddress());
            environment.insert(alerts::kKindVariable, QStringLiteral("json"));
            return alerts::commandLineTarget({}, nullptr, environment);
        };
    }

    // The last part of the path is the mark that the failed-send test looks for in the error text.
    QString receiverAddress() const
    {
        return QStringLiteral("http://%1/hook/a1b2c3").arg(receiver.hostPort());
    }

    // Separate from the engines' server, so its request count is the number of alert posts.
    ScriptedServer receiver;
    // Shares its name with the namespace. Lookup before :: passes over variables, so
    // alerts::kKindVariable above still finds the namespace.
    cli::BatchAlerts alerts;
    int targetAsked = 0;
};

TEST_F(BatchAlert, ABatchWithAMovePostsOneMessageListingIt)
{
    receiver.setHandler([](const Request&) { return Reply::ok("{}", "application/json"); });
    const Ran ran = batch({ false, std::nullopt }, alerts);
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_EQ(receiver.requests().size(), 1u);
    const Request& posted = receiver.requests().front();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.target, "/hook/a1b2c3");
    const QJsonObject body = QJsonDocument::fromJson(posted.body).object();
    EXPECT_EQ(body.value("moves").toArray(),
        (QJsonArray { QJsonObject { { "site", "ab.test" },
            { "values",
                QJsonArray { QJsonObject {
                    { "name", "百度收录" }, { "before", "500" }, { "after", "1000" } } } } } }));
    EXPECT_TRUE(body.value("text").toString().contains(QStringLiteral("ab.test：百度收录 500 → 1000")))
        << body.value("text").toString().toStdString();
    EXPECT_TRUE(QString::fromUtf8(ran.out).endsWith(QStringLiteral("\n已发送变化提醒。\n")))
        << ran.out.toStdString();
}

// The receiver answers 500 each time, so two requests are the first try and its one repeat. Both
// end in a single line on standard error, and standard output stays in JSON form.
TEST_F(BatchAlert, AFailedSendIsTriedOnceMoreAndNamedWithoutTheAddress)
{
    receiver.setHandler([](const Request&) { return Reply::status(500); });
    const Ran ran = batch({ true, std::nullopt }, alerts);
    EXPECT_EQ(receiver.requests().size(), 2u);
    ASSERT_EQ(ran.errors.size(), 1) << ran.errors.join('|').toStdString();
    EXPECT_TRUE(ran.errors.first().startsWith(QStringLiteral("变化提醒发送失败（已重试一次）")))
        << ran.errors.first().toStdString();
    EXPECT_FALSE(ran.errors.first().contains(QStringLiteral("a1b2c3")));
    // The lookups all answered: the alert is no lookup.
    EXPECT_EQ(ran.status, cli::ExitStatus::Answered);
}

TEST_F(BatchAlert, ABatchWithoutMovesAsksForNoTarget)
{
    // With 1000 yesterday and 1000 today neither site moves, and so the target function is not
    // called at all.
    text::saveLines(folder.recordFilePath("ab.test"), { yesterdaysLine("1000") });
    const Ran ran = batch({ true, std::nullopt }, alerts);
    EXPECT_EQ(ran.status, cli::ExitStatus::Answered);
    EXPECT_EQ(targetAsked, 0);
    EXPECT_TRUE(receiver.requests().empty());
}

// The bar has 20 cells and counts the sites finished, not the one being asked: at 3 of 4 two are
// done, which fills 2 * 20 / 4 = 10 cells, and at 1 of 4 none is.
TEST(BatchProgress, ABarOnATerminalShowsTheSitesDone)
{
    EXPECT_EQ(cli::progressText(3, 10, QStringLiteral("ab.test"), false), QStringLiteral("3/10 ab.test"));
    EXPECT_EQ(cli::progressText(1, 4, QStringLiteral("ab.test"), true),
        QStringLiteral("[....................] 1/4 ab.test"));
    EXPECT_EQ(cli::progressText(3, 4, QStringLiteral("ab.test"), true),
        QStringLiteral("[##########..........] 3/4 ab.test"));
}

} // namespace
