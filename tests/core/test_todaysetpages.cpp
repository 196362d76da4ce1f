// Today's set run against its saved pages (indexed, empty, verification, changed), each served
// by a scripted engine over TLS: each lookup gives the value or the reason the page must give.

#include "lookups/sources/builtinsources.h"
#include "lookups/sources/lookuprunner.h"
#include "support/scriptedserver.h"
#include "support/todaypages.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace marovia;
using namespace marovia::lookups;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

const QString kPagesFolder = QStringLiteral(MAROVIA_TODAY_PAGES);

using marovia::testing::SavedPage;

std::vector<SavedPage> savedPages()
{
    return marovia::testing::savedPages(kPagesFolder);
}

class TodaySetPageTest : public ::testing::TestWithParam<SavedPage> { };

TEST_P(TodaySetPageTest, GivesWhatThePageSays)
{
    const SavedPage& page = GetParam();
    QFile file(kPagesFolder + QLatin1Char('/') + QString::fromStdString(page.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.file;
    // The file name ties a page to its lookup: "BaiduSiteCount-empty.html" gives the id
    // "BaiduSiteCount", which must be an id in today's set.
    const QString id = QString::fromStdString(page.file.substr(0, page.file.find('-')));
    const SourceDefinition* definition = todaySources()->find(id);
    ASSERT_NE(definition, nullptr) << page.file;

    // Comes before the lookup because the scripted engine speaks TLS with a test certificate,
    // which the client would otherwise refuse.
    marovia::testing::trustTestCa();
    ScriptedServer engine(marovia::testing::TlsIdentity { QStringLiteral("server") });
    ASSERT_TRUE(engine.isListening());
    // The bytes go out as saved, and the charset in the header tells the lookup how to decode
    // them.
    engine.enqueue(Reply::ok(file.readAll(), "text/html; charset=utf-8"));
    Settings settings;
    // All four engines point at the one scripted server, so the same test body serves any lookup,
    // whichever host its definition uses.
    settings.baiduHost = settings.googleHost = settings.sogouHost = settings.bingHost = engine.hostPort();

    const Outcome<QString> outcome = runLookup(
        *definition, { .settings = settings, .processMessages = [] {} }, QStringLiteral("example.test"));
    EXPECT_EQ(outcome.value.toStdString(), page.value.toStdString());
    EXPECT_EQ(outcome.reason.toStdString(), page.reason.toStdString());
    // One request per lookup, for blocked and changed pages too: a bad answer must not lead to a
    // second try.
    EXPECT_EQ(engine.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Saved, TodaySetPageTest, ::testing::ValuesIn(savedPages()), [](const auto& row) {
    std::string name = row.param.file.substr(0, row.param.file.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(TodaySetPages, AreThere)
{
    // Eight lookups with four pages each. If the list came back empty, the parameterised test
    // above would have no case to run and nothing in it could fail.
    EXPECT_EQ(savedPages().size(), 32u);
}

} // namespace
