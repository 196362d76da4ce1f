/*
 * Runs classify over a table of answers and EngineSuspensions over fixed times, without network,
 * files or the system clock. A table row becomes an AnswerSeen, which classify weighs against the
 * lists from baiduVerdicts or against empty ones, and the kind and reason that come back are
 * compared. Together the rows pin down which sign wins: status before location, and the signs of a
 * block before a zero phrase. The suspension tests hand the time to block and minutesLeft as an
 * argument, which lets them check the pause to the millisecond.
 */
#include "lookups/sources/verdicts.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia::lookups;

namespace {

// Shared by status 403, a blocked location, a blocked phrase and a page that is too short. Status
// 429 has its own text below because it asks the user to wait.
const QString kVerification = QStringLiteral("被拦截：搜索引擎要求人机验证");
const QString kTooMany = QStringLiteral("被拦截：HTTP 429，请稍后再试");

Verdicts baiduVerdicts()
{
    Verdicts verdicts;
    verdicts.zeroPhrases = { QStringLiteral("抱歉，没有找到与") };
    // One entry is a host and the other a path, so the table can show that either part of a
    // redirect target is enough for a match.
    verdicts.blockedLocations = { QStringLiteral("wappass.baidu.com"), QStringLiteral("/antispider") };
    verdicts.blockedStatuses = { 403, 429 };
    verdicts.blockedPhrases = { QStringLiteral("百度安全验证"), QStringLiteral("请输入验证码") };
    // A non-empty page below this length that has no marker counts as blocked. Table texts meant
    // to be judged by their content must therefore be longer.
    verdicts.blockedShorterThan = 64;
    return verdicts;
}

// A page long enough not to be taken for a shell.
QString longPage(const QString& body)
{
    // The 80 blanks alone exceed the limit of 64, so the length check can't decide the case,
    // whatever the body is.
    return QStringLiteral("<html><head><title>搜索结果</title></head><body>") + body
        + QString(80, QLatin1Char(' ')) + QStringLiteral("</body></html>");
}

struct ClassifyCase {
    const char* name;
    bool noVerdicts; // the lookup has no verdict lists at all
    int status;
    // Zero-terminated UTF-16; u"" stands for an answer without a redirect target.
    const char16_t* location;
    QString text;
    bool markerFound;
    VerdictKind kind;
    QString reason;
};

// gtest prints a failing parameter through this operator; without it the report would show the
// struct's raw bytes. It has to stay in the struct's namespace to be found.
std::ostream& operator<<(std::ostream& out, const ClassifyCase& c)
{
    return out << c.name;
}

const QString kCounted = longPage(QStringLiteral("<p>百度为您找到相关结果约1,230个</p>"));
const QString kEmpty = longPage(QStringLiteral("<p>抱歉，没有找到与“site:none.test”相关的网页。</p>"));
const QString kCaptcha = longPage(QStringLiteral("<title>百度安全验证</title><p>请完成下方验证</p>"));

// Copies the page texts above while statics are initialised, which goes in order of definition, so
// those texts must stay above the table. A marker beats a zero phrase and a short length, but not
// a blocked phrase or a listed status. The text of "ShortPageBeforeZero" has 8 characters, below
// 64, so it is Blocked although it is a zero phrase. Empty text gives Count with no reason, which
// leaves the fetch's own reason in place.
const ClassifyCase kClassifyCases[] = {
    { "CountedPageStands", false, 200, u"", kCounted, true, VerdictKind::Count, {} },
    { "ChangedPageIsLeftToTheScrape", false, 200, u"", longPage(QStringLiteral("<p>新版页面</p>")), false,
        VerdictKind::Count, {} },
    { "ZeroPhraseWithoutMarkerIsZero", false, 200, u"", kEmpty, false, VerdictKind::Zero, {} },
    { "ZeroPhraseBesideAMarkerIsACount", false, 200, u"", kCounted + kEmpty, true, VerdictKind::Count, {} },
    { "Status403IsVerification", false, 403, u"", kCounted, true, VerdictKind::Blocked, kVerification },
    { "Status429AsksToWait", false, 429, u"", kEmpty, false, VerdictKind::Blocked, kTooMany },
    { "StatusNotListedStands", false, 404, u"", kCounted, true, VerdictKind::Count, {} },
    { "StatusBeforeLocation", false, 429, u"https://wappass.baidu.com/static/captcha", QString(), false,
        VerdictKind::Blocked, kTooMany },
    { "LocationHost", false, 302, u"https://wappass.baidu.com/static/captcha/tuxing.html?ak=1", QString(),
        false, VerdictKind::Blocked, kVerification },
    { "LocationHostInOtherCase", false, 302, u"https://WAPPASS.Baidu.com/x", QString(), false,
        VerdictKind::Blocked, kVerification },
    { "LocationPath", false, 302, u"/antispider?from=%2Fweb", QString(), false, VerdictKind::Blocked,
        kVerification },
    { "OtherLocationStands", false, 302, u"https://www.baidu.test/s?wd=site:a.test", kCounted, true,
        VerdictKind::Count, {} },
    { "PhraseEvenBesideAMarker", false, 200, u"", kCounted + kCaptcha, true, VerdictKind::Blocked,
        kVerification },
    { "PhraseBeforeZero", false, 200, u"", kEmpty + kCaptcha, false, VerdictKind::Blocked, kVerification },
    { "ShortPageWithoutMarker", false, 200, u"", QStringLiteral("<html></html>"), false, VerdictKind::Blocked,
        kVerification },
    { "ShortPageWithMarkerStands", false, 200, u"", QStringLiteral("找到相关网页约5篇"), true,
        VerdictKind::Count, {} },
    { "ShortPageBeforeZero", false, 200, u"", QStringLiteral("抱歉，没有找到与"), false, VerdictKind::Blocked,
        kVerification },
    { "EmptyTextKeepsTheFetchReason", false, 200, u"", QString(), false, VerdictKind::Count, {} },
    { "NoVerdictsOnCaptcha", true, 403, u"https://wappass.baidu.com/", kCaptcha, false, VerdictKind::Count,
        {} },
    { "NoVerdictsOnEmptyPage", true, 200, u"", kEmpty, false, VerdictKind::Count, {} },
};

class Classify : public testing::TestWithParam<ClassifyCase> { };

TEST_P(Classify, GivesKindAndReason)
{
    const ClassifyCase& c = GetParam();
    const AnswerSeen answer { c.status, QString::fromUtf16(c.location), c.text, c.markerFound };
    // Verdicts {} has empty lists, so even a 403 with a captcha page passes as Count.
    const Verdict verdict = classify(c.noVerdicts ? Verdicts {} : baiduVerdicts(), answer);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.reason.toStdString(), c.reason.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Pages, Classify, testing::ValuesIn(kClassifyCases),
    [](const testing::TestParamInfo<ClassifyCase>& row) { return std::string(row.param.name); });

// QString::contains finds an empty string in any text, so without a guard one blank entry would
// block or zero every answer. gtest lists the table's cases under "Pages/Classify", so this plain
// test can share the name.
TEST(Classify, EmptyEntriesNeverMatch)
{
    Verdicts verdicts;
    verdicts.zeroPhrases = { QString() };
    verdicts.blockedLocations = { QString() };
    verdicts.blockedPhrases = { QString() };
    const Verdict verdict = classify(verdicts, { 302, QStringLiteral("https://a.test/"), kCounted, false });
    EXPECT_EQ(verdict.kind, VerdictKind::Count);
    EXPECT_TRUE(verdict.reason.isEmpty());
}

const QDateTime kBlockedAt = QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);

TEST(EngineSuspensions, UnknownEngineMayBeAsked)
{
    const EngineSuspensions suspensions;
    EXPECT_FALSE(suspensions.minutesLeft(QStringLiteral("baiduHost"), kBlockedAt).has_value());
}

// A pause lasts 30 minutes and the rest is rounded up. After 61 seconds 28:59 remain, which gives
// 29, and in the last second it still says 1. At exactly 30 minutes the result is empty, not 0, so
// a caller has no zero to handle.
TEST(EngineSuspensions, CountsWholeMinutesUpToTheEnd)
{
    EngineSuspensions suspensions;
    const QString baidu = QStringLiteral("baiduHost");
    suspensions.block(baidu, kBlockedAt);
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt), 30);
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addMSecs(1)), 30);
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(60)), 29);
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(61)), 29);
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(29 * 60 + 59)), 1);
    EXPECT_FALSE(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(30 * 60)).has_value());
    EXPECT_FALSE(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(31 * 60)).has_value());
}

TEST(EngineSuspensions, ClockSetBackNeverLengthensThePause)
{
    EngineSuspensions suspensions;
    const QString baidu = QStringLiteral("baiduHost");
    suspensions.block(baidu, kBlockedAt);
    // With the clock an hour back, the plain difference to the end would be 90 minutes; the answer
    // is capped at the full 30.
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(-3600)), 30);
}

TEST(EngineSuspensions, EnginesAreApart)
{
    EngineSuspensions suspensions;
    const QString baidu = QStringLiteral("baiduHost");
    const QString sogou = QStringLiteral("sogouHost");
    suspensions.block(baidu, kBlockedAt);
    suspensions.block(sogou, kBlockedAt.addSecs(10 * 60));
    // Baidu's pause ends at this very moment. Sogou was blocked 10 minutes later, so it ends at
    // minute 40 and has 10 left.
    const QDateTime later = kBlockedAt.addSecs(30 * 60);
    EXPECT_FALSE(suspensions.minutesLeft(baidu, later).has_value());
    EXPECT_EQ(suspensions.minutesLeft(sogou, later), 10);
    EXPECT_FALSE(suspensions.minutesLeft(QStringLiteral("bingHost"), later).has_value());
}

TEST(EngineSuspensions, BlockedAgainStartsAgain)
{
    EngineSuspensions suspensions;
    const QString baidu = QStringLiteral("baiduHost");
    suspensions.block(baidu, kBlockedAt);
    suspensions.block(baidu, kBlockedAt.addSecs(20 * 60));
    // The second block sets a new end at 20 + 30 = 50 minutes, so 20 remain at minute 30. Keeping
    // the first end would leave nothing, and adding the pauses up would leave 30.
    EXPECT_EQ(suspensions.minutesLeft(baidu, kBlockedAt.addSecs(30 * 60)), 20);
}

TEST(EngineSuspensions, ReasonNamesTheMinutes)
{
    EXPECT_EQ(
        EngineSuspensions::suspendedReason(7).toStdString(), "暂停查询：搜索引擎要求人机验证，7 分钟后再试");
}

} // namespace
