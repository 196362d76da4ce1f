// The program started with arguments, as its own process, with no display in the
// environment: the history subcommand against a data folder beside the copied program,
// and every exit status of the command line itself.
#include "app/singleinstance.h"
#include "cli/exitstatus.h"
#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/recordline.h"
#include "support/enginepages.h"
#include "support/scriptedserver.h"
#include "text/textfile.h"
#include "watch/shard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using namespace marovia;

// The result of one child process, filled by run() after the process has ended, so both streams
// are complete when a test reads them.
struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// 25 runs of ab.test, one day apart; every third one found no PageRank ("暂无").
QStringList recordLines()
{
    // Oldest first: the first line is day 1 with 1000 pages and the last is day 25 with 1024. The
    // tests derive their expected values from this order and these steps.
    QStringList lines;
    for (int n = 0; n < 25; ++n) {
        // For n = 4 the line starts with 约1004, has PageRank 4 and is dated 2026/11/5. The day
        // carries no leading zero, which lets the JSON test tell the recorded time from the padded
        // ISO one.
        lines << QStringLiteral("约%1/56,0/0,1234/7,8/9,10/11,12/13,14/15,%2,50,99,7,2026/11/%3 05:04:28")
                     .arg(1000 + n)
                     .arg(n % 3 == 0 ? QStringLiteral("暂无") : QString::number(n))
                     .arg(n + 1);
    }
    return lines;
}

// Each test gets its own temporary folder holding a copy of the program and its data, so a test
// may rewrite the sites list or a record file without touching another test.
class CommandLine : public ::testing::Test {
protected:
    // Leaves three kinds of listed site: ab.test with 25 runs, cd.test with no record file, and
    // gh.test with a folder where its record file would be. The tests use ef.test as the site that
    // is not listed. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // A portable copy: the data folder is found beside the program, as the window finds it.
        program_ = folder_.filePath(QStringLiteral("marovia"));
        // QFile::copy carries the permissions over, so the copy can be started like the built
        // program.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MAROVIA_PROGRAM), program_));
        // mkpath makes kavix as well as data, so it has to come before the sites list is saved
        // into kavix.
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("kavix/data")));
        text::saveLines(folder_.filePath(QStringLiteral("kavix/website.txt")),
            { QStringLiteral("ab.test"), QStringLiteral("cd.test"), QStringLiteral("gh.test") });
        // A record file that cannot be read.
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("kavix/data/gh.test.txt")));
        text::saveLines(folder_.filePath(QStringLiteral("kavix/data/ab.test.txt")), recordLines());
        // Made up front because the child gets it as XDG_RUNTIME_DIR and one test claims the
        // window's lock in it.
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("runtime")));
    }

    // Starts from the environment of the test process, takes out what would lead to a desktop or
    // to the user's own folders, then adds the extra variables of the test.
    QProcessEnvironment environment(const QProcessEnvironment& extra = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the XDG folders unset, their standard defaults lie under HOME, which is set below
        // to the temporary folder. What the program keeps per user therefore lands where the batch
        // test searches for it.
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                 "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("HOME"), folder_.path());
        // Inserted last, so a variable given by the test replaces one of the same name set above.
        environment.insert(extra);
        return environment;
    }

    // Blocks until the child ends. The arguments go over as a list without a shell, so "not a
    // domain" arrives as one argument, spaces included.
    Finished run(const QStringList& arguments, const QProcessEnvironment& extra = {})
    {
        const QProcessEnvironment environment = this->environment(extra);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program_, arguments);
        // A timeout is reported but does not stop the test; the QProcess destructor then kills the
        // child that is still running.
        EXPECT_TRUE(process.waitForFinished(60000));
        // The exit code means something only after a normal exit, so a crash is reported by itself
        // and not just as an odd status.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
    }

    QString runtimeFolder() const { return folder_.filePath(QStringLiteral("runtime")); }
    QString recordFile() const { return folder_.filePath(QStringLiteral("kavix/data/ab.test.txt")); }

    // Removes the folder and all in it when the test object is destroyed.
    QTemporaryDir folder_;
    QString program_;
};

TEST_F(CommandLine, HistoryWritesTheNewestTwentyRunsAsTheExportDoes)
{
    // No format option is given, so this also fixes CSV as the default output.
    const Finished result = run({ QStringLiteral("history"), QStringLiteral("ab.test") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
    data::HistoryCsvTable newest = data::historyCsvTable(recordLines());
    // The rows are oldest first, so dropping five of 25 leaves days 6 to 25, the newest twenty.
    newest.rows = newest.rows.mid(5);
    EXPECT_EQ(result.out, data::historyCsvFile(newest));
    // Only read: the window's view of the history cuts a file back, the command line never.
    EXPECT_EQ(text::readLines(recordFile()), recordLines());
}

TEST_F(CommandLine, HistoryAllWritesTheExportedFile)
{
    // The options stand on both sides of the site, so the order of arguments is tested along with
    // --all.
    const Finished result = run({ QStringLiteral("history"), QStringLiteral("--csv"),
        QStringLiteral("ab.test"), QStringLiteral("--all") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, data::historyCsv(recordLines()));
}

TEST_F(CommandLine, HistoryJsonHoldsOneObjectPerRunWithTheExportsColumns)
{
    const Finished result
        = run({ QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("--json") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QByteArray> lines = result.out.split('\n');
    ASSERT_EQ(lines.size(), 21); // twenty objects and the end of the last line
    EXPECT_TRUE(lines.last().isEmpty());
    // The keys of each object are the CSV column names. The first column holds the ISO time and
    // the second the time as recorded.
    const QStringList header = data::historyCsvHeader();
    // Column names are put together from the engine's name, so the test follows a renamed engine.
    // The first engine reads the 约1000/56 group of a record line and the third reads 1234/7.
    const QString firstPages = data::engineNames()[0] + QStringLiteral("收录");
    const QString thirdPages = data::engineNames()[2] + QStringLiteral("收录");
    const QString pageRank = data::rankNames()[0];
    for (int n = 0; n < 20; ++n) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(lines[n], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[n].toStdString();
        ASSERT_TRUE(document.isObject());
        const QJsonObject object = document.object();
        // The same number of keys, together with every header name being present, means the object
        // has no key beyond the columns.
        EXPECT_EQ(object.keys().size(), header.size());
        for (const QString& key : header)
            EXPECT_TRUE(object.contains(key)) << key.toStdString();
        const int day = n + 6;
        EXPECT_EQ(object.value(header[1]).toString(), QStringLiteral("2026/11/%1 05:04:28").arg(day));
        EXPECT_EQ(object.value(header[0]).toString(),
            QStringLiteral("2026-11-%1T05:04:28").arg(day, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(object.value(firstPages).toDouble(-1), 1000 + day - 1);
        EXPECT_EQ(object.value(thirdPages).toDouble(-1), 1234);
        if ((day - 1) % 3 == 0)
            EXPECT_EQ(object.value(pageRank).toString(), QStringLiteral("暂无"));
        else
            EXPECT_EQ(object.value(pageRank).toDouble(-1), day - 1);
    }
}

TEST_F(CommandLine, TakesNoOneCopyLockFromTheWindow)
{
    // A window running for this user holds the lock; the command line answers all the same.
    app::SingleInstance window(runtimeFolder());
    // The lock is claimed in the folder the child gets as XDG_RUNTIME_DIR, and it is held until
    // the test ends, so it is in place for the whole run.
    ASSERT_TRUE(window.claim());
    const Finished result
        = run({ QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("--all") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, data::historyCsv(recordLines()));
}

TEST_F(CommandLine, VersionIsTheAboutWindows)
{
    const Finished result = run({ QStringLiteral("--version") });
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(result.out.startsWith("Marovia V ")) << result.out.toStdString();
    EXPECT_TRUE(result.out.endsWith('\n'));
    // The printed line must stand word for word in the about window's form, so a new version
    // number has to be set in both places.
    QFile about(QStringLiteral(MAROVIA_ABOUT_FORM));
    ASSERT_TRUE(about.open(QIODevice::ReadOnly));
    // Trimmed because the line break belongs to the terminal output and not to the text in the
    // form.
    EXPECT_TRUE(about.readAll().contains(result.out.trimmed())) << result.out.toStdString();
}

TEST_F(CommandLine, HelpNamesTheSubcommands)
{
    // Help that was asked for is an answer: it goes to standard output with status 0, while the
    // failure cases below write to standard error.
    const Finished result = run({ QStringLiteral("--help") });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains("history")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("query")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("--record")) << result.out.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
}

TEST_F(CommandLine, ListedSiteWithoutRunsGivesTheHeaderAlone)
{
    // Being listed is what counts: cd.test has no record file and still ends with 0, while
    // ef.test, which is not listed, ends with 2 in the failure cases.
    const Finished result = run({ QStringLiteral("history"), QStringLiteral("cd.test") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, data::historyCsv({}));
}

// The engines of every run, reached as the desktop's proxy (the program's hosts stay its
// own), and a webhook receiver that takes every POST.
struct ProxiedEngines {
    // The handler keeps a pointer to this object, so the object must stay where it was built. The
    // atomic member already rules out copies.
    ProxiedEngines()
    {
        server.setHandler([this](const marovia::testing::Request& request) {
            // Posts are answered before the counter is touched, so asked counts engine lookups
            // alone and a webhook call cannot shift the order of the pages.
            if (request.method == "POST")
                return marovia::testing::Reply::ok(R"({"errcode":0,"errmsg":"ok"})", "application/json");
            // One site takes 18 lookups and the pages are handed out by position: request 17 gets
            // the last page, and request 18 starts again at page 0 for the next site. This needs
            // the lookups to arrive in a fixed order.
            return marovia::testing::queryRunPage(asked++ % 18);
        });
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        // With this variable the child sends its plain HTTP lookups to the scripted server while
        // still naming the real hosts.
        environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://") + server.hostPort());
        return environment;
    }

    marovia::testing::ThreadedScriptedServer server;
    // Atomic because the handler counts while the test's own thread is blocked waiting for the
    // child.
    std::atomic<int> asked = 0;
};

// The batch as a server runs it, with no display, no session bus and the webhook in the
// environment: the engines and the receiver are one scripted server, the engines reached
// through it as the desktop's proxy.
TEST_F(CommandLine, BatchPostsItsMovesAndKeepsTheWebhookInNoFile)
{
    // Replaces the three sites of SetUp with one, which makes the expected counts one site's
    // worth: 18 lookups, one line of output and one post.
    text::saveLines(folder_.filePath(QStringLiteral("kavix/website.txt")), { QStringLiteral("ab.test") });
    // The earlier run equals what the scripted pages answer except for its first value, 500
    // against 1000, so the batch has exactly one move to report.
    text::saveLines(recordFile(),
        { data::buildRecordLine({ { "500", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "9000",
                                      "10000", "11000", "12000", "13000", "14000" },
            "6", 85, "1,234", "12345", QStringLiteral("2026/12/20 12:00:00") }) });
    ProxiedEngines engines;
    marovia::testing::ThreadedScriptedServer& server = engines.server;
    const QString address
        = QStringLiteral("http://%1/robot/send?access_token=tok4q8w2e6").arg(server.hostPort());
    const QString secret = QStringLiteral("SECr9t3y7u1");
    QProcessEnvironment extra = engines.environment();
    // Keeps the webhook call off the proxy. A direct request has only the path in its request
    // line, which the check on the target below depends on; a proxied one would carry the whole
    // address.
    extra.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
    extra.insert(QStringLiteral("MAROVIA_WEBHOOK_URL"), address);
    extra.insert(QStringLiteral("MAROVIA_WEBHOOK_SECRET"), secret);
    extra.insert(QStringLiteral("MAROVIA_WEBHOOK_KIND"), QStringLiteral("dingtalk"));
    // Turns the program's log categories on, so that a token or secret written to a log would show
    // up on standard error.
    extra.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("marovia.*=true"));

    const Finished result = run({ QStringLiteral("batch"), QStringLiteral("--json") }, extra);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(engines.asked.load(), 18);
    const QList<QByteArray> lines = result.out.split('\n');
    // One line of JSON and the empty piece after its line break.
    ASSERT_EQ(lines.size(), 2) << result.out.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(object.value("site").toString(), "ab.test");
    EXPECT_EQ(object.value("moves").toArray().size(), 1) << lines[0].toStdString();
    // The earlier run and the one just added; the batch appends and keeps what was there.
    EXPECT_EQ(text::readLines(recordFile()).size(), 2);

    std::vector<marovia::testing::Request> posted;
    // The server's list holds the 18 lookups as well, so the posts have to be picked out.
    for (const marovia::testing::Request& request : server.requests()) {
        if (request.method == "POST")
            posted.push_back(request);
    }
    // An ASSERT, because front() below needs an element.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted.front().target.startsWith("/robot/send?access_token=tok4q8w2e6&timestamp="))
        << posted.front().target.toStdString();
    EXPECT_TRUE(QString::fromUtf8(posted.front().body).contains(QStringLiteral("百度收录 500 → 1000")));

    // With every log on, standard error names neither the token nor the secret.
    EXPECT_FALSE(result.err.contains("tok4q8w2e6")) << result.err.toStdString();
    // Searched without its first letters, so a copy stored without that prefix would be found too.
    EXPECT_FALSE(result.err.contains("r9t3y7u1")) << result.err.toStdString();
    // Covers the data folder, the runtime folder and everything under HOME. The Hidden filter
    // matters because settings and caches usually live in folders whose names start with a dot.
    QDirIterator files(
        folder_.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        // The program's copy was there before the run and is not something the run wrote, so it is
        // left out of the search.
        if (file.fileName() == program_ || !file.open(QIODevice::ReadOnly))
            continue;
        // Counts the files really searched; without it a walk that opened nothing would pass.
        ++read;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("tok4q8w2e6")) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains("r9t3y7u1")) << file.fileName().toStdString();
    }
    EXPECT_GE(read, 2) << "the sites list and the record file at least";
}

// As systemctl stop ends the service: the batch ends in the pause after the first site,
// with that site's line and nothing of the next.
TEST_F(CommandLine, TerminateEndsTheBatchAfterTheSitesDone)
{
    text::saveLines(folder_.filePath(QStringLiteral("kavix/website.txt")),
        { QStringLiteral("ab.test"), QStringLiteral("cd.test") });
    // Declared before the process, so if an ASSERT ends the test early the child is destroyed
    // first, while its server is still there.
    ProxiedEngines engines;
    // run() would wait for the end, and this test has to step in while the batch is still going,
    // so it drives the process itself.
    QProcess process;
    process.setProcessEnvironment(environment(engines.environment()));
    process.start(program_, { QStringLiteral("batch"), QStringLiteral("--json") });
    ASSERT_TRUE(process.waitForStarted(60000));
    // waitForReadyRead may return with part of a line, so the loop goes on until a whole one is
    // there. If the child ends without one, readLine gives nothing and the ASSERT below reports
    // it.
    while (!process.canReadLine() && process.state() == QProcess::Running)
        process.waitForReadyRead(60000);
    const QByteArray first = process.readLine();
    ASSERT_TRUE(first.contains("\"site\":\"ab.test\"")) << first.toStdString();
    // SIGTERM on Unix. A program that left it unhandled would die of the signal and count as a
    // crash, so the normal exit with 0 shows that the batch ended by its own code.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The first line has already been taken out of the buffer, so whatever is left would belong to
    // the second site.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(engines.asked.load(), 18);
    // The 25 runs of SetUp and the one from this batch: the first site was recorded before the
    // end.
    EXPECT_EQ(text::readLines(recordFile()).size(), 26);
    EXPECT_FALSE(QFile::exists(folder_.filePath(QStringLiteral("kavix/data/cd.test.txt"))));
}

TEST_F(CommandLine, ShardsOfOneListAskEverySiteOnce)
{
    // One site per shard keeps the batch without its polite pause.
    QStringList sites;
    // Tries s0.test, s1.test and so on, and keeps a name only if no kept site is in its shard.
    // Four kept names therefore fill shards 1 to 4 with one site each.
    for (int n = 0; sites.size() < 4; ++n) {
        const QString site = QStringLiteral("s%1.test").arg(n);
        if (std::none_of(sites.cbegin(), sites.cend(), [&site](const QString& taken) {
                return watch::shardOf(taken, 4) == watch::shardOf(site, 4);
            }))
            sites << site;
    }
    text::saveLines(folder_.filePath(QStringLiteral("kavix/website.txt")), sites);
    ProxiedEngines engines;
    QStringList seen;
    // Shards count from 1, both in the argument, 1/4 to 4/4, and in what shardOf gives.
    for (int k = 1; k <= 4; ++k) {
        const Finished result = run({ QStringLiteral("batch"), QStringLiteral("--shard"),
                                        QStringLiteral("%1/4").arg(k), QStringLiteral("--json") },
            engines.environment());
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Standard error is no terminal here: one plain line per site.
        const auto own = std::find_if(
            sites.cbegin(), sites.cend(), [k](const QString& site) { return watch::shardOf(site, 4) == k; });
        ASSERT_NE(own, sites.cend());
        // The total is that of the shard's own sites, hence 1/1 and not 1/4.
        EXPECT_EQ(result.err, QStringLiteral("1/1 %1\n").arg(*own).toUtf8());
        for (const QByteArray& line : result.out.split('\n')) {
            if (!line.isEmpty())
                seen << QJsonDocument::fromJson(line).object().value("site").toString();
        }
    }
    // The sites were seen in shard order and listed in the order they were found, so both lists
    // are sorted before the comparison. A site asked twice or left out would still show.
    std::sort(seen.begin(), seen.end());
    QStringList expected = sites;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    // All four processes share one server: 72 lookups in all, and each process starts at page 0
    // because the ones before it used up whole rounds of 18.
    EXPECT_EQ(engines.asked.load(), 4 * 18);
}

// One command line that must fail. Status 64 is for arguments that do not form a valid command, 2
// for a valid command whose site cannot be served.
struct FailureCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* name;
    QStringList arguments;
    int exitCode;
};

// Built on CommandLine, so each row runs in a fresh folder with the sites of SetUp.
class CommandLineFailure : public CommandLine, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(CommandLineFailure, EndsWithItsStatusAndOneChineseLine)
{
    const Finished result = run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    // Nothing may reach standard output on a failure, so a script reading it never takes a message
    // for data.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    ASSERT_TRUE(result.err.endsWith('\n')) << result.err.toStdString();
    // One line break, already known to be at the end, means one line with no break inside the
    // message.
    EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
    const QString message = QString::fromUtf8(result.err);
    // One Han character is enough; the wording itself is left open.
    EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](QChar c) {
        return c.script() == QChar::Script_Han;
    })) << result.err.toStdString();
}

// An option that is known but belongs to another subcommand is refused like an unknown one, as
// with batch --all. The row with ../website matters because, joined to the data folder with .txt,
// it would name the sites list, a file that does exist.
INSTANTIATE_TEST_SUITE_P(Statuses, CommandLineFailure,
    ::testing::Values(FailureCase { "no_command", { QStringLiteral("--all") }, 64 },
        FailureCase { "unknown_command", { QStringLiteral("frobnicate") }, 64 },
        FailureCase { "unknown_option",
            { QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("--bogus") }, 64 },
        FailureCase { "unknown_short_option",
            { QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("-q") }, 64 },
        FailureCase { "history_without_site", { QStringLiteral("history") }, 64 },
        FailureCase { "history_of_two_sites",
            { QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("cd.test") }, 64 },
        FailureCase { "csv_and_json",
            { QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("--csv"),
                QStringLiteral("--json") },
            64 },
        FailureCase { "history_option_elsewhere", { QStringLiteral("batch"), QStringLiteral("--all") }, 64 },
        FailureCase { "query_without_site", { QStringLiteral("query"), QStringLiteral("--json") }, 64 },
        FailureCase { "query_csv_and_json",
            { QStringLiteral("query"), QStringLiteral("ab.test"), QStringLiteral("--csv"),
                QStringLiteral("--json") },
            64 },
        FailureCase { "query_with_all",
            { QStringLiteral("query"), QStringLiteral("ab.test"), QStringLiteral("--all") }, 64 },
        FailureCase { "history_with_record",
            { QStringLiteral("history"), QStringLiteral("ab.test"), QStringLiteral("--record") }, 64 },
        FailureCase { "query_of_no_domain", { QStringLiteral("query"), QStringLiteral("not a domain") }, 2 },
        FailureCase {
            "shard_zero", { QStringLiteral("batch"), QStringLiteral("--shard"), QStringLiteral("0/4") }, 64 },
        FailureCase { "shard_past_count",
            { QStringLiteral("batch"), QStringLiteral("--shard"), QStringLiteral("5/4") }, 64 },
        FailureCase { "shard_no_fraction", { QStringLiteral("batch"), QStringLiteral("--shard=abc") }, 64 },
        FailureCase { "shard_without_value", { QStringLiteral("batch"), QStringLiteral("--shard") }, 64 },
        FailureCase { "batch_of_a_site", { QStringLiteral("batch"), QStringLiteral("ab.test") }, 64 },
        FailureCase { "shard_elsewhere",
            { QStringLiteral("query"), QStringLiteral("ab.test"), QStringLiteral("--shard"),
                QStringLiteral("1/2") },
            64 },
        FailureCase { "not_a_domain", { QStringLiteral("history"), QStringLiteral("not a domain") }, 2 },
        FailureCase {
            "path_out_of_the_folder", { QStringLiteral("history"), QStringLiteral("../website") }, 2 },
        FailureCase { "not_listed", { QStringLiteral("history"), QStringLiteral("ef.test") }, 2 },
        FailureCase {
            "unreadable_record_file", { QStringLiteral("history"), QStringLiteral("gh.test") }, 2 }),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

struct StatusCase {
    const char* name;
    int answered;
    int failed;
    cli::ExitStatus status;
};

class LookupsStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(LookupsStatus, FollowsTheCountOfFailedLookups)
{
    // Calls the function directly, with no process, since only the two counts decide.
    EXPECT_EQ(cli::lookupsStatus(GetParam().answered, GetParam().failed), GetParam().status);
}

// With nothing asked both counts are 0 and the status is Answered, so having no failures has to
// win over having no answers.
INSTANTIATE_TEST_SUITE_P(Counts, LookupsStatus,
    ::testing::Values(StatusCase { "all_answered", 3, 0, cli::ExitStatus::Answered },
        StatusCase { "nothing_asked", 0, 0, cli::ExitStatus::Answered },
        StatusCase { "some_failed", 2, 1, cli::ExitStatus::SomeFailed },
        StatusCase { "all_failed", 0, 3, cli::ExitStatus::Failed }),
    [](const ::testing::TestParamInfo<StatusCase>& row) { return std::string(row.param.name); });

// Written as plain numbers because scripts see only these; the failure rows above use the same 2
// and 64.
TEST(ExitStatus, CodesAreTheDocumentedOnes)
{
    EXPECT_EQ(cli::exitCode(cli::ExitStatus::Answered), 0);
    EXPECT_EQ(cli::exitCode(cli::ExitStatus::SomeFailed), 1);
    EXPECT_EQ(cli::exitCode(cli::ExitStatus::Failed), 2);
    EXPECT_EQ(cli::exitCode(cli::ExitStatus::Usage), 64);
}

} // namespace
