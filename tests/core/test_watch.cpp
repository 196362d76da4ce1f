// Watching the listed sites: the batch plan, the pause, the daily schedule and what
// counts as a move.

#include "data/failurenotes.h"
#include "data/runvalues.h"
#include "support/files.h"
#include "watch/batchplan.h"
#include "watch/batchrun.h"
#include "watch/moves.h"
#include "watch/schedule.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::watch;

namespace {

// An empty entry vanishes without being named, and repeats are dropped from both lists. Entries
// are compared and checked exactly as written: "AB.TEST" stands beside "ab.test" as a site of its
// own, and " ab.test" is skipped for its leading blank, not trimmed.
TEST(BatchPlan, ListOrderEachSiteOnceInvalidEntriesNamedOnce)
{
    const BatchPlan plan = planBatch(
        { "cd.test", "", "not a site", "ab.test", "cd.test", "a.test", "not a site", "AB.TEST", " ab.test" });
    EXPECT_EQ(plan.sites, QStringList({ "cd.test", "ab.test", "AB.TEST" }));
    EXPECT_EQ(plan.skipped, QStringList({ "not a site", "a.test", " ab.test" }));
}

// The bounds are those of default settings, 3 to 8 seconds. The fixed seed gives the same 200
// draws in each run, so a failure can be repeated.
TEST(PolitePause, StaysWithinItsBoundsAndZeroMeansNone)
{
    Settings settings;
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        const int ms = politePauseMs(settings, random);
        // ASSERT ends the test at the first value out of bounds, which avoids up to 200 reports of
        // the same fault.
        ASSERT_GE(ms, 3000);
        ASSERT_LE(ms, 8000);
    }
    settings.batchPauseMinMs = settings.batchPauseMaxMs = 0;
    EXPECT_EQ(politePauseMs(settings, random), 0);
}

// ---- moves ----

const QString kTime = QStringLiteral("2026/12/20 13:04:05");

// A record line with the given Baidu page count, PageRank, Sogou rating, Alexa rank
// and ChinaRank; every other count is fixed.
QString line(const QString& baidu, const QString& pageRank = "4", const QString& sogou = "72",
    const QString& alexa = "1,000", const QString& china = "500")
{
    // Commas part the fields and a slash parts the two halves of a pair. The default Alexa rank
    // "1,000" holds a comma of its own, so these lines also test that parse keeps the later
    // columns in place.
    return baidu + "/456,7890/321,2468/2468,约1357/97,8642/13,5000/64,9753/86," + pageRank + "," + sogou + ","
        + alexa + "," + china + "," + kTime;
}

struct MoveCase {
    const char* name;
    QString previous;
    QString current;
    data::RunFailures failed; // the current run's
    // Labels of the moved values, in the order the line holds them.
    QStringList moved;
};

// Index 0 is the Baidu page count, the first value of the line.
data::RunFailures failedBaidu()
{
    data::RunFailures f;
    f.reasons[0] = QStringLiteral("查询失败");
    return f;
}

data::RunFailures failedRanks()
{
    data::RunFailures f;
    // The reasons of the ranks come after those of the counts, so a rank's index is shifted by
    // kCountQueryCount.
    for (int rank = 0; rank < lookups::kRankLookupCount; ++rank)
        f.reasons[std::size_t(lookups::kCountQueryCount + rank)] = QStringLiteral("查询失败");
    return f;
}

// A move needs a readable value on both sides. No previous line, a text without digits or a
// failure in the current run gives no move, even if the recorded number dropped to 0.
class MoveTable : public ::testing::TestWithParam<MoveCase> { };

TEST_P(MoveTable, Moved)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(movedValues(data::RunValues::parse(c.previous), data::RunValues::parse(c.current, c.failed)),
        c.moved);
}

// Counts, Alexa and ChinaRank move by at least a fifth of the previous value: 1000 to 1200 or 800
// is a move, 1000 to 1199 is not. Counts must also differ by 10 or more, so 5 to 14 is none and 5
// to 15 is one. PageRank and the Sogou rating move on a step of 1. Values are compared as numbers,
// so "约1.5万" equals 15000, and "5.5" differs from "55", which dropping the point would hide.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTable,
    ::testing::Values(MoveCase { "Unchanged", line("1000"), line("1000"), {}, {} },
        MoveCase { "CountUpByAFifth", line("1000"), line("1200"), {}, { "百度收录" } },
        MoveCase { "CountUpByLessThanAFifth", line("1000"), line("1199"), {}, {} },
        MoveCase { "CountDownByAFifth", line("1000"), line("800"), {}, { "百度收录" } },
        MoveCase { "SmallCountDoublesButByLessThanTen", line("5"), line("14"), {}, {} },
        MoveCase { "SmallCountUpByTen", line("5"), line("15"), {}, { "百度收录" } },
        MoveCase { "FromZeroByTen", line("0"), line("10"), {}, { "百度收录" } },
        MoveCase { "ApproximateMark", line("约1000"), line("1300"), {}, { "百度收录" } },
        MoveCase { "FailedCountFallsToZeroIsNoMove", line("1000"), line("0"), failedBaidu(), {} },
        MoveCase { "TextWithoutDigitsIsNoMove", line("1000"), line("暂无"), {}, {} },
        MoveCase { "FullWidthDigitsAreTheSameCount", line("1000"), line(u"约１０００"_qs), {}, {} },
        MoveCase { "TenThousandsAreTheSameCount", line("15000"), line(u"约1.5万"_qs), {}, {} },
        MoveCase { "ADecimalIsNotTenTimesItself", line("1000", "4", "72", "1,000", "5.5"),
            line("1000", "4", "72", "1,000", "55"), {}, { "ChinaRank" } },
        MoveCase { "PageRankChanged", line("1000", "4"), line("1000", "5"), {}, { "PageRank" } },
        MoveCase {
            "SogouRatingChanged", line("1000", "4", "72"), line("1000", "4", "71"), {}, { "SogouRank" } },
        MoveCase { "AlexaUpByAFifth", line("1000", "4", "72", "1,000"), line("1000", "4", "72", "800"), {},
            { "AlexaRank" } },
        MoveCase { "AlexaByLessThanAFifth", line("1000", "4", "72", "1,000"),
            line("1000", "4", "72", "1,199"), {}, {} },
        MoveCase { "ChinaRankDownByAFifth", line("1000", "4", "72", "1,000", "500"),
            line("1000", "4", "72", "1,000", "600"), {}, { "ChinaRank" } },
        MoveCase { "FailedRanksAreNoMove", line("1000", "4", "72", "1,000", "500"),
            line("1000", "0", "0", "0", "0"), failedRanks(), {} },
        MoveCase { "SeveralAtOnceInLineOrder", line("1000", "4"), line("2000", "6"), {},
            { "百度收录", "PageRank" } },
        MoveCase { "NoPreviousLine", QString(), line("1000"), {}, {} },
        MoveCase { "EmptyAlexaFieldKeepsTheColumns", line("1000", "4", "72", ""), line("1000", "4", "72", ""),
            {}, {} }),
    [](const auto& row) { return std::string(row.param.name); });

// ---- schedule ----

const QDateTime kMonday(QDate(2026, 12, 21), QTime(6, 0));

class ScheduleTest : public ::testing::Test {
protected:
    // The temporary folder starts out empty, so the store has to create "config" before it can
    // write the file.
    QString path() const { return dir.filePath("config/schedule.ini"); }
    QTemporaryDir dir;
};

TEST_F(ScheduleTest, NoFileUntilTheUserSetsOneAndOffRemovesIt)
{
    ScheduleStore store(path());
    EXPECT_FALSE(store.schedule().isOn());
    // With no schedule set there is nothing to remember, so recording a run must not bring the
    // file into being.
    store.setLastRun(kMonday);
    EXPECT_FALSE(QFile::exists(path()));

    store.setSchedule({ QTime(7, 30) }, kMonday);
    // A second store reads from disk, which proves the time was written and not just held in the
    // first one.
    EXPECT_EQ(ScheduleStore(path()).schedule().at, QTime(7, 30));
    const QByteArray bytes = marovia::testing::fileBytes(path());
    EXPECT_TRUE(bytes.contains("dailyAt=07:30")) << bytes.toStdString();

    store.setSchedule({}, kMonday);
    EXPECT_FALSE(QFile::exists(path()));
}

// Instants are compared as milliseconds since the epoch, so a different offset in the value read
// back does not matter.
TEST_F(ScheduleTest, TheLastRunKeepsItsOffsetAndOldFilesStillRead)
{
    ScheduleStore store(path());
    store.setSchedule({ QTime(7, 30) }, kMonday);
    store.setLastRun(kMonday);
    const QByteArray bytes = marovia::testing::fileBytes(path());
    // The offset depends on the machine's time zone, "Z" or a form like "+08:00", and the line
    // ending on the platform, so the pattern accepts either.
    EXPECT_TRUE(QRegularExpression(R"(lastRun=2026-12-21T06:00:00(Z|[+-]\d\d:\d\d)\r?\n)")
                    .match(QString::fromLatin1(bytes))
                    .hasMatch())
        << bytes.toStdString();
    EXPECT_EQ(store.lastRun().toMSecsSinceEpoch(), kMonday.toMSecsSinceEpoch());

    // 06:00 at eight hours east is 22:00 UTC on the day before. Losing the offset would shift the
    // instant on any machine in another zone.
    const QDateTime east(kMonday.date(), kMonday.time(), Qt::OffsetFromUTC, 8 * 3600);
    store.setLastRun(east);
    EXPECT_EQ(store.lastRun().toMSecsSinceEpoch(), east.toMSecsSinceEpoch());

    // Replaces the file while the store is open. The store has to return what the file holds now,
    // not the value set just before.
    marovia::testing::writeFile(path(), "[schedule]\ndailyAt=07:30\nlastRun=2026-12-21T06:00:00\n");
    EXPECT_EQ(store.lastRun(), kMonday) << "a time without offset is local time";
}

// Steps a fake clock a minute at a time and counts the batches the scheduler starts.
class FakeDay {
public:
    // The lambdas hold this, so a FakeDay must not be copied or moved. The scheduler is declared
    // last, so the members the lambdas use are ready before it is built. Its timer is not started
    // here; advance makes the looks itself.
    explicit FakeDay(ScheduleStore& store)
        : scheduler(
            store, [this] { return now; }, [this] { return busy; }, [this] { starts << now; }, {})
    {
    }
    void advance(int minutes)
    {
        for (int i = 0; i < minutes; ++i) {
            // Time moves before the look, so after advance(n) the last look was at exactly n
            // minutes, and the starting minute itself is not looked at.
            now = now.addSecs(60);
            scheduler.check();
        }
    }
    QDateTime now = kMonday;
    bool busy = false;
    QList<QDateTime> starts;
    DailyScheduler scheduler;
};

TEST_F(ScheduleTest, FiresOnceEachDayAtItsTime)
{
    ScheduleStore store(path());
    store.setSchedule({ QTime(7, 30) }, kMonday);
    FakeDay day(store);
    // 4320 looks, from Monday 06:01 to Thursday 06:00, pass 07:30 three times.
    day.advance(3 * 24 * 60);
    ASSERT_EQ(day.starts.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(day.starts[i], QDateTime(kMonday.date().addDays(i), QTime(7, 30)));
}

TEST_F(ScheduleTest, SettingATimeAlreadyPassedTodayWaitsForTomorrow)
{
    ScheduleStore store(path());
    // Set at 06:00 for 05:00. The moment of setting counts as the starting point, so today's 05:00
    // is not taken for a missed run.
    store.setSchedule({ QTime(5, 0) }, kMonday);
    FakeDay day(store);
    // Goes to Tuesday 04:00, still before the time; the two hours after that pass 05:00 and bring
    // the one start.
    day.advance(22 * 60);
    EXPECT_TRUE(day.starts.isEmpty());
    day.advance(2 * 60);
    EXPECT_EQ(day.starts.size(), 1);
}

TEST_F(ScheduleTest, MissedDaysAreCaughtUpOnceAtStart)
{
    // Set on Friday at 06:00, so the runs of Friday, Saturday and Sunday were missed by Monday
    // 06:00. They are made up for with a single batch.
    ScheduleStore(path()).setSchedule({ QTime(7, 30) }, kMonday.addDays(-3));
    ScheduleStore store(path()); // as the next start reads it, three days later
    FakeDay day(store);
    day.scheduler.check();
    day.advance(60);
    ASSERT_EQ(day.starts.size(), 1);
    EXPECT_EQ(day.starts[0], kMonday);
    // A new start the same morning does not run it again; today's time still comes.
    FakeDay restarted(store);
    // The new scheduler shares nothing with the first but the store, so it can know of the 06:00
    // batch just from there. It goes from 07:00 to 08:00 and starts once, at 07:30.
    restarted.now = day.now;
    restarted.advance(60);
    ASSERT_EQ(restarted.starts.size(), 1);
    EXPECT_EQ(restarted.starts[0].time(), QTime(7, 30));
}

TEST_F(ScheduleTest, ALastRunInTheFutureCountsAsNow)
{
    ScheduleStore store(path());
    store.setSchedule({ QTime(7, 30) }, kMonday);
    // Taken at its word, this date would keep the batch silent for 300 days. Counting as now, it
    // lets the 07:30 run of the same day start.
    store.setLastRun(kMonday.addDays(300)); // the clock was far ahead, then put right
    FakeDay day(store);
    day.advance(24 * 60);
    ASSERT_EQ(day.starts.size(), 1);
    EXPECT_EQ(day.starts[0], QDateTime(kMonday.date(), QTime(7, 30)));
}

TEST_F(ScheduleTest, ABusyProgramStartsTheBatchAtTheNextLook)
{
    ScheduleStore store(path());
    store.setSchedule({ QTime(7, 30) }, kMonday);
    FakeDay day(store);
    day.busy = true;
    // 100 minutes lead to 07:40, so the batch has been due for ten minutes and is held back by
    // busy alone. It must stay due and start at the very next look, 07:41.
    day.advance(100);
    EXPECT_TRUE(day.starts.isEmpty());
    day.busy = false;
    day.advance(1);
    ASSERT_EQ(day.starts.size(), 1);
    EXPECT_EQ(day.starts[0].time(), QTime(7, 41));
}

// The time set the day before has passed once, so a batch is due from the outset. The clock stands
// still, so the later looks within the 50 ms find nothing more to start, and the count stays at 1.
TEST_F(ScheduleTest, TheTimerLooksAfterStartAndThenRegularly)
{
    ScheduleStore(path()).setSchedule({ QTime(7, 30) }, kMonday.addDays(-1));
    ScheduleStore store(path());
    int starts = 0;
    QDateTime now = kMonday;
    // The small values at the end bring the looks within the 50 ms that the loop runs. The store
    // must outlive the scheduler, which is why it is declared first.
    DailyScheduler scheduler(
        store, [&] { return now; }, [] { return false; }, [&] { ++starts; }, { 1, 1 });
    scheduler.start();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(starts, 1);
}

// ---- the batch with a stand-in for the query run ----

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.batchPauseMinMs = settings.batchPauseMaxMs = 0;
        // QFile creates a missing file but not a missing folder, so the record folder has to exist
        // before writeRecord is used.
        QDir().mkpath(folder.recordFolderPath());
    }
    // Appends, so a later call adds a newer run below the older ones. The ASSERT leaves just this
    // helper and does not end the calling test.
    void writeRecord(const QString& site, const QString& recordLine)
    {
        QFile file(folder.recordFilePath(site));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(recordLine.toUtf8() + "\r\n");
    }
    QTemporaryDir dir;
    Settings settings;
    // Built from dir.path(), so dir has to stay declared above it.
    data::DataFolder folder { dir.path() };
    QStringList progress;
};

TEST_F(BatchTest, RunsInOrderAndNamesOnlyTheSitesThatMoved)
{
    writeRecord("ab.test", line("1000"));
    writeRecord("cd.test", line("1000"));
    QStringList queried;
    BatchRun batch(
        settings, folder,
        [&](const QString& site) {
            queried << site;
            // cd.test goes from 1000 to 2000 and moves, ab.test repeats its 1000, and ef.test has
            // no earlier record to compare with, so it can't move.
            const QString recorded = line(site == "cd.test" ? "2000" : "1000");
            writeRecord(site, recorded);
            return SiteRun { true, data::RunValues::parse(recorded) };
        },
        [&](int place, int total, const QString& site) {
            // The place counts from 1, and the total is that of the planned sites: five entries,
            // less the invalid "x" and the repeated ab.test, make 3.
            progress << QStringLiteral("%1/%2 %3").arg(place).arg(total).arg(site);
        });
    const BatchSummary summary = batch.run(planBatch({ "ab.test", "x", "cd.test", "ef.test", "ab.test" }));
    EXPECT_EQ(queried, QStringList({ "ab.test", "cd.test", "ef.test" }));
    EXPECT_EQ(progress, QStringList({ "1/3 ab.test", "2/3 cd.test", "3/3 ef.test" }));
    EXPECT_EQ(summary.ran, queried);
    EXPECT_EQ(summary.moved, QStringList({ "cd.test" }));
    EXPECT_EQ(summary.skipped, QStringList({ "x" }));
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(
        summaryText(summary), "已查询 3 个站点。\n有变化：cd.test（百度收录）\n不是有效的域名，已跳过：x");
}

// The new values are those the run recorded, held by the batch; the record file is read
// once per site, for the previous run and its note.
TEST_F(BatchTest, ComparesThePreviousRunWithTheValuesTheRunRecorded)
{
    writeRecord("ab.test", line("1000"));
    writeRecord("cd.test", line("1000"));
    writeRecord("ef.test", line("1000"));
    data::RunFailures baiduFailed;
    baiduFailed.reasons[0] = QStringLiteral("连接超时");
    // Carries the same time as the record line before it, which makes it the note of that run and
    // marks its Baidu count as failed.
    data::appendFailureNote(folder.recordFilePath("ef.test"), kTime, baiduFailed);
    BatchRun batch(
        settings, folder,
        [&](const QString& site) {
            // The values handed back say 2000, while the file gets 1000 again. A batch that read
            // the new values from the file would see no move at all, so ab.test in the result
            // proves which source it uses.
            data::RunValues recorded = data::RunValues::parse(line("2000"));
            if (site == "cd.test")
                recorded.failures = baiduFailed;
            // What the file holds afterwards is not the batch's to read.
            writeRecord(site, line("1000"));
            // A run can finish and still have recorded nothing. gh.test is then listed as run but
            // has nothing to compare.
            return SiteRun { true, site == "gh.test" ? std::nullopt : std::optional(recorded) };
        },
        [](int, int, const QString&) {});
    writeRecord("gh.test", line("1000"));
    const BatchSummary summary = batch.run(planBatch({ "ab.test", "cd.test", "ef.test", "gh.test" }));
    EXPECT_EQ(summary.ran, QStringList({ "ab.test", "cd.test", "ef.test", "gh.test" }));
    // cd.test's new Baidu count failed, ef.test's previous one did, gh.test recorded nothing.
    EXPECT_EQ(summary.moved, QStringList({ "ab.test" }));
    // Runs alongside the list of moved sites: one text for the one site, naming what moved there.
    EXPECT_EQ(summary.movedValues, QStringList({ "百度收录" }));
}

TEST_F(BatchTest, AStoppedSiteEndsTheBatch)
{
    QStringList queried;
    BatchRun batch(
        settings, folder,
        [&](const QString& site) {
            queried << site;
            // The first field tells whether the site ran to its end. With false for cd.test the
            // batch stops: that site was asked but is not in ran, and ef.test is not asked at all.
            return SiteRun { site != "cd.test", {} };
        },
        [](int, int, const QString&) {});
    const BatchSummary summary = batch.run(planBatch({ "ab.test", "cd.test", "ef.test" }));
    EXPECT_EQ(queried, QStringList({ "ab.test", "cd.test" }));
    EXPECT_EQ(summary.ran, QStringList({ "ab.test" }));
    EXPECT_TRUE(summary.stopped);
}

TEST_F(BatchTest, StopDuringThePauseEndsItAtOnce)
{
    // A full minute, so a stop that took effect just at the end of the pause would show as a very
    // slow test.
    settings.batchPauseMinMs = settings.batchPauseMaxMs = 60 * 1000;
    QStringList queried;
    // The query lambda is made before the batch exists, so it reaches the batch through this
    // pointer, which has to be set before run.
    BatchRun* running = nullptr;
    BatchRun batch(
        settings, folder,
        [&](const QString& site) {
            queried << site;
            // Posted to the event loop and not called here, so the stop arrives after the query
            // has returned, while the batch waits in its pause. That works just because the pause
            // keeps the event loop turning.
            QTimer::singleShot(0, [&] { running->stop(); });
            return SiteRun {};
        },
        [](int, int, const QString&) {});
    running = &batch;
    const BatchSummary summary = batch.run(planBatch({ "ab.test", "cd.test" }));
    EXPECT_EQ(queried, QStringList({ "ab.test" }));
    EXPECT_TRUE(summary.stopped);
    EXPECT_FALSE(batch.isRunning());
}

} // namespace
