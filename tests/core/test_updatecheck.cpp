// The update check: reading the version number and asking the maker's version page.

#include "lookups/updatecheck.h"
#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// One text and the number it must read as; std::nullopt means the whole text is refused.
struct NumberCase {
    const char* name;
    QString text;
    std::optional<double> expected;
};

// Blanks around the number are the sole padding allowed: a tab, a line feed or a no-break space
// spoils the text. Digits are needed on both sides of the separator, and nothing may follow the
// number, so "1.5 1.6" is refused instead of being read as 1.5. An exponent is applied: "15E-1" is
// 15 × 0.1 = 1.5. A value too large for a double, such as "1e999", is refused and does not become
// infinity.
const NumberCase kPointCases[] = {
    { "Integer", "2", 2.0 },
    { "Fraction", "1.45", 1.45 },
    { "BlanksAround", " 1.5 ", 1.5 },
    { "ManyBlanks", "   1.5   ", 1.5 },
    { "PlusSign", "+1.5", 1.5 },
    { "MinusSign", "-1.5", -1.5 },
    { "Exponent", "1e1", 10.0 },
    { "CapitalExponentWithSign", "15E-1", 1.5 },
    { "ExponentWithPlus", "1.5e+0", 1.5 },
    { "NoIntegerDigits", ".5", std::nullopt },
    { "NoFractionDigits", "2.", std::nullopt },
    { "NoFractionDigitsBeforeExponent", "2.e1", std::nullopt },
    { "TrailingLineFeed", "1.5\n", std::nullopt },
    { "TrailingCrLf", "1.5\r\n", std::nullopt },
    { "LeadingTab", "\t1.5", std::nullopt },
    { "NoBreakSpace", u"\u00a01.5"_qs, std::nullopt },
    { "SecondNumber", "1.5 1.6", std::nullopt },
    { "TwoSeparators", "1.5.1", std::nullopt },
    { "CommaIsNotTheSeparatorHere", "1,5", std::nullopt },
    { "Empty", "", std::nullopt },
    { "BlanksOnly", "   ", std::nullopt },
    { "SeparatorOnly", ".", std::nullopt },
    { "SignOnly", "+", std::nullopt },
    { "BlankAfterSign", "+ 1.5", std::nullopt },
    { "ExponentWithoutDigits", "1e", std::nullopt },
    { "ExponentWithoutMantissa", "e5", std::nullopt },
    { "HtmlPage", "<html><body>404 Not Found</body></html>", std::nullopt },
    { "Words", "inf", std::nullopt },
    { "FullWidthDigits", u"１.５"_qs, std::nullopt },
    { "OutOfRange", "1e999", std::nullopt },
};

class PointLocaleNumberTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(PointLocaleNumberTest, ConvertsAsTheSystemDoes)
{
    EXPECT_EQ(lookups::parseVersionNumber(GetParam().text, QLocale::c()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, PointLocaleNumberTest, ::testing::ValuesIn(kPointCases),
    [](const auto& row) { return std::string(row.param.name); });

// With a comma as the separator the point has no meaning left, not even for grouping: "1.000" is
// neither 1 nor 1000 but unreadable.
const NumberCase kCommaCases[] = {
    { "Comma", "1,5", 1.5 },
    { "CommaWithExponent", "1,5e1", 15.0 },
    { "Point", "1.5", std::nullopt },
    { "Integer", "2", 2.0 },
    { "GroupedThousands", "1.000", std::nullopt },
};

class CommaLocaleNumberTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(CommaLocaleNumberTest, UsesTheLocalesSeparator)
{
    // The locale is named outright, so the result does not depend on the machine the test runs on.
    EXPECT_EQ(lookups::parseVersionNumber(GetParam().text, QLocale(QLocale::German)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, CommaLocaleNumberTest, ::testing::ValuesIn(kCommaCases),
    [](const auto& row) { return std::string(row.param.name); });

// Gives each test a fresh local server and settings whose maker host leads to it, so no test
// reaches the real version page.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a
        // server that isn't there.
        ASSERT_TRUE(server.isListening());
        settings.makerHost = server.hostPort();
    }

    ScriptedServer server;
    Settings settings;
};

// The body of the version page and whether the notice is due.
struct BodyCase {
    const char* name;
    QByteArray body;
    bool newer;
};

// The own version these rows assume is 1.4. A body that can't be read as a number counts as no
// update, even where a newer number is in it: "1.5\n" gives false because of the line feed, while
// "1e1" reads as 10 and gives true.
const BodyCase kBodyCases[] = {
    { "Same", "1.4", false },
    { "JustAbove", "1.41", true },
    { "AboutWindowsNumber", "1.45", true },
    { "Major", "2", true },
    { "BlanksAround", " 1.5 ", true },
    { "LineFeedAfter", "1.5\n", false },
    { "Older", "1.3", false },
    { "Empty", "", false },
    { "HtmlPage", "<html><body>1.5</body></html>", false },
    { "Exponent", "1e1", true },
    { "PlusSign", "+1.5", true },
    { "ThreeParts", "1.5.1", false },
    { "LeadingTab", "\t1.5", false },
    // Compared as doubles: the first reads as the very double of 1.4, the second as the next one up.
    { "SameDouble", "1.40000000000000001", false },
    { "NextDouble", "1.4000000000000001", true },
};

// The base fixture is already a testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base and make the class ambiguous.
class UpdateBodyTest : public UpdateCheckTest, public ::testing::WithParamInterface<BodyCase> { };

TEST_P(UpdateBodyTest, ComparesWithTheOwnVersion)
{
    server.enqueue(Reply::ok(GetParam().body, "text/plain"));
    EXPECT_EQ(lookups::updateAvailable(settings, QLocale::c()), GetParam().newer);
    // Has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, "/version.html");
    EXPECT_EQ(server.requests().front().header("User-Agent"), net::kDefaultUserAgent);
}

INSTANTIATE_TEST_SUITE_P(Bodies, UpdateBodyTest, ::testing::ValuesIn(kBodyCases),
    [](const auto& row) { return std::string(row.param.name); });

// The replies are served in the order they were queued. Under the German locale "1,5" reads as
// 1.5, which is above 1.4, and "1.5" can't be read, so the second check finds no update.
TEST_F(UpdateCheckTest, CommaLocaleReadsACommaBody)
{
    server.enqueue(Reply::ok("1,5"));
    server.enqueue(Reply::ok("1.5"));
    EXPECT_TRUE(lookups::updateAvailable(settings, QLocale(QLocale::German)));
    EXPECT_FALSE(lookups::updateAvailable(settings, QLocale(QLocale::German)));
}

TEST_F(UpdateCheckTest, RedirectIsNotFollowed)
{
    server.enqueue(Reply::redirect(302, "/version2.html"));
    // Bait: if the redirect were followed, this 2 would count as newer and the check would return
    // true.
    server.enqueue(Reply::ok("2"));
    EXPECT_FALSE(lookups::updateAvailable(settings, QLocale::c()));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateCheckTest, FailuresShowNothing)
{
    // The body alone would announce an update, so a false result shows that the status is looked
    // at first.
    server.enqueue(Reply::status(500, "2"));
    EXPECT_FALSE(lookups::updateAvailable(settings, QLocale::c()));

    // Listening and closing again yields a local port that nobody answers on. The port number has
    // to be read before close(), after which serverPort() gives 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    settings.makerHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    EXPECT_FALSE(lookups::updateAvailable(settings, QLocale::c()));
}

TEST_F(UpdateCheckTest, EveryCheckAsksAgain)
{
    // A handler answers any number of requests, where a queue would run dry. Three checks must
    // make three requests, so no result may be kept from one check to the next.
    server.setHandler([](const auto&) { return Reply::ok("1.5"); });
    for (int close = 0; close < 3; ++close)
        EXPECT_TRUE(lookups::updateAvailable(settings, QLocale::c()));
    EXPECT_EQ(server.requests().size(), 3u);
}

} // namespace
