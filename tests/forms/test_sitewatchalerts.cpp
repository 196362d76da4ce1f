// The alert of "查询全部站点" in the real main window: one message of the batch's moves
// to a scripted receiver, its outcome as one line of the summary, and the two ways to
// the "提醒…" dialog.

#include "ManiSite/ManiSite.h"
#include "alerts/alertsettings.h"
#include "alerts/secretstore.h"
#include "data/recordline.h"
#include "mainFrm/mainFrm.h"
#include "sitewatch/alerts.h"
#include "sitewatch/batchsummary.h"
#include "sitewatch/sitewatch.h"
#include "support/enginepages.h"
#include "support/files.h"
#include "support/mainwindowcontrols.h"
#include "support/scriptedserver.h"
#include "support/sidewindowcontrols.h"
#include "text/encoding.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::queryRunPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// The fixed "now" of each batch here; the earlier records are dated one day before it, so the two
// count as different days.
const QDateTime kMorning(QDate(2026, 12, 21), QTime(7, 30));
constexpr int kRequestsPerSite = 18;

// Only the Baidu count varies and the rest equals what the pages answer, so a move can come from
// that one value alone.
QString recordLine(const QString& baidu, const QDateTime& when)
{
    return baidu + "/2000,3000/4000,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000,6,85,1,234,12345,"
        + data::dateTimeText(when, QLocale::system());
}

class SiteWatchAlerts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.settings.batchPauseMinMs = context.settings.batchPauseMaxMs = 0;
        marovia::testing::sendQueryRunServicesTo(context.settings, server.hostPort());
        context.now = [] { return kMorning; };
        context.schedulePath = base.filePath("config/schedule.ini");
        // Shared between the test and the window, so a test can empty it or make it unavailable
        // after the window has been built.
        context.alerts.keyring = keyring;
        context.alerts.settingsPath = base.filePath("config/alerts.ini");
        // The second try follows at once, so the test of a failed send does not have to wait for
        // it.
        context.alerts.sending.retryPauseMs = 0;
        keyring->write(alerts::kAddressSecret, address());
        // Saves plain default settings. That the file exists is what marks alerts as set up: the
        // test that removes it gets neither a send nor a failure line.
        alerts::AlertSettingsStore(context.alerts.settingsPath).save({});
        server.setHandler([this](const Request&) {
            return queryRunPage(int(server.requests().size() - 1) % kRequestsPerSite);
        });
        QDir().mkpath(context.dataFolder.recordFolderPath());
        marovia::testing::writeFile(context.dataFolder.sitesListPath(), "ab.test\r\ncd.test\r\n");
        // ab.test's Baidu count doubles today; cd.test's stays.
        writeRecord("ab.test", recordLine("500", kMorning.addDays(-1)));
        writeRecord("cd.test", recordLine("1000", kMorning.addDays(-1)));
        // Built last, when the keyring, the settings file, the site list and both records are
        // ready for it.
        window = std::make_unique<TfrmMain>(context);
        frmMain = window.get();
        // Without a tray the outcome goes to the summary window, whose text the tests read.
        window->setTrayAvailable(false);
    }
    void TearDown() override
    {
        window.reset();
        frmMain = nullptr;
    }

    void writeRecord(const QString& site, const QString& line)
    {
        marovia::testing::writeFile(
            context.dataFolder.recordFilePath(site), text::encodeCodePage(line + "\r\n"));
    }
    // Points at the receiver's own port. The last part of the path is a marker: the test of a
    // failed send looks for it to see that the summary does not give the address away.
    QString address() const { return QStringLiteral("http://%1/hook/z9y8x7").arg(receiver.hostPort()); }
    SiteWatch& watch() { return *window->siteWatch(); }
    QString summary() { return lblSummary(*watch().summaryWindow())->text(); }

    QTemporaryDir base;
    ScriptedServer server;
    // Kept apart from the server of the lookups, so that the requests of the alert and those of
    // the batch can be counted separately.
    ScriptedServer receiver;
    std::shared_ptr<alerts::MemorySecretStore> keyring = std::make_shared<alerts::MemorySecretStore>();
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<TfrmMain> window;
};

TEST_F(SiteWatchAlerts, ABatchWithAMovePostsOneMessageOfItsMoves)
{
    receiver.setHandler([](const Request&) { return Reply::ok("{}", "application/json"); });
    window->N11Click();
    ASSERT_EQ(receiver.requests().size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(receiver.requests().front().body).object();
    // Compares the whole array, so cd.test, whose count stayed at 1000, must not appear. The
    // counts travel as strings, not as numbers.
    EXPECT_EQ(body.value("moves").toArray(),
        (QJsonArray { QJsonObject { { "site", "ab.test" },
            { "values",
                QJsonArray { QJsonObject {
                    { "name", "百度收录" }, { "before", "500" }, { "after", "1000" } } } } } }));
    EXPECT_EQ(summary(), "已查询 2 个站点。\n有变化：ab.test（百度收录）\n已发送变化提醒。");
}

TEST_F(SiteWatchAlerts, AFailedSendIsTriedOnceMoreAndIsOneLineOfTheSummary)
{
    receiver.setHandler([](const Request&) { return Reply::status(503); });
    window->N11Click();
    // The first attempt and one retry; a receiver that keeps answering 503 is not asked a third
    // time.
    EXPECT_EQ(receiver.requests().size(), 2u);
    const QStringList lines = summary().split('\n');
    // The number of sites, the move and the outcome of the alert: both attempts together take up a
    // single line.
    ASSERT_EQ(lines.size(), 3) << summary().toStdString();
    EXPECT_TRUE(lines.last().startsWith("变化提醒发送失败（已重试一次）")) << lines.last().toStdString();
    EXPECT_FALSE(summary().contains("z9y8x7"));
    ASSERT_TRUE(watch().lastAlert().has_value());
    EXPECT_FALSE(watch().lastAlert()->sent);
}

// The send waits with the windows working: a batch asked for meanwhile does not start.
TEST_F(SiteWatchAlerts, NoBatchStartsWhileTheAlertIsSent)
{
    std::size_t askedBefore = 0;
    receiver.setHandler([this, &askedBefore](const Request&) {
        // The batch's lookups are over when the alert goes out, so this is their final number. If
        // the menu item triggered next started another batch, the count would be higher at the
        // end.
        askedBefore = server.requests().size();
        trayItem(*window, "N11")->trigger();
        return Reply::ok("{}", "application/json");
    });
    window->N11Click();
    EXPECT_EQ(receiver.requests().size(), 1u);
    EXPECT_EQ(server.requests().size(), askedBefore);
    EXPECT_EQ(summary(), "已查询 2 个站点。\n有变化：ab.test（百度收录）\n已发送变化提醒。");
}

TEST_F(SiteWatchAlerts, NoAddressKeptSendsNothingAndAddsNoLine)
{
    // The settings file stays, so alerts are set up but have no address to go to; that counts as
    // nothing to do, not as a failure.
    keyring->remove(alerts::kAddressSecret);
    window->N11Click();
    EXPECT_TRUE(receiver.requests().empty());
    EXPECT_EQ(summary(), "已查询 2 个站点。\n有变化：ab.test（百度收录）");
}

TEST_F(SiteWatchAlerts, AKeyringThatCannotBeAskedIsAFailedSend)
{
    // Differs from an empty keyring: here it is unknown whether an address is kept, so the summary
    // says that the alert was not sent and why.
    keyring->setUnavailable(true);
    window->N11Click();
    EXPECT_TRUE(receiver.requests().empty());
    EXPECT_EQ(summary().split('\n').last(), "变化提醒没有发送：无法读取系统钥匙环");
}

// A desktop without a keyring service is no failure for someone who never set up alerts.
TEST_F(SiteWatchAlerts, AlertsNeverSetUpAskNoKeyring)
{
    QFile::remove(context.alerts.settingsPath);
    keyring->setUnavailable(true);
    window->N11Click();
    EXPECT_EQ(summary(), "已查询 2 个站点。\n有变化：ab.test（百度收录）");
    // No outcome is kept at all, unlike after a failed send, where lastAlert() holds a value with
    // sent set to false.
    EXPECT_FALSE(watch().lastAlert().has_value());
}

TEST_F(SiteWatchAlerts, ABatchWithoutMovesAsksNoKeyring)
{
    // Raises yesterday's count to the 1000 the pages answer, so nothing moves. The unavailable
    // keyring then serves as a detector: asking it would add the failure line to the summary.
    writeRecord("ab.test", recordLine("1000", kMorning.addDays(-1)));
    keyring->setUnavailable(true);
    window->N11Click();
    EXPECT_EQ(summary(), "已查询 2 个站点。\n没有站点的数值有明显变化。");
}

TEST_F(SiteWatchAlerts, TheTrayMenuOpensTheAlertsDialog)
{
    QAction* item = trayItem(*window, "N14");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "提醒…");
    item->trigger();
    EXPECT_TRUE(watch().alertsDialog()->isVisible());
}

TEST_F(SiteWatchAlerts, TheSiteEditorsBoxOffersTheAlertsDialog)
{
    frmManiSite = new TfrmManiSite(context, window.get());
    frmManiSite->show();
    auto* box = frmManiSite->findChild<QPlainTextEdit*>("MoUrl");
    ASSERT_NE(box, nullptr);
    // Stands in for a right click in the box; the menu is then waited for, as it need not be open
    // when the signal returns.
    emit box->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    auto* entry = menu->findChild<QAction*>("actAlerts");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "提醒…");
    entry->trigger();
    menu->close();
    // Clears only the reference; the editor belongs to the main window. The dialog checked next is
    // the one of that window's own site watch.
    frmManiSite = nullptr;
    EXPECT_TRUE(watch().alertsDialog()->isVisible());
}

} // namespace
