/*
 * Checks spanBetween, which cuts the text from an opening marker through the next closing one,
 * both markers included. A table of small pages feeds two tests: one compares the result with a
 * span written by hand, the other with a lazy regular expression run through RegExp. A last test
 * compares function and pattern on 20,000 random texts. The pattern is thus the reference for the
 * cases nobody wrote down, and a change to spanBetween has to keep agreeing with it.
 */
#include "lookups/regexp.h"
#include "lookups/scrape.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

using namespace marovia::lookups;

// Readable failure output for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString u16(const char16_t* text)
{
    // The text is read up to its terminating null, so a row cannot hold a null character inside
    // its text.
    return QString::fromUtf16(text);
}

// The whole first match of opening + "((.|\n)*?)" + closing as RE2 finds it, or empty.
QString lazyPatternMatch(const QString& text, const QString& opening, const QString& closing)
{
    RegExp matcher;
    // The markers go into the pattern unescaped, so a marker with a character such as ? or ( would
    // change the pattern instead of being searched for. The \n alternative is needed because a dot
    // does not match a line feed, and spans may run over several lines.
    matcher.setPattern(opening + QStringLiteral("((.|\\n)*?)") + closing);
    const MatchCollection matches = matcher.Execute(text);
    // No match and a match of length zero both come out as empty text, so the comparison cannot
    // tell them apart.
    return matches.Count() > 0 ? matches.Item(0).Value() : QString();
}

struct SpanCase {
    const char* name;
    const char16_t* opening;
    const char16_t* closing;
    const char16_t* text;
    const char16_t* span; // empty: none
};

// GoogleTest prints the parameter of a failed test through this operator; without it the row would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const SpanCase& c)
{
    return out << c.name;
}

// Markers match exactly: an ASCII comma or lower-case tag where the marker has another form gives
// no span. The closing marker is looked for only after the end of the opening. With "xyx" and
// "yx", the text "xyx" gives nothing, since its "yx" lies inside the opening, while "xyxyx" has
// one at index 3 and is taken whole. An empty closing ends the span right after the opening, and
// an empty opening starts it at the beginning of the text.
const SpanCase kSpanCases[] = {
    // The lookups' markers, each on a small page.
    { "BaiduCount", u"找到相关网页", u"篇", u"<p>百度为您找到相关网页约1,230篇，用时0.20秒</p>",
        u"找到相关网页约1,230篇" },
    { "GoogleSiteCount", u"获得约 <b>", u"</b> ", u"<div id=resultStats>获得约 <b>12,300</b> 条结果</div>",
        u"获得约 <b>12,300</b> " },
    { "GoogleLinkCount", u"有 <b>", u"</b> ", u"<div>共有 <b>45</b> 项符合</div>", u"有 <b>45</b> " },
    { "YahooCount", u"共 <strong>", u"</strong> 条", u"<span>共 <strong>7,890</strong> 条</span>",
        u"共 <strong>7,890</strong> 条" },
    { "SogouCount", u"<span>找到 ", u" <!--", u"<div><span>找到 约1,234 <!--resultbarnum:1234--> 条</span>",
        u"<span>找到 约1,234 <!--" },
    { "SosoCount", u"搜索到约", u"项结果", u"<div>搜索到约 2,345 项结果</div>", u"搜索到约 2,345 项结果" },
    { "YoudaoCount", u"RESULT_NO=", u" DURATION=", u"<!-- RESULT_NO=42 DURATION=15 -->",
        u"RESULT_NO=42 DURATION=" },
    { "BingCount", u"条结果，共 ", u" 条", u"<span>第 1-10 条结果，共 5,678 条</span>",
        u"条结果，共 5,678 条" },
    { "BingCountWithAsciiComma", u"条结果，共 ", u" 条", u"<span>第 1-10 条结果,共 5,678 条</span>", u"" },
    { "PageRank", u"<strong>", u"</strong>", u"<p>PR: <strong> 6 </strong></p>", u"<strong> 6 </strong>" },
    { "SogouRank", u"搜狗评级:", u"/100", u"<div>搜狗评级:85/100</div>", u"搜狗评级:85/100" },
    { "SogouRankFullWidthColon", u"搜狗评级:", u"/100", u"<div>搜狗评级：85/100</div>", u"" },
    { "AlexaRank", u"<REACH RANK=", u">", u"<SD><REACH RANK=\"1,234\"/><RANK DELTA=\"+1\"/></SD>",
        u"<REACH RANK=\"1,234\"/>" },
    { "AlexaRankLowerCase", u"<REACH RANK=", u">", u"<sd><reach rank=\"1\"/></sd>", u"" },
    { "ChinaRank", u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">", u">",
        u"<td><span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span></td>",
        u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>" },
    { "Whois", u"<!-- start -->", u"友情提示",
        u"<html>\r\n<!-- start -->\r\nDomain Name: ab.test\r\n\tRegistrar: "
        u"x\r\n友情提示：仅供参考\r\n</html>",
        u"<!-- start -->\r\nDomain Name: ab.test\r\n\tRegistrar: x\r\n友情提示" },
    { "OwnIp", u"您的IP是：", u"</div>", u"<div class=ip>您的IP是：[10.1.2.3] 来自：北京</div></div>",
        u"您的IP是：[10.1.2.3] 来自：北京</div>" },
    { "QueriedIp", u"您查询的IP:", u"<br/>", u"<p>您查询的IP:8.8.8.8<br/>所在地：美国<br/></p>",
        u"您查询的IP:8.8.8.8<br/>" },
    { "QueriedIpMissingClose", u"您查询的IP:", u"<br/>", u"<p>您查询的IP:8.8.8.8<br>", u"" },
    // The shapes around the markers.
    { "RunsOverCrLfLines", u"找到相关网页", u"篇", u"x\r\n找到相关网页\r\n约\r\n1,230\r\n篇\r\n",
        u"找到相关网页\r\n约\r\n1,230\r\n篇" },
    { "FirstMarkerPairWins", u"<b>", u"</b>", u"<b>1</b><b>2</b>", u"<b>1</b>" },
    { "NoOpening", u"<b>", u"</b>", u"x1</b>y", u"" },
    { "ClosingOnlyBeforeOpening", u"<b>", u"</b>", u"</b>x<b>1", u"" },
    { "ClosingInsideOpening", u"xyx", u"yx", u"xyx", u"" },
    { "ClosingRightAfterOpening", u"xyx", u"yx", u"xyxyx", u"xyxyx" },
    { "OverlappingOpenings", u"aa", u"b", u"aaab", u"aaab" },
    { "OpeningAgainBeforeClosing", u"<b>", u"</b>", u"<b><b>1</b>", u"<b><b>1</b>" },
    { "EmptyClosing", u"找到", u"", u"共找到12篇", u"找到" },
    { "EmptyOpening", u"", u"篇", u"共找到12篇", u"共找到12篇" },
    { "EmptyText", u"<b>", u"</b>", u"", u"" },
    { "AllEmpty", u"", u"", u"", u"" },
};

class SpanBetween : public ::testing::TestWithParam<SpanCase> { };

TEST_P(SpanBetween, CutsTheFirstSpan)
{
    const SpanCase& c = GetParam();
    EXPECT_EQ(spanBetween(u16(c.text), u16(c.opening), u16(c.closing)), u16(c.span));
}

// Runs the same rows against the pattern, so an expected span that was written down wrongly shows
// up as a disagreement between the two tests.
TEST_P(SpanBetween, AgreesWithTheLazyPattern)
{
    const SpanCase& c = GetParam();
    EXPECT_EQ(spanBetween(u16(c.text), u16(c.opening), u16(c.closing)),
        lazyPatternMatch(u16(c.text), u16(c.opening), u16(c.closing)));
}

INSTANTIATE_TEST_SUITE_P(Markers, SpanBetween, ::testing::ValuesIn(kSpanCases),
    [](const auto& row) { return std::string(row.param.name); });

// Texts and markers drawn from a few characters, so that markers overlap, repeat and
// stand in every order; none of them means anything to the pattern.
TEST(SpanBetweenProperty, AgreesWithTheLazyPatternOnRandomTexts)
{
    constexpr QStringView kAlphabet = u"ab<>/\r\n中：";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so each run draws
    // the same texts and a failure can be repeated. Taking remainders, not a library distribution,
    // keeps that true across standard libraries.
    std::mt19937 random(17);
    const auto randomText = [&](int maxLength) {
        QString text;
        // The length runs from 0 to maxLength inclusive, so a marker drawn with 3 is empty about
        // one time in four, and empty markers get tested as well.
        for (int i = int(random() % unsigned(maxLength + 1)); i > 0; --i)
            text += kAlphabet[qsizetype(random() % unsigned(kAlphabet.size()))];
        return text;
    };
    for (int round = 0; round < 20'000; ++round) {
        const QString text = randomText(24);
        const QString opening = randomText(3);
        const QString closing = randomText(3);
        // ASSERT ends the test at the first disagreement; going on could print thousands of
        // similar failures.
        ASSERT_EQ(spanBetween(text, opening, closing), lazyPatternMatch(text, opening, closing))
            << "opening \"" << opening.toStdString() << "\" closing \"" << closing.toStdString()
            << "\" text \"" << text.toStdString() << '"';
    }
}

} // namespace
