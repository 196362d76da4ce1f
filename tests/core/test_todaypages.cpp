// The saved pages of today's set (indexed, empty, verification, changed) for each engine's
// lookups, each with what it must give: its value, or its reason.

#include "lookups/sources/verdicts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace marovia::lookups;

namespace {

const QString kPagesFolder = QStringLiteral(MAROVIA_TODAY_PAGES);
const QStringList kLookups = { QStringLiteral("BaiduSiteCount"), QStringLiteral("BaiduDomainCount"),
    QStringLiteral("GoogleSiteCount"), QStringLiteral("GoogleLinkCount"), QStringLiteral("SogouSiteCount"),
    QStringLiteral("SogouLinkCount"), QStringLiteral("BingSiteCount"), QStringLiteral("BingLinkCount") };
const QStringList kKinds = { QStringLiteral("indexed"), QStringLiteral("empty"),
    QStringLiteral("verification"), QStringLiteral("changed") };

struct PageRow {
    std::string page;
    QString value;
    QString reason;
};

std::ostream& operator<<(std::ostream& out, const PageRow& row)
{
    return out << row.page;
}

// expected.tsv: the page's file name, its value and its reason, one page a line.
std::vector<PageRow> expectedRows()
{
    QFile file(kPagesFolder + QStringLiteral("/expected.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<PageRow> rows;
    for (const QString& line :
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        rows.push_back({ fields.value(0).toStdString(), fields.value(1), fields.value(2) });
    }
    return rows;
}

QString pageText(const std::string& page)
{
    QFile file(kPagesFolder + QLatin1Char('/') + QString::fromStdString(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(TodayPages, EveryLookupHasItsFourPagesAndEachPageItsExpectation)
{
    QStringList expected;
    for (const PageRow& row : expectedRows())
        expected << QString::fromStdString(row.page);
    QStringList wanted;
    for (const QString& lookup : kLookups)
        for (const QString& kind : kKinds)
            wanted << lookup + QLatin1Char('-') + kind + QStringLiteral(".html");
    wanted.sort();
    expected.sort();
    EXPECT_EQ(expected.join(u' ').toStdString(), wanted.join(u' ').toStdString());
    const QStringList pages
        = QDir(kPagesFolder).entryList({ QStringLiteral("*.html") }, QDir::Files, QDir::Name);
    EXPECT_EQ(pages.join(u' ').toStdString(), wanted.join(u' ').toStdString());
}

// Each engine's verdicts in today's set.
Verdicts engineVerdicts(const std::string& page)
{
    Verdicts verdicts;
    verdicts.blockedStatuses = { 403, 429 };
    if (page.starts_with("Baidu")) {
        verdicts.zeroPhrases = { QStringLiteral("抱歉，没有找到与"), QStringLiteral("很抱歉，没有找到") };
        verdicts.blockedLocations = { QStringLiteral("wappass.baidu.com") };
        verdicts.blockedPhrases = { QStringLiteral("百度安全验证") };
    } else if (page.starts_with("Sogou")) {
        verdicts.zeroPhrases = { QStringLiteral("抱歉，没有找到与") };
        verdicts.blockedLocations = { QStringLiteral("/antispider") };
        verdicts.blockedPhrases = { QStringLiteral("请输入验证码") };
    } else if (page.starts_with("Bing")) {
        verdicts.zeroPhrases = { QStringLiteral("没有与此相关的结果") };
        verdicts.blockedPhrases = { QStringLiteral("请验证你是真人") };
    } else if (page.starts_with("Google")) {
        verdicts.zeroPhrases = { QStringLiteral("找不到和您查询的") };
        verdicts.blockedLocations = { QStringLiteral("/sorry") };
        verdicts.blockedPhrases = { QStringLiteral("存在异常流量") };
    }
    return verdicts;
}

class TodayPage : public testing::TestWithParam<PageRow> { };

// A counted page has its markers; the others have none.
TEST_P(TodayPage, ItsVerdictIsTheExpectedOne)
{
    const PageRow& row = GetParam();
    const QString text = pageText(row.page);
    ASSERT_FALSE(text.isEmpty()) << row.page;
    const bool counted = row.reason.isEmpty() && row.value != QLatin1String("0");
    const Verdict verdict = classify(engineVerdicts(row.page), { 200, QString(), text, counted });
    if (row.reason.startsWith(QStringLiteral("被拦截"))) {
        EXPECT_EQ(verdict.kind, VerdictKind::Blocked);
        EXPECT_EQ(verdict.reason.toStdString(), row.reason.toStdString());
    } else {
        EXPECT_EQ(verdict.kind, row.reason.isEmpty() && !counted ? VerdictKind::Zero : VerdictKind::Count);
        EXPECT_TRUE(verdict.reason.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saved, TodayPage, testing::ValuesIn(expectedRows()), [](const testing::TestParamInfo<PageRow>& row) {
        std::string name = row.param.page.substr(0, row.param.page.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
