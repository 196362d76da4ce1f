// `marovia --check-sources`: a source file checked as the start checks it, and saved pages
// run through a lookup's scrape and verdicts, each with what the lookup would return and why.

#include "cli/checksourcescommand.h"
#include "lookups/sources/snapshots.h"
#include "text/encoding.h"

#include "support/files.h"
#include "support/scriptedserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::cli;
using lookups::BuiltInSet;

namespace {

// One saved page and what checking it should print. The page is raw bytes in the encoding its
// lookup decodes: the rows of the Described set pass theirs through gbk(), while the rows of
// Today's set and the one with the user's own markers are UTF-8.
struct PageCase {
    const char* name;
    BuiltInSet set;
    const char* userFile; // nullptr: none
    const char* lookup;
    QByteArray page;
    CheckStatus status;
    std::vector<const char*> printed; // each in the output
};

// The literals in this file are UTF-8; this gives the bytes a lookup of the Described set expects
// to read.
QByteArray gbk(const char* utf8)
{
    return text::encodeCodePage(QString::fromUtf8(utf8));
}

// Changes one lookup's decoding and markers and leaves the rest of the built-in set in place. The
// clean list removes both markers and the comma, so "收录 4,321 页" becomes 4321. The table keeps a
// bare pointer into this array, so it must live as long as the tests.
const QByteArray kMovedBaidu
    = R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"host": "127.0.0.1:8443", "decoding": "utf-8"},
        "scrape": {"opening": "收录 ", "closing": " 页", "clean": ["收录 ", " 页", ","]}}}})";

// The same wording, "相关结果约1,230个", appears in two rows: the Described set has no marker for it and
// falls back to 0 with a reason, while Today's set finds it through an alternative marker and
// returns 1230.
class CheckSourcesPages : public ::testing::TestWithParam<PageCase> { };

// Checks one page per row. The outcome's messages stay empty even when the page gave no value:
// that verdict belongs to the output and the status, and messages are for problems with the
// sources file or the arguments.
TEST_P(CheckSourcesPages, PrintsWhatTheLookupWouldReturnAndWhy)
{
    const PageCase& c = GetParam();
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("sources.json"));
    // Without a user's file the path still goes to checkSources and names nothing on disk, which
    // is accepted and leaves the built-in set alone.
    if (c.userFile)
        marovia::testing::writeFile(userFile, c.userFile);
    const QString page = dir.filePath(QStringLiteral("page.html"));
    marovia::testing::writeFile(page, c.page);

    // The request's own file is left empty here, so the file under test arrives as the user's file
    // in the last argument.
    const CheckSourcesOutcome outcome
        = checkSources({ {}, { { QString::fromLatin1(c.lookup), page } } }, c.set, userFile);
    const QString output = QString::fromUtf8(outcome.output);
    EXPECT_EQ(outcome.status, c.status) << output.toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(u'\n').toStdString();
    // Each piece is looked for by itself, so their order in the output is not checked.
    for (const char* printed : c.printed)
        EXPECT_TRUE(output.contains(QString::fromUtf8(printed))) << printed << "\nin\n"
                                                                 << output.toStdString();
}

// A 0 has two meanings: TodaysZero passes because the page says there are no results, while
// ChangedPage and TodaysVerification return 0 as a fallback with a reason. TodaysRetired is not
// asked even though its page holds a number. In the far-apart row the value is "</p>" and 5000 x,
// 4 + 5000 = 5004 characters; with the 6 of the opening marker and the 1 of the closing it is
// 5011. That text is no number and still passes, since this set returns what stands between the
// markers.
INSTANTIATE_TEST_SUITE_P(Table, CheckSourcesPages,
    ::testing::Values(
        PageCase { "DescribedCount", BuiltInSet::Described, nullptr, "BaiduSiteCount",
            gbk("<p>找到相关网页约1,230篇，用时0.1秒</p>"), CheckStatus::Passed,
            { "BaiduSiteCount（", "返回 1230", "在 “找到相关网页” 与 “篇” 之间找到 “找到相关网页约1,230篇”",
                "清理后为 “1230”", "检查内置的“程序原有数据源”" } },
        PageCase { "ChangedPage", BuiltInSet::Described, nullptr, "BaiduSiteCount",
            gbk("<p>百度为您找到相关结果约1,230个</p>"), CheckStatus::PageGaveNoValue,
            { "返回 0，失败：页面中没有找到计数", "页面中没有 “找到相关网页” 之后跟着 “篇”" } },
        PageCase { "TodaysAlternative", BuiltInSet::Today, nullptr, "BaiduSiteCount",
            "<p>百度为您找到相关结果约1,230个</p>", CheckStatus::Passed, { "返回 1230", "（备选标记）" } },
        PageCase { "TodaysZero", BuiltInSet::Today, nullptr, "SogouSiteCount",
            "<p>抱歉，没有找到与“site:ab.test”相关的网页。</p>", CheckStatus::Passed,
            { "返回 0", "页面含有 “抱歉，没有找到与”：没有结果，是真实的 0" } },
        PageCase { "TodaysVerification", BuiltInSet::Today, nullptr, "BaiduSiteCount",
            "<title>百度安全验证</title>", CheckStatus::PageGaveNoValue,
            { "返回 0，失败：被拦截：搜索引擎要求人机验证", "页面含有 “百度安全验证”：判为被拦截" } },
        PageCase { "TodaysRetired", BuiltInSet::Today, nullptr, "YahooSiteCount",
            "<p>共 <strong>5</strong> 条</p>", CheckStatus::PageGaveNoValue,
            { "YahooSiteCount（", "不查询", "已停止服务" } },
        PageCase { "FarApartMarkersShownByTheirEnds", BuiltInSet::Described, nullptr, "BaiduSiteCount",
            gbk("<p>找到相关网页</p>") + QByteArray(5000, 'x') + gbk("篇"), CheckStatus::Passed,
            { "返回 </p>xxx", "…（共 5004 个字符）…", "之间找到 “找到相关网页</p>xxx", "…（共 5011 个字符）…",
                "xxxx篇”\n" } },
        PageCase { "UsersOwnMarkers", BuiltInSet::Described, kMovedBaidu.constData(), "BaiduSiteCount",
            "<p>共收录 4,321 页</p>", CheckStatus::Passed,
            { "没有错误，叠加在“程序原有数据源”之上", "返回 4321" } }),
    [](const ::testing::TestParamInfo<PageCase>& row) { return std::string(row.param.name); });

// The page would give 1 with the built-in markers, so the missing "返回" shows that it was not run,
// rather than run without result.
TEST(CheckSources, AFileWithErrorsIsReportedAndNoPageIsRun)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mine.json"));
    // The empty opening marker stands on the fifth line of this text, counting the lone brace as
    // the first; the message must give that line.
    marovia::testing::writeFile(file,
        "{\n  \"format\": 1,\n  \"lookups\": {\n    \"BaiduSiteCount\": {\n"
        "      \"scrape\": { \"opening\": \"\" }\n    }\n  }\n}\n");
    const QString page = dir.filePath(QStringLiteral("page.html"));
    marovia::testing::writeFile(page, gbk("找到相关网页约1篇"));
    const CheckSourcesOutcome outcome = checkSources(
        { file, { { QStringLiteral("BaiduSiteCount"), page } } }, BuiltInSet::Described, QString());
    // The file is named in the request this time, and the message shows its bare name without the
    // folder.
    EXPECT_EQ(outcome.status, CheckStatus::FileHasErrors);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_TRUE(outcome.messages[0].startsWith(
        QStringLiteral("mine.json 第 5 行：lookups.BaiduSiteCount.scrape.opening")))
        << outcome.messages[0].toStdString();
    EXPECT_FALSE(outcome.output.contains("返回")) << outcome.output.toStdString();
}

// A file named in the request must exist. This differs from the user's file in the last argument,
// whose absence is accepted.
TEST(CheckSources, AMissingFileGivenIsAnError)
{
    const CheckSourcesOutcome outcome
        = checkSources({ QStringLiteral("/nonexistent/sources.json"), {} }, BuiltInSet::Described, QString());
    EXPECT_EQ(outcome.status, CheckStatus::FileHasErrors);
    EXPECT_EQ(outcome.messages.size(), 1);
}

// The page exists and can be read, so the unknown name is the one thing wrong. It is a usage error
// and not a file error, and the name is repeated in the message.
TEST(CheckSources, AnUnknownLookupIsAUsageError)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    marovia::testing::writeFile(page, "x");
    const CheckSourcesOutcome outcome = checkSources(
        { {}, { { QStringLiteral("AskJeevesCount"), page } } }, BuiltInSet::Described, QString());
    EXPECT_EQ(outcome.status, CheckStatus::Usage);
    EXPECT_EQ(outcome.messages, QStringList { QStringLiteral("没有名为 AskJeevesCount 的查询") });
}

// A kept answer can be passed as a page just as the store wrote it, with no editing first. The
// lookup is still named by the caller.
TEST(CheckSources, APageMayBeAKeptSnapshot)
{
    QTemporaryDir dir;
    lookups::SnapshotStore store(dir.filePath(QStringLiteral("snapshots")));
    store.keep(QStringLiteral("https://www.sogou.com/web?query=site:ab.test"), QDateTime::currentDateTime(),
        "<p>找到约 5,000 条结果</p>");
    // The store picks the file name, so the test finds it by listing the folder; the assertion on
    // one entry guards kept[0].
    const QStringList kept = QDir(store.folder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const CheckSourcesOutcome outcome = checkSources(
        { {}, { { QStringLiteral("SogouSiteCount"), QDir(store.folder()).filePath(kept[0]) } } },
        BuiltInSet::Today, QString());
    EXPECT_EQ(outcome.status, CheckStatus::Passed);
    EXPECT_TRUE(outcome.output.contains("返回 5000")) << outcome.output.toStdString();
}

// Every saved page of today's set, checked as a maintainer checks it, gives what the
// lookup gives in the run: its value, or the fallback with its reason.
TEST(CheckSources, TodaysSavedPagesGiveWhatTheRunGives)
{
    // The macro is a string literal that the compiler joins to the file name. Text mode turns CRLF
    // into a plain newline, so no carriage return is left in the last field.
    QFile table(QStringLiteral(MAROVIA_TODAY_PAGES "/expected.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    for (const QString& line : QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        // Empty parts are kept here, unlike in the split into lines: a row whose lookup succeeds
        // has an empty third field and must still count three.
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        SCOPED_TRACE(fields[0].toStdString());
        // A page's file name starts with its lookup: a name such as BaiduSiteCount-1.html would
        // give BaiduSiteCount.
        const QString lookup = fields[0].section(u'-', 0, 0);
        const CheckSourcesOutcome outcome
            = checkSources({ {}, { { lookup, QStringLiteral(MAROVIA_TODAY_PAGES "/") + fields[0] } } },
                BuiltInSet::Today, {});
        const QString output = QString::fromUtf8(outcome.output);
        // The newline is part of what is looked for, so an expected 5 does not match an output of
        // 50, and a value expected without a reason does not match one that carries a reason.
        // Passing both texts to one arg() call keeps a percent sign in the first from being filled
        // by the second.
        const QString expected = fields[2].isEmpty()
            ? QStringLiteral("：返回 %1\n").arg(fields[1])
            : QStringLiteral("：返回 %1，失败：%2\n").arg(fields[1], fields[2]);
        EXPECT_TRUE(output.contains(expected)) << output.toStdString();
        EXPECT_EQ(outcome.status, fields[2].isEmpty() ? CheckStatus::Passed : CheckStatus::PageGaveNoValue);
        ++rows;
    }
    // A table that is empty or holds nothing but comments would otherwise pass without checking a
    // page.
    EXPECT_GT(rows, 0);
}

// One command line and the complaint it should get. Parsing returns the complaint as text, and an
// empty text means the arguments were accepted.
struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* problem; // empty: none
};

// Parses without running a check, so the files named in the rows need not exist.
class CheckSourcesUsage : public ::testing::TestWithParam<UsageCase> { };

// Just the returned text is compared here; what lands in the request is checked in
// ThePagesAreReadInOrder.
TEST_P(CheckSourcesUsage, ReadsItsArguments)
{
    CheckSourcesRequest request;
    bool help = false;
    EXPECT_EQ(parseCheckSources(GetParam().arguments, request, help), QString::fromUtf8(GetParam().problem));
}

// Both spellings, "--page X" and "--page=X", are accepted and may be mixed. A page needs a lookup,
// an equals sign and a path, so "BaiduSiteCount=" with nothing after it is refused, and the
// complaint repeats the text as given.
INSTANTIATE_TEST_SUITE_P(Table, CheckSourcesUsage,
    ::testing::Values(
        UsageCase { "FileAndPages",
            { u"a.json"_qs, u"--page"_qs, u"BaiduSiteCount=b.html"_qs, u"--page=BingSiteCount=c.html"_qs },
            "" },
        UsageCase { "PageWithoutValue", { u"--page"_qs }, "--page 需要 查询=保存的网页" },
        UsageCase { "PageWithoutEquals", { u"--page"_qs, u"b.html"_qs },
            "--page 需要 查询=保存的网页，而不是 b.html" },
        UsageCase { "PageWithoutPath", { u"--page=BaiduSiteCount="_qs },
            "--page 需要 查询=保存的网页，而不是 BaiduSiteCount=" },
        UsageCase {
            "TwoFiles", { u"a.json"_qs, u"b.json"_qs }, "--check-sources 只接受一个文件，多出：b.json" },
        UsageCase { "UnknownOption", { u"--pages"_qs }, "未知的选项：--pages" }),
    [](const ::testing::TestParamInfo<UsageCase>& row) { return std::string(row.param.name); });

// The first equals sign divides lookup from path, so "BaiduSiteCount=b=1.html" gives the path
// "b=1.html" and file names may hold the sign themselves.
TEST(CheckSources, ThePagesAreReadInOrder)
{
    CheckSourcesRequest request;
    bool help = false;
    // Stops the test on a complaint, since the checks below read what parsing filled in.
    ASSERT_TRUE(parseCheckSources(
        { u"a.json"_qs, u"--page"_qs, u"BaiduSiteCount=b=1.html"_qs, u"--page=BingSiteCount=c.html"_qs },
        request, help)
                    .isEmpty());
    EXPECT_EQ(request.file, u"a.json"_qs);
    ASSERT_EQ(request.pages.size(), 2);
    EXPECT_EQ(request.pages[0].lookup, u"BaiduSiteCount"_qs);
    EXPECT_EQ(request.pages[0].path, u"b=1.html"_qs);
    EXPECT_EQ(request.pages[1].lookup, u"BingSiteCount"_qs);
    EXPECT_FALSE(help);
}

// The command as a process: the exit statuses, with no display and its own configuration.
class CheckSourcesProcess : public ::testing::Test {
protected:
    // Puts the program, its data folder kavix and its runtime folder into one temporary folder, so
    // that a test can plant or delete a sources file without touching an installed copy.
    // QFile::copy carries the permissions over, which leaves the copy executable.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath(QStringLiteral("marovia"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MAROVIA_PROGRAM), program_));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("kavix")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("runtime")));
    }
    struct Finished {
        // -1 is none of the statuses the tests expect, so a result that was not filled in cannot
        // pass for a success.
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Starts the program and blocks until it ends or a minute has passed. Both output channels are
    // gathered while waiting, so a long output does not stall the program. A timeout is recorded
    // as a failure and the test goes on.
    Finished run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these removed the program finds no display, so a command that tried to open one
        // would fail here.
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            environment.remove(QString::fromLatin1(name));
        // These three variables lead the runtime folder, the home and the configuration into the
        // temporary folder; a test that writes below "config" thereby changes the program's
        // settings.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program_, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()) };
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    QString program_;
};

// Goes through the statuses: 0 when the page gave a value, 1 when it gave none, 2 when the sources
// file has errors and 64 for wrong arguments. The same good page is used with and without the
// broken file, so the file alone makes the difference between 2 and 0.
TEST_F(CheckSourcesProcess, ExitStatuses)
{
    marovia::testing::writeFile(path("good.html"), gbk("找到相关网页约1,230篇"));
    marovia::testing::writeFile(path("changed.html"), gbk("百度为您找到相关结果约1,230个"));
    // A format of 2 is reported as an error. The command line does not name this file; it is
    // picked up from the data folder.
    marovia::testing::writeFile(path("kavix/sources.json"), "{\"format\": 2}");

    Finished finished
        = run({ u"--check-sources"_qs, u"--page"_qs, u"BaiduSiteCount="_qs + path("good.html") });
    EXPECT_EQ(finished.exitCode, 2) << "the data folder's file is checked" << finished.out.toStdString();
    EXPECT_TRUE(finished.err.contains(u"sources.json 第 1 行：format"_qs)) << finished.err.toStdString();

    // This must go before the next run, or the broken file would again end it with 2 before the
    // page's result could count.
    QFile::remove(path("kavix/sources.json"));
    finished = run({ u"--check-sources"_qs, u"--page"_qs, u"BaiduSiteCount="_qs + path("good.html") });
    EXPECT_EQ(finished.exitCode, 0) << finished.out.toStdString() << finished.err.toStdString();
    EXPECT_TRUE(finished.out.contains(u"返回 1230"_qs)) << finished.out.toStdString();

    finished = run({ u"--check-sources"_qs, u"--page"_qs, u"BaiduSiteCount="_qs + path("changed.html") });
    EXPECT_EQ(finished.exitCode, 1) << finished.out.toStdString();

    // A misspelt option is refused with the program's name in front, on standard error.
    finished = run({ u"--check-sources"_qs, u"--pgae"_qs });
    EXPECT_EQ(finished.exitCode, 64);
    EXPECT_TRUE(finished.err.startsWith(u"marovia: 未知的选项：--pgae"_qs)) << finished.err.toStdString();

    // Help that was asked for is a success and goes to standard output, unlike a complaint about
    // usage.
    finished = run({ u"--check-sources"_qs, u"--help"_qs });
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_TRUE(finished.out.startsWith(u"用法：marovia --check-sources"_qs)) << finished.out.toStdString();
}

// Every lookup moved to the scripted server by the file given: the query asks it alone.
TEST_F(CheckSourcesProcess, AQueryRunsOnTheSourcesFileItWasGiven)
{
    // run() blocks this thread until the program ends, so the server has to answer from a thread
    // of its own; one served by this thread would leave the program waiting.
    marovia::testing::ThreadedScriptedServer server;
    ASSERT_TRUE(server.isListening());
    // One kind of request gets a page with a count, in the encoding of the built-in set; the
    // others get a page without any marker, so their lookups fail.
    server.setHandler([](const marovia::testing::Request& request) {
        if (request.target.startsWith("/s?wd=site:"))
            return marovia::testing::Reply::ok(gbk("找到相关网页约77篇"));
        return marovia::testing::Reply::ok("<p>nothing</p>");
    });
    QStringList lookups;
    // All 18 lookups must be listed, because one left out would keep its built-in host and ask the
    // real service.
    for (const char* id : { "BaiduSiteCount", "BaiduDomainCount", "GoogleSiteCount", "GoogleLinkCount",
             "YahooSiteCount", "YahooLinkCount", "SogouSiteCount", "SogouLinkCount", "SosoSiteCount",
             "SosoLinkCount", "YoudaoSiteCount", "YoudaoLinkCount", "BingSiteCount", "BingLinkCount",
             "GetPageRank", "GetSogouRank", "GetAlexaRank", "GetChinaRank" })
        lookups << QStringLiteral("\"%1\": {\"request\": {\"host\": \"%2\"}}")
                       .arg(QLatin1String(id), server.hostPort());
    marovia::testing::writeFile(path("moved.json"),
        QStringLiteral("{\"format\": 1, \"lookups\": {%1}}").arg(lookups.join(u", "_qs)).toUtf8());

    Finished finished = run({ u"query"_qs, u"ab.test"_qs, u"--sources"_qs, path("moved.json") });
    // The status is 1 because some lookups failed; the 77 in the output shows that the moved
    // lookup was still read with the built-in markers.
    EXPECT_EQ(finished.exitCode, 1) << finished.err.toStdString();
    EXPECT_TRUE(finished.out.contains(u"\"百度收录\":77"_qs)) << finished.out.toStdString();
    // One request for each lookup, so none was skipped and none went to another host.
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_FALSE(QFileInfo::exists(path("kavix/snapshots")));

    // With "保存页面快照" chosen every answer is kept.
    QDir().mkpath(path("config/Marovia"));
    // The program finds this file through the XDG_CONFIG_HOME that run() sets. Keeping snapshots
    // is off until the file says otherwise, as the missing folder above shows.
    marovia::testing::writeFile(path("config/Marovia/sources.ini"), "[General]\nsnapshots=true\n");
    finished = run({ u"query"_qs, u"ab.test"_qs, u"--sources"_qs, path("moved.json") });
    EXPECT_EQ(finished.exitCode, 1) << finished.err.toStdString();
    // The earlier run kept nothing, so these are the 18 answers of the second run, those without a
    // usable value included.
    EXPECT_EQ(QDir(path("kavix/snapshots")).entryList(QDir::Files).size(), 18);
}

// The data folder's file with errors is left out, said on standard error, and the query
// goes on with the chosen set; kept answers follow the choice.
TEST(CommandLineSources, ABrokenDataFolderFileIsToldAndLeftOut)
{
    QTemporaryDir dir;
    const data::DataFolder folder(dir.path());
    QDir().mkpath(folder.folderPath());
    // "lookups" must be an object; the array makes the whole file an error while it stays valid
    // JSON.
    marovia::testing::writeFile(lookups::userSourcesPath(folder), "{\"format\": 1, \"lookups\": []}");
    // The empty second argument means no file was given on the command line, and so the broken one
    // is not a reason to refuse the query.
    const CommandLineSources sources = commandLineSources(folder, {}, { BuiltInSet::Described, false });
    EXPECT_FALSE(sources.refused);
    EXPECT_EQ(sources.settings.sources, lookups::builtInSources(BuiltInSet::Described));
    EXPECT_FALSE(sources.settings.keepAnswer);
    // The first message says that the file is not used and which set takes its place; the second
    // is the file's own error with its line.
    ASSERT_EQ(sources.messages.size(), 2);
    EXPECT_TRUE(sources.messages[0].contains(u"有错误，没有使用，查询改用“程序原有数据源”"_qs))
        << sources.messages[0].toStdString();
    EXPECT_TRUE(sources.messages[1].startsWith(u"sources.json 第 1 行：lookups"_qs))
        << sources.messages[1].toStdString();

    // The same broken file with snapshots chosen: the choice decides whether answers are kept, and
    // the file's errors do not undo it.
    EXPECT_TRUE(commandLineSources(folder, {}, { BuiltInSet::Described, true }).settings.keepAnswer);
}

// A file of the user's given to a query that has errors asks nothing at all.
TEST_F(CheckSourcesProcess, AQueryRefusesABrokenSourcesFileItWasGiven)
{
    // The file is valid JSON, and the unknown lookup name alone makes it an error.
    marovia::testing::writeFile(path("mine.json"), "{\"format\": 1, \"lookups\": {\"NoSuchLookup\": {}}}");
    const Finished finished = run({ u"query"_qs, u"ab.test"_qs, u"--sources"_qs, path("mine.json") });
    // Standard output stays empty, so no partial result can be taken for an answer. Falling back
    // to the built-in set is kept for the data folder's file: a file named on the command line was
    // asked for, and ignoring it would answer from other sources than the user chose.
    EXPECT_EQ(finished.exitCode, 2) << finished.err.toStdString();
    EXPECT_TRUE(finished.out.isEmpty()) << finished.out.toStdString();
    EXPECT_TRUE(finished.err.contains(u"mine.json 第 1 行：lookups.NoSuchLookup"_qs))
        << finished.err.toStdString();
}

// mine.json is not written in this test. The status is 64 and not 2, so the option is refused as a
// usage error whatever the file holds.
TEST_F(CheckSourcesProcess, SourcesIsAnOptionOfQueryOnly)
{
    const Finished finished = run({ u"history"_qs, u"ab.test"_qs, u"--sources"_qs, path("mine.json") });
    EXPECT_EQ(finished.exitCode, 64);
    EXPECT_TRUE(finished.err.contains(u"命令 history 不接受选项 --sources"_qs)) << finished.err.toStdString();
}

} // namespace
