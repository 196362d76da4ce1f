// The site boxes of the main and whois windows: their drop-down lists.

#include "common/appcontext.h"
#include "common/errorbox.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "support/mainwindowcontrols.h"
#include "support/scriptedserver.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"
#include "whois/whois.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// Has to measure wider than either window's site box: the reload test wants the shrunken list to
// be at least as wide as the box and still narrower than this text.
const QString kLongSite = QStringLiteral("www.a-rather-long-name-for-a-site-in-the-list.example.com.cn");

// Each row: one window's site box, its list reloaded as the window reloads it.
struct SiteBoxCase {
    const char* name;
    // Builds the window into the caller's pointer, which owns it from then on, and returns the
    // same window unowned for the test to work with.
    std::function<QWidget*(const AppContext&, std::unique_ptr<QWidget>&)> open;
    std::function<QComboBox*(QWidget&)> box;
    // The two windows reread the site list by different calls: the main window has a method for
    // it, the whois window does it as part of FormShow.
    std::function<void(QWidget&)> reload;
};

// GoogleTest prints a failing row through this operator; without it the row would show as raw
// bytes, as std::function has no printed form.
std::ostream& operator<<(std::ostream& out, const SiteBoxCase& c)
{
    return out << c.name;
}

// The box and reload functions cast to the window type that open of the same row created,
// unchecked, so the functions of two rows must not be mixed.
const SiteBoxCase kSiteBoxes[] = {
    { "MainWindow",
        [](const AppContext& context, std::unique_ptr<QWidget>& owner) {
            owner = std::make_unique<TfrmMain>(context);
            return owner.get();
        },
        [](QWidget& w) { return txtUrl(static_cast<TfrmMain&>(w)); },
        [](QWidget& w) { static_cast<TfrmMain&>(w).reloadSiteList(); } },
    { "WhoisWindow",
        [](const AppContext& context, std::unique_ptr<QWidget>& owner) {
            owner = std::make_unique<TfrmWhois>(context);
            return owner.get();
        },
        [](QWidget& w) { return txtUrl(static_cast<TfrmWhois&>(w)); },
        [](QWidget& w) { static_cast<TfrmWhois&>(w).FormShow(); } },
};

class SiteBoxTest : public ::testing::TestWithParam<SiteBoxCase> {
protected:
    static void SetUpTestSuite() { applySkin(*qApp); }

    // The hosts, the message sink and the empty list file are all in place before the window is
    // constructed, so it starts with them. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(server.isListening());
        // Every lookup of either window asks the scripted server, which refuses nothing.
        for (QString* host : { &context.settings.makerHost, &context.settings.baiduHost,
                 &context.settings.googleHost, &context.settings.yahooHost, &context.settings.sogouHost,
                 &context.settings.sosoHost, &context.settings.youdaoHost, &context.settings.bingHost,
                 &context.settings.alexaHost, &context.settings.chinaRankHost, &context.settings.whoisHost })
            *host = server.hostPort();
        // A 404 is answer enough: the tests look only at whether a request arrived and which site
        // its target names.
        server.setHandler([](const Request&) { return Reply::status(404); });
        context.services.showMessage = [this](MessageKind, const QString& text) { errorBoxes.append(text); };
        ASSERT_TRUE(QDir().mkpath(context.dataFolder.recordFolderPath()));
        text::saveLines(context.dataFolder.sitesListPath(), {});
        window = GetParam().open(context, owner);
        window->show();
        window->activateWindow();
        // Key presses and focus need an active window, so no test starts before the platform
        // reports this one as active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        box = GetParam().box(*window);
    }

    void TearDown() override
    {
        // The window goes first, while the context and the server still live, so a message raised
        // during its destruction is also caught by the check below.
        owner.reset();
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
    }

    // Goes through the file and the window's own reload, not through the box. The ASSERT leaves
    // only this helper: on a wrong count the test is marked failed but its body goes on.
    void listSites(const QStringList& sites)
    {
        text::saveLines(context.dataFolder.sitesListPath(), sites);
        GetParam().reload(*window);
        ASSERT_EQ(box->count(), sites.size());
    }

    // The width of the open list, as it shows on the screen.
    int openListWidth()
    {
        // The width is taken from the view's top-level window, the popup itself, and only once it
        // is visible. Hiding it again makes the next call open the list afresh.
        box->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([this] { return box->view()->isVisible(); }));
        const int width = box->view()->window()->width();
        box->hidePopup();
        return width;
    }

    // Measured in the font of the list's view, so that it compares with what the list draws and
    // not with the box's own font.
    int textWidth(const QString& text) const { return box->view()->fontMetrics().horizontalAdvance(text); }

    ScriptedServer server;
    QTemporaryDir base;
    // Needs base for its path, and members are initialised in declaration order, so base has to
    // stay above it.
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<QWidget> owner;
    QWidget* window = nullptr;
    QComboBox* box = nullptr;
    QStringList errorBoxes;
};

TEST_P(SiteBoxTest, TheOpenListIsAsWideAsItsLongestEntry)
{
    listSites({ "ab.test", kLongSite, "cd.test" });
    const int opened = openListWidth();
    EXPECT_GT(opened, textWidth(kLongSite));
    EXPECT_GE(opened, box->width());
}

TEST_P(SiteBoxTest, TheListFollowsAReloadBackToTheBoxWidth)
{
    listSites({ kLongSite });
    // Proves that the list did grow first; otherwise the narrow width further down would say
    // nothing about following a reload.
    ASSERT_GT(openListWidth(), textWidth(kLongSite));
    listSites({ "ab.test" });
    EXPECT_LT(openListWidth(), textWidth(kLongSite));
    EXPECT_GE(openListWidth(), box->width());
}

TEST_P(SiteBoxTest, AnEntryWiderThanTheScreenKeepsTheListOnTheScreen)
{
    const QString endless = QString(400, QLatin1Char('w')) + QStringLiteral(".test");
    listSites({ endless });
    EXPECT_LE(openListWidth(), box->screen()->availableGeometry().width());
}

// Enter in the open list picks the entry and closes the list, as Escape closes it without
// picking; only the next Enter, with the list closed, starts the lookup.
TEST_P(SiteBoxTest, EnterInTheOpenListOnlyPicksTheEntry)
{
    listSites({ "ab.test", "cd.test" });
    box->setFocus(Qt::TabFocusReason);
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return box->view()->isVisible(); }));
    // The keys go to the list's view, not to the box. Down moves from the first entry to the
    // second, so the pick is seen as a change to cd.test.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(box->currentText(), "cd.test");
    // Gives queued events a turn, so that a lookup posted by the key press would have its chance
    // to start.
    QTest::qWait(0);
    EXPECT_TRUE(server.requests().empty()) << "the pick started a lookup";

    box->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return box->view()->isVisible(); }));
    QTest::keyClick(box->view(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(0);
    EXPECT_TRUE(server.requests().empty()) << "the keypad's Enter started a lookup";

    // The offscreen platform leaves no window active once a popup has closed.
    window->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window; }));
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.requests().empty(); }))
        << "Enter with the list closed starts the lookup";
    EXPECT_TRUE(server.requests().front().target.contains("cd.test"));
}

INSTANTIATE_TEST_SUITE_P(Windows, SiteBoxTest, ::testing::ValuesIn(kSiteBoxes),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
