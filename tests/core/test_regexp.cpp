/*
 * Checks what the RegExp matcher accepts, what it reports, when it raises and how long it takes,
 * and then which texts pass as domain names. firstMatch sets a pattern on a new matcher, executes
 * it and turns an empty collection into nullopt, so one comparison covers both outcomes. Tests
 * about errors and reuse drive a matcher directly, because there the order of setPattern and
 * Execute matters: a valid pattern has to be set first. The timed tests share one bound and also
 * check the answer, so a quick but wrong result fails.
 */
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
    // Execute reports the first match and stops, even when the text holds several, so the count is
    // 0 or 1.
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

// --- Matching rules ---

TEST(RegExpRules, LazyStopsAtTheFirstClosingLiteralGreedyAtTheLast)
{
    // The dot does not match a line feed, so the patterns write (.|\n) to let a span run across
    // lines.
    EXPECT_EQ(firstMatch("<b>((.|\\n)*?)</b>", "<b>1</b>\n<b>2</b>"), QString("<b>1</b>"));
    EXPECT_EQ(firstMatch("<b>((.|\\n)*)</b>", "<b>1</b>\n<b>2</b>"), QString("<b>1</b>\n<b>2</b>"));
}

// The pattern is full of groups, but Value() gives the text of the whole match and not that of a
// group.
TEST(RegExpRules, DomainCheckPatternReportsTheWholeMatch)
{
    EXPECT_EQ(firstMatch(u16(u"^\\w+((-\\w+)|(\\.\\w+))*[A-Za-z0-9]+((\\.|-)[A-Za-z0-9]+)*\\.[A-Za-z]+$"),
                  QStringLiteral("www.ab-cd.test")),
        QStringLiteral("www.ab-cd.test"));
}

// A search that treated the ends of a lazy span as plain text would fail here: "a.c" does not
// occur literally in "abcxd". In "axdd" the span takes only "x", and d+$ takes both closing
// letters.
TEST(RegExpRules, MetacharactersAroundALazySpanKeepTheirMeaning)
{
    EXPECT_EQ(firstMatch("a.c((.|\\n)*?)d", "abcxd"), QString("abcxd"));
    EXPECT_EQ(firstMatch("(a|b)((.|\\n)*?)d", "bxd"), QString("bxd"));
    EXPECT_EQ(firstMatch("a((.|\\n)*?)d+$", "axdd"), QString("axdd"));
}

// A null QString is treated as a text without matches and raises nothing, as long as a pattern is
// set.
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

// The dollar sign does not match before a final line feed, as it does in many engines. So "b$"
// fails on "b\n", and a pattern closed with it cannot let a trailing line break through.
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

// Alternatives are tried in written order, so "a|ab" stops at "a". That order counts only among
// matches with the same start: in "xab" the second alternative wins because it begins one
// character earlier.
TEST(RegExpRules, AlternationIsLeftmostFirstNotLongest)
{
    EXPECT_EQ(firstMatch("a|ab", "ab"), QString("a"));
    EXPECT_EQ(firstMatch("ab|a", "ab"), QString("ab"));
    // The leftmost start wins over the earlier alternative.
    EXPECT_EQ(firstMatch("b|ab", "xab"), QString("ab"));
}

// The patterns have an open group, an open class, a stray bracket, a repeat with nothing before it
// and a range whose minimum exceeds its maximum. The error comes from setPattern, before any text
// is searched.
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
    // The earlier pattern "a" would match this text. Raising shows that a failed setPattern leaves
    // the matcher without a pattern.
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

// Whole lines are added until the size is reached, so the page can run over by less than one line,
// which the reserve allows for. The line holds 找到 and 相关网页 apart and no 篇, so the delimiters of
// the timed searches occur only where the tests put them.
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
    // The opening text has six characters and the closing one a single character, which makes the
    // 7 around the middle.
    EXPECT_EQ(match->size(), middle.size() + 7);
    EXPECT_LT(ms, kWellUnderASecondMs);
}

TEST(RegExpLinearTime, LazySpanWithoutClosingLiteral)
{
    const QString page = u16(u"找到相关网页") + largePage(4 * 1024 * 1024);
    // Starts with a value, so that nullopt afterwards can only come from the search.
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

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const DomainCase& c)
{
    return out << c.name;
}

// In the pattern tested above, \w+ and the letters or digits after its optional parts each need a
// character, and no separator may stand between them. Two such neighbours are therefore required
// before the last label: "a.ab.test" passes, while "a.b.test" and "a-b.test" do not. The last
// label must be letters alone, which rules out IP addresses.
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
    [](const auto& row) { return std::string(row.param.name); });

// The refused texts look valid almost to the end, where an engine that backtracks would start
// trying every other division of some 20,000 characters. The accepted one shows that length alone
// is no reason to refuse.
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
        // Starts as the opposite of the expected answer, so a call that assigned nothing would be
        // noticed.
        bool valid = !t.valid;
        const qint64 ms = millisecondsFor([&] { valid = IsValidDomain(t.text); });
        EXPECT_EQ(valid, t.valid) << t.text.left(12).toStdString();
        EXPECT_LT(ms, kWellUnderASecondMs) << t.text.left(12).toStdString();
    }
}
