#include "lookups/domaincheck.h"
#include "lookups/regexp.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace marovia::lookups;

// Readable failure output for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The whole text of the reported match, or nothing when Count is 0.
std::optional<QString> firstMatch(const QString& pattern, const QString& text)
{
    RegExp matcher;
    matcher.setPattern(pattern);
    const MatchCollection matches = matcher.Execute(text);
    EXPECT_LE(matches.Count(), 1);
    if (matches.Count() == 0)
        return std::nullopt;
    return matches.Item(0).Value();
}

QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Sanity bound for the linear-time checks; a backtracking engine takes minutes or overflows its stack.
constexpr qint64 kWellUnderASecondMs = 1000;

} // namespace

// --- The patterns the lookups use, each on a small page ---

struct PatternCase {
    const char* name;
    const char16_t* pattern;
    const char16_t* page;
    const char16_t* match; // nullptr: no match
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c)
{
    return out << c.name;
}

const PatternCase kLookupPatterns[] = {
    { "BaiduCount", u"找到相关网页((.|\\n)*?)篇", u"<p>百度为您找到相关网页约1,230篇，用时0.20秒</p>",
        u"找到相关网页约1,230篇" },
    { "GoogleSiteCount", u"获得约 <b>((.|\\n)*?)</b> ",
        u"<div id=resultStats>获得约 <b>12,300</b> 条结果</div>", u"获得约 <b>12,300</b> " },
    { "GoogleLinkCount", u"有 <b>((.|\\n)*?)</b> ", u"<div>共有 <b>45</b> 项符合</div>", u"有 <b>45</b> " },
    { "YahooCount", u"共 <strong>((.|\\n)*?)</strong> 条", u"<span>共 <strong>7,890</strong> 条</span>",
        u"共 <strong>7,890</strong> 条" },
    { "SogouCount", u"<span>找到 ((.|\\n)*?) <!--",
        u"<div><span>找到 约1,234 <!--resultbarnum:1234--> 条</span>", u"<span>找到 约1,234 <!--" },
    { "SosoCount", u"搜索到约((.|\\n)*?)项结果", u"<div>搜索到约 2,345 项结果</div>",
        u"搜索到约 2,345 项结果" },
    { "YoudaoCount", u"RESULT_NO=((.|\\n)*?) DURATION=", u"<!-- RESULT_NO=42 DURATION=15 -->",
        u"RESULT_NO=42 DURATION=" },
    { "BingCount", u"条结果，共 ((.|\\n)*?) 条", u"<span>第 1-10 条结果，共 5,678 条</span>",
        u"条结果，共 5,678 条" },
    { "BingCountWithAsciiComma", u"条结果，共 ((.|\\n)*?) 条", u"<span>第 1-10 条结果,共 5,678 条</span>",
        nullptr },
    { "PageRank", u"<strong>((.|\\n)*?)</strong>", u"<p>PR: <strong> 6 </strong></p>",
        u"<strong> 6 </strong>" },
    { "SogouRank", u"搜狗评级:((.|\\n)*?)/100", u"<div>搜狗评级:85/100</div>", u"搜狗评级:85/100" },
    { "SogouRankFullWidthColon", u"搜狗评级:((.|\\n)*?)/100", u"<div>搜狗评级：85/100</div>", nullptr },
    { "AlexaRank", u"<REACH RANK=((.|\\n)*?)>", u"<SD><REACH RANK=\"1,234\"/><RANK DELTA=\"+1\"/></SD>",
        u"<REACH RANK=\"1,234\"/>" },
    { "AlexaRankLowerCase", u"<REACH RANK=((.|\\n)*?)>", u"<sd><reach rank=\"1\"/></sd>", nullptr },
    { "ChinaRank", u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">((.|\\n)*?)>",
        u"<td><span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span></td>",
        u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>" },
    { "Whois", u"<!-- start -->((.|\\n)*?)友情提示",
        u"<html>\r\n<!-- start -->\r\nDomain Name: ab.test\r\n\tRegistrar: "
        u"x\r\n友情提示：仅供参考\r\n</html>",
        u"<!-- start -->\r\nDomain Name: ab.test\r\n\tRegistrar: x\r\n友情提示" },
    { "OwnIp", u"您的IP是：((.|\\n)*?)</div>", u"<div class=ip>您的IP是：[10.1.2.3] 来自：北京</div></div>",
        u"您的IP是：[10.1.2.3] 来自：北京</div>" },
    { "QueriedIp", u"您查询的IP:((.|\\n)*?)<br/>", u"<p>您查询的IP:8.8.8.8<br/>所在地：美国<br/></p>",
        u"您查询的IP:8.8.8.8<br/>" },
    { "QueriedIpMissingClose", u"您查询的IP:((.|\\n)*?)<br/>", u"<p>您查询的IP:8.8.8.8<br>", nullptr },
    { "DomainCheck", u"^\\w+((-\\w+)|(\\.\\w+))*[A-Za-z0-9]+((\\.|-)[A-Za-z0-9]+)*\\.[A-Za-z]+$",
        u"www.ab-cd.test", u"www.ab-cd.test" },
};

class LookupPattern : public ::testing::TestWithParam<PatternCase> { };

TEST_P(LookupPattern, ReportsTheWholeFirstMatch)
{
    const PatternCase& c = GetParam();
    const std::optional<QString> match = firstMatch(u16(c.pattern), u16(c.page));
    if (c.match)
        EXPECT_EQ(match, u16(c.match));
    else
        EXPECT_EQ(match, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Lookups, LookupPattern, ::testing::ValuesIn(kLookupPatterns),
    [](const auto& info) { return std::string(info.param.name); });

// --- Matching rules ---

TEST(RegExpSpan, RunsOverCrLfLines)
{
    EXPECT_EQ(
        firstMatch(u16(u"找到相关网页((.|\\n)*?)篇"), u16(u"x\r\n找到相关网页\r\n约\r\n1,230\r\n篇\r\n")),
        u16(u"找到相关网页\r\n约\r\n1,230\r\n篇"));
}

TEST(RegExpSpan, FirstMarkerPairWins)
{
    EXPECT_EQ(firstMatch(u16(u"共 <strong>((.|\\n)*?)</strong> 条"),
                  u16(u"共 <strong>1</strong> 条 … 共 <strong>2</strong> 条")),
        u16(u"共 <strong>1</strong> 条"));
}

TEST(RegExpSpan, LazyStopsAtTheFirstClosingLiteralGreedyAtTheLast)
{
    EXPECT_EQ(firstMatch("<b>((.|\\n)*?)</b>", "<b>1</b>\n<b>2</b>"), QString("<b>1</b>"));
    EXPECT_EQ(firstMatch("<b>((.|\\n)*)</b>", "<b>1</b>\n<b>2</b>"), QString("<b>1</b>\n<b>2</b>"));
}

// The scrapes' shape (two plain literals around the lazy span) is answered without the
// automaton; it must give the automaton's answer. Non-capturing groups around the
// literals keep the meaning but not the shape, so the wrapped pattern goes through RE2.
struct SpanCase {
    const char* name;
    const char16_t* opening;
    const char16_t* closing;
    const char16_t* text;
};

std::ostream& operator<<(std::ostream& out, const SpanCase& c)
{
    return out << c.name;
}

const SpanCase kSpanCases[] = {
    { "MarkersInside", u"<b>", u"</b>", u"x<b>1</b>y" },
    { "NoOpening", u"<b>", u"</b>", u"x1</b>y" },
    { "ClosingOnlyBeforeOpening", u"<b>", u"</b>", u"</b>x<b>1" },
    { "ClosingInsideOpening", u"xyx", u"yx", u"xyx" },
    { "ClosingRightAfterOpening", u"xyx", u"yx", u"xyxyx" },
    { "OverlappingOpenings", u"aa", u"b", u"aaab" },
    { "OpeningAgainBeforeClosing", u"<b>", u"</b>", u"<b><b>1</b>" },
    { "SecondPairIgnored", u"<b>", u"</b>", u"<b>1</b><b>2</b>" },
    { "EmptyClosing", u"找到", u"", u"共找到12篇" },
    { "EmptyOpening", u"", u"篇", u"共找到12篇" },
    { "EmptyText", u"<b>", u"</b>", u"" },
    { "AllEmpty", u"", u"", u"" },
    { "CrLfLinesAndChinese", u"找到相关网页", u"篇", u"\r\n找到相关网页\r\n约1,230\r\n篇\r\n" },
    { "FullWidthLookalike", u"搜狗评级:", u"/100", u"搜狗评级：85/100 搜狗评级:86/100" },
};

class LiteralSpan : public ::testing::TestWithParam<SpanCase> { };

TEST_P(LiteralSpan, AgreesWithTheAutomaton)
{
    const SpanCase& c = GetParam();
    const QString opening = u16(c.opening);
    const QString closing = u16(c.closing);
    const QString plain = opening + QStringLiteral("((.|\\n)*?)") + closing;
    const QString wrapped = QStringLiteral("(?:") + opening + QStringLiteral(")((.|\\n)*?)(?:") + closing + u')';
    EXPECT_EQ(firstMatch(plain, u16(c.text)), firstMatch(wrapped, u16(c.text)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, LiteralSpan, ::testing::ValuesIn(kSpanCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegExpSpan, MetacharactersAroundTheSpanKeepTheirMeaning)
{
    EXPECT_EQ(firstMatch("a.c((.|\\n)*?)d", "abcxd"), QString("abcxd"));
    EXPECT_EQ(firstMatch("(a|b)((.|\\n)*?)d", "bxd"), QString("bxd"));
    EXPECT_EQ(firstMatch("a((.|\\n)*?)d+$", "axdd"), QString("axdd"));
}

TEST(RegExpRules, EmptyTextHasNoMatch)
{
    RegExp matcher;
    matcher.setPattern("找到相关网页((.|\\n)*?)篇");
    EXPECT_EQ(matcher.Execute(QString()).Count(), 0);
}

TEST(RegExpRules, DotStopsAtLineFeedOnly)
{
    EXPECT_EQ(firstMatch("a.b", "a\nb"), std::nullopt);
    EXPECT_EQ(firstMatch("a.b", "a\rb"), QString("a\rb"));
    EXPECT_EQ(firstMatch("a.b", "a\tb"), QString("a\tb"));
    // "." takes a whole Chinese character.
    EXPECT_EQ(firstMatch("^.$", u16(u"中")), u16(u"中"));
}

TEST(RegExpRules, AnchorsOnlyAtTheEndsOfTheText)
{
    EXPECT_EQ(firstMatch("^b", "a\nb"), std::nullopt);
    EXPECT_EQ(firstMatch("a$", "a\nb"), std::nullopt);
    EXPECT_EQ(firstMatch("b$", "b\n"), std::nullopt);
    EXPECT_EQ(firstMatch("^a\\nb$", "a\nb"), QString("a\nb"));
}

TEST(RegExpRules, WordCharactersAreAscii)
{
    EXPECT_EQ(firstMatch("^\\w+$", "Az_09"), QString("Az_09"));
    EXPECT_EQ(firstMatch("\\w", u16(u"中文")), std::nullopt);
    EXPECT_EQ(firstMatch("\\w", u16(u"é")), std::nullopt);
    EXPECT_EQ(firstMatch("\\w+", u16(u"中ab文")), QString("ab"));
}

TEST(RegExpRules, CaseSensitive)
{
    EXPECT_EQ(firstMatch("RESULT_NO=", "result_no=1"), std::nullopt);
}

TEST(RegExpRules, AlternationIsLeftmostFirstNotLongest)
{
    EXPECT_EQ(firstMatch("a|ab", "ab"), QString("a"));
    EXPECT_EQ(firstMatch("ab|a", "ab"), QString("ab"));
    // The leftmost start wins over the earlier alternative.
    EXPECT_EQ(firstMatch("b|ab", "xab"), QString("ab"));
}

TEST(RegExpRules, InvalidPatternRaises)
{
    for (const char* pattern : { "(", "[a-", "a)", "*a", "a{2,1}" }) {
        RegExp matcher;
        EXPECT_THROW(matcher.setPattern(pattern), RegExpError) << pattern;
    }
}

TEST(RegExpRules, InvalidPatternLeavesNoOldPatternBehind)
{
    RegExp matcher;
    matcher.setPattern("a");
    EXPECT_THROW(matcher.setPattern("("), RegExpError);
    EXPECT_THROW(matcher.Execute("a"), RegExpError);
}

TEST(RegExpRules, ExecuteWithoutPatternRaises)
{
    RegExp matcher;
    EXPECT_THROW(matcher.Execute("text"), RegExpError);
}

TEST(RegExpRules, MatcherCanBeReusedWithAnotherPattern)
{
    RegExp matcher;
    matcher.setPattern("a+");
    EXPECT_EQ(matcher.Execute("baab").Item(0).Value(), QString("aa"));
    matcher.setPattern("b");
    EXPECT_EQ(matcher.Pattern(), QString("b"));
    EXPECT_EQ(matcher.Execute("aab").Count(), 1);
}

// --- Linear time ---

namespace {
qint64 millisecondsFor(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

QString largePage(qsizetype characters)
{
    const QString line = QStringLiteral("<td class=\"c\">相关网页 1,234 条结果，共 找到 <b>x</b></td>\r\n");
    QString page;
    page.reserve(characters + line.size());
    while (page.size() < characters)
        page += line;
    return page;
}
} // namespace

TEST(RegExpLinearTime, LazySpanOverFourMegabytes)
{
    const QString middle = largePage(4 * 1024 * 1024);
    const QString page = u16(u"<html>找到相关网页") + middle + u16(u"篇</html>");
    std::optional<QString> match;
    const qint64 ms = millisecondsFor([&] { match = firstMatch(u16(u"找到相关网页((.|\\n)*?)篇"), page); });
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->size(), middle.size() + 7);
    EXPECT_LT(ms, kWellUnderASecondMs);
}

TEST(RegExpLinearTime, LazySpanWithoutClosingLiteral)
{
    const QString page = u16(u"找到相关网页") + largePage(4 * 1024 * 1024);
    std::optional<QString> match = QString();
    const qint64 ms = millisecondsFor([&] { match = firstMatch(u16(u"找到相关网页((.|\\n)*?)篇"), page); });
    EXPECT_EQ(match, std::nullopt);
    EXPECT_LT(ms, kWellUnderASecondMs);
}

// --- The domain check ---

struct DomainCase {
    const char* name;
    const char16_t* text;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const DomainCase& c)
{
    return out << c.name;
}

const DomainCase kDomainCases[] = {
    { "OneLabel", u"example", false },
    { "IpAddress", u"192.168.1.1", false },
    { "Scheme", u"http://www.example.test", false },
    { "TrailingSlash", u"www.example.test/", false },
    { "LeadingBlank", u" example.test", false },
    { "TrailingBlank", u"example.test ", false },
    { "TrailingLineBreak", u"example.test\n", false },
    { "DigitInTopLevelLabel", u"example.t3st", false },
    { "SingleCharacterLabel", u"a.test", false },
    { "SingleCharactersAroundHyphen", u"a-b.test", false },
    { "OnlySingleCharacterLabels", u"a.b.test", false },
    { "TwoDotsInARow", u"ab..test", false },
    { "HyphenBeforeDot", u"ab-.cd.test", false },
    { "HyphenAfterDot", u"ab.-cd.test", false },
    { "LeadingDot", u".ab.test", false },
    { "LeadingHyphen", u"-ab.test", false },
    { "TrailingDot", u"ab.test.", false },
    { "ChineseLabel", u"中文.test", false },
    { "Empty", u"", false },
    { "TwoLabels", u"ab.test", true },
    { "ThreeLabels", u"ab.c.test", true },
    { "SingleCharacterFirstLabel", u"a.ab.test", true },
    { "Hyphen", u"ab-cd.test", true },
    { "Underscore", u"ab_cd.test", true },
    { "Capitals", u"AB.TEST", true },
    { "Digits", u"163.com", true },
    { "Www", u"www.example.com.cn", true },
};

class DomainCheck : public ::testing::TestWithParam<DomainCase> { };

TEST_P(DomainCheck, AcceptsOnlyDomainNames)
{
    EXPECT_EQ(IsValidDomain(u16(GetParam().text)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Names, DomainCheck, ::testing::ValuesIn(kDomainCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DomainCheckLinearTime, HostileTextsAnswerAtOnce)
{
    const struct {
        QString text;
        bool valid;
    } texts[] = {
        { QString(20'000, u'a') + u'!', false },
        { QStringLiteral("ab-").repeated(6'666) + u'-', false },
        { QStringLiteral("ab.").repeated(6'666) + u'1', false },
        { QStringLiteral("a_").repeated(10'000), false },
        { QStringLiteral("ab.").repeated(6'666) + QStringLiteral("cn"), true },
    };
    for (const auto& t : texts) {
        bool valid = !t.valid;
        const qint64 ms = millisecondsFor([&] { valid = IsValidDomain(t.text); });
        EXPECT_EQ(valid, t.valid) << t.text.left(12).toStdString();
        EXPECT_LT(ms, kWellUnderASecondMs) << t.text.left(12).toStdString();
    }
}
