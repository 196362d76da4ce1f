// The query subcommand against the scripted engines: each value and its failure reason in
// JSON and CSV, the exit status of each kind of failure, and the record line written only
// for a listed site and only when asked.
#include "cli/querycommand.h"
#include "data/failurenotes.h"
#include "data/historycsv.h"
#include "data/recordline.h"
#include "scriptedengines.h"
#include "support/enginepages.h"
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace marovia;
using marovia::testing::allLookups;
using marovia::testing::jsonObjects;
using marovia::testing::queryRunPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

// The time of every run in this file, so that times in the output and in record lines can be
// compared exactly.
const QDateTime kNoon(QDate(2026, 12, 21), QTime(12, 0, 0));

class QueryCommand : public marovia::testing::ScriptedEngines {
protected:
    // ab.test and ef.test are listed and cd.test is left out on purpose: the tests on recording
    // need a site that answers but is not listed.
    void SetUp() override
    {
        ScriptedEngines::SetUp();
        text::saveLines(folder.sitesListPath(), { QStringLiteral("ab.test"), QStringLiteral("ef.test") });
    }

    // Calls the subcommand's function in this process and hands it a clock that stands still at
    // kNoon. Recording is off unless a test asks for it.
    cli::QueryOutcome query(const QStringList& sites, cli::QueryFormat format, bool record = false)
    {
        return cli::runQuery(settings, folder, { sites, format, record }, [] { return kNoon; });
    }
};

TEST_F(QueryCommand, JsonHoldsEveryValueByItsNameAndWritesNothing)
{
    const cli::QueryOutcome outcome = query({ QStringLiteral("ab.test") }, cli::QueryFormat::Json);
    EXPECT_EQ(outcome.status, cli::ExitStatus::Answered);
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('|').toStdString();
    const QList<QJsonObject> objects = jsonObjects(outcome.output);
    ASSERT_EQ(objects.size(), 1);
    const QJsonObject& object = objects.first();
    EXPECT_EQ(object.value("site").toString(), "ab.test");
    EXPECT_EQ(object.value("time").toString(), data::dateTimeText(kNoon, QLocale::system()));
    EXPECT_TRUE(object.value("reasons").toObject().isEmpty());
    const QJsonObject values = object.value("values").toObject();
    // Names and lookups share one order: 0 to 13 are the engine counts, 14 to 17 the four values
    // after them. failing() takes the same positions.
    const auto& names = data::runValueNames();
    EXPECT_EQ(values.size(), int(names.size()));
    // The scripted pages answer 1000 for the first value up to 14000 for the fourteenth. A
    // missing, null or textual value would read as -1.
    for (std::size_t n = 0; n < 14; ++n)
        EXPECT_EQ(values.value(names[n]).toDouble(-1), double(n + 1) * 1000) << names[n].toStdString();
    EXPECT_EQ(values.value(names[14]).toDouble(-1), 6);
    EXPECT_EQ(values.value(names[15]).toDouble(-1), 85);
    EXPECT_EQ(values.value(names[16]).toDouble(-1), 1234);
    EXPECT_EQ(values.value(names[17]).toDouble(-1), 12345);
    // A listed site, but no --record.
    EXPECT_TRUE(recordLines("ab.test").isEmpty());
}

TEST_F(QueryCommand, AFailedValueIsNullWithItsReason)
{
    // One engine count and the first value after the counts, so both groups are seen to fail in
    // the same way.
    failing({ 0, 14 });
    const cli::QueryOutcome outcome = query({ QStringLiteral("ab.test") }, cli::QueryFormat::Json);
    EXPECT_EQ(outcome.status, cli::ExitStatus::SomeFailed);
    const QList<QJsonObject> objects = jsonObjects(outcome.output);
    ASSERT_EQ(objects.size(), 1);
    const QJsonObject values = objects.first().value("values").toObject();
    const QJsonObject reasons = objects.first().value("reasons").toObject();
    const auto& names = data::runValueNames();
    // A key that is missing reads as undefined and not as null, so this also shows that a failed
    // value keeps its key.
    EXPECT_TRUE(values.value(names[0]).isNull());
    EXPECT_TRUE(values.value(names[14]).isNull());
    EXPECT_EQ(values.value(names[1]).toDouble(-1), 2000);
    EXPECT_EQ(reasons.size(), 2);
    EXPECT_EQ(reasons.value(names[0]).toString(), "HTTP 404");
    EXPECT_EQ(reasons.value(names[14]).toString(), "HTTP 404");
}

struct StatusCase {
    const char* name;
    QStringList sites;
    // Positions of the lookups answered with an error, the same for each site of the row.
    QSet<int> failing;
    cli::ExitStatus status;
    int objects; // JSON lines: one per valid site
    int messages; // lines for standard error
};

class QueryStatus : public QueryCommand, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(QueryStatus, FollowsTheFailedLookupsAndSites)
{
    const StatusCase& row = GetParam();
    failing(row.failing);
    const cli::QueryOutcome outcome = query(row.sites, cli::QueryFormat::Json);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(jsonObjects(outcome.output).size(), row.objects);
    EXPECT_EQ(outcome.messages.size(), row.messages) << outcome.messages.join('|').toStdString();
    // Each message is to be one line of standard error, so it may not bring a break of its own.
    for (const QString& message : outcome.messages)
        EXPECT_FALSE(message.contains('\n'));
}

// Messages are counted per site and not per lookup: lookups 3 and 17 fail for one site and give
// one message. An invalid site makes the status Failed even when the site beside it answered
// everything, and it gives no JSON line.
INSTANTIATE_TEST_SUITE_P(Statuses, QueryStatus,
    ::testing::Values(
        StatusCase { "every_answered", { "ab.test", "cd.test" }, {}, cli::ExitStatus::Answered, 2, 0 },
        StatusCase { "some_failed", { "ab.test" }, { 3, 17 }, cli::ExitStatus::SomeFailed, 1, 1 },
        StatusCase { "all_failed", { "ab.test", "cd.test" }, allLookups(), cli::ExitStatus::Failed, 2, 2 },
        StatusCase { "invalid_site", { "not a domain" }, {}, cli::ExitStatus::Failed, 0, 1 },
        StatusCase {
            "invalid_beside_answered", { "ab.test", "ab.test/" }, {}, cli::ExitStatus::Failed, 1, 1 }),
    [](const ::testing::TestParamInfo<StatusCase>& row) { return std::string(row.param.name); });

TEST_F(QueryCommand, AnInvalidSiteIsAskedNothing)
{
    // Both names have to be refused for the request list to stay empty, so a.test counts as
    // invalid here just like the path.
    query({ QStringLiteral("a.test"), QStringLiteral("../website") }, cli::QueryFormat::Json);
    EXPECT_TRUE(server.requests().empty());
}

// The CSV is the history export of the line the run records: what the history reads back.
TEST_F(QueryCommand, CsvIsTheExportOfTheRecordedRun)
{
    failing({ 5 });
    const cli::QueryOutcome outcome = query({ QStringLiteral("ab.test") }, cli::QueryFormat::Csv, true);
    EXPECT_EQ(outcome.status, cli::ExitStatus::SomeFailed);
    const QStringList lines = recordLines("ab.test");
    ASSERT_EQ(lines.size(), 1);
    // The reason for a failure is kept apart from the record line, so the export needs the notes
    // as well as the lines to match the output.
    const data::FailureNotes notes = data::readFailureNotes(folder.recordFilePath("ab.test"));
    EXPECT_EQ(outcome.output, data::historyCsv(lines, notes));
    // Makes sure the reason is really there; two exports that both lacked it would also be equal.
    EXPECT_TRUE(outcome.output.contains("HTTP 404")) << outcome.output.toStdString();
}

TEST_F(QueryCommand, CsvHoldsOneRowPerSiteUnderOneHeader)
{
    server.setHandler([this](const Request&) {
        // The request being answered is already in the list, so one is taken off to count from 0.
        // Request 22 is then lookup 4 of the second site.
        const int n = int(server.requests().size() - 1);
        // The second site's Yahoo page count fails; the first site answers everything.
        return n == 18 + 4 ? Reply::status(404) : queryRunPage(n % 18);
    });
    const cli::QueryOutcome outcome
        = query({ QStringLiteral("ab.test"), QStringLiteral("cd.test") }, cli::QueryFormat::Csv);
    // What a site with every lookup answered records, matching the scripted pages value by value.
    const QString line
        = data::buildRecordLine({ { "1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "9000",
                                      "10000", "11000", "12000", "13000", "14000" },
            "6", 85, "1,234", "12345", data::dateTimeText(kNoon, QLocale::system()) });
    data::HistoryCsvTable answered = data::historyCsvTable({ line });
    data::RunFailures yahoo;
    // Position 4 is the fifth value, the 5000 in the line above.
    yahoo.reasons[4] = QStringLiteral("HTTP 404");
    QString failedLine = line;
    // A failed count is written as 0 in a record line; only the note tells it from a real zero.
    failedLine.replace(QStringLiteral("5000/6000"), QStringLiteral("0/6000"));
    // The notes are found by the time of the run, so the key must be the same text as the time in
    // the line.
    const data::HistoryCsvTable failed
        = data::historyCsvTable({ failedLine }, { { data::dateTimeText(kNoon, QLocale::system()), yahoo } });
    data::HistoryCsvTable expected = failed;
    // A table with failures has one more column, for the reasons. The answered row gets an empty
    // cell to fit under that header and goes first, as ab.test was asked first.
    expected.rows.prepend(answered.rows.first() + QStringList { QString() });
    EXPECT_EQ(outcome.output, data::historyCsvFile(expected));
}

TEST_F(QueryCommand, RecordWritesOnlyForAListedSite)
{
    const cli::QueryOutcome outcome
        = query({ QStringLiteral("ab.test"), QStringLiteral("cd.test") }, cli::QueryFormat::Json, true);
    // Leaving an unlisted site unrecorded is no failure: both sites answered, so the status stays
    // Answered.
    EXPECT_EQ(outcome.status, cli::ExitStatus::Answered);
    EXPECT_EQ(recordLines("ab.test").size(), 1);
    EXPECT_FALSE(QFile::exists(folder.recordFilePath("cd.test")));
}

// The site is listed and --record is given, so the only thing that keeps the file from being made
// is that no lookup was answered.
TEST_F(QueryCommand, RecordOfARunWithNothingAnsweredWritesNothing)
{
    failing(allLookups());
    const cli::QueryOutcome outcome = query({ QStringLiteral("ab.test") }, cli::QueryFormat::Json, true);
    EXPECT_EQ(outcome.status, cli::ExitStatus::Failed);
    EXPECT_FALSE(QFile::exists(folder.recordFilePath("ab.test")));
}

} // namespace
