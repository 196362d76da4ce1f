#pragma once
// The main window's test fixture: a data folder of its own, a scripted server for every
// service, the clock, the error box and the browser start replaced; pages whose answers
// the tests know.

#include "about/about.h"
#include "common/accessibility.h"
#include "common/browserstart.h"
#include "common/errorbox.h"
#include "common/failuremark.h"
#include "common/placement.h"
#include "data/recordline.h"
#include "lookups/countqueries.h"
#include "mainFrm/mainFrm.h"
#include "platform/platform.h"
#include "support/enginepages.h"
#include "support/files.h"
#include "support/mainwindowcontrols.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "updata/updata.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::countPage;
using marovia::testing::queryRunPage;
using marovia::testing::rankPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

using marovia::testing::fileBytes;
using marovia::testing::writeFile;

const QDateTime kAfternoon(QDate(2026, 12, 20), QTime(13, 4, 5));

// The n-th count query's answer in this fixture's engine pages, cleaned.
QString countAnswer(int index)
{
    return QString::number(index + 1) + QStringLiteral("000");
}

int cellColumn(int index)
{
    return 1 + index % 2;
}
int cellRow(int index)
{
    return 1 + index / 2;
}

const char kExpectedCounts[] = "1000/2000,3000/4000,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000";

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        // Every service, the maker's own among them, answers from the scripted server.
        context.settings.makerHost = server.hostPort();
        for (QString* host :
            { &context.settings.baiduHost, &context.settings.googleHost, &context.settings.yahooHost,
                &context.settings.sogouHost, &context.settings.sosoHost, &context.settings.youdaoHost,
                &context.settings.bingHost, &context.settings.alexaHost, &context.settings.chinaRankHost })
            *host = server.hostPort();
        context.now = [this] { return clock; };
        context.services.showMessage = [this](MessageKind, const QString& text) { errorBoxes << text; };
        context.services.startBrowser = [this](const QString& address, quintptr) {
            addresses << address;
            return true;
        };
    }
    void TearDown() override
    {
        window.reset();
        frmAbout = nullptr;
        frmUpdate = nullptr;
    }

    // The PageRank service lives on the maker's host; point it at the server too.
    void serveEverything()
    {
        context.settings.makerHost = server.hostPort();
        server.setHandler([this](const Request&) {
            const int index = int(server.requests().size()) - 1;
            return queryRunPage(index);
        });
    }

    void makeDataFolder(const QByteArray& sitesList)
    {
        QDir().mkpath(context.dataFolder.recordFolderPath());
        writeFile(context.dataFolder.sitesListPath(), sitesList);
    }

    TfrmMain& open()
    {
        window = std::make_unique<TfrmMain>(context);
        siteBox = txtUrl(*window);
        queryButton = btnQure(*window);
        resultGrid = StringGD(*window);
        return *window;
    }

    TfrmMain& query(const QString& site)
    {
        siteBox->setEditText(site);
        queryButton->click();
        return *window;
    }

    QString recordFile(const QString& site) const { return context.dataFolder.recordFilePath(site); }

    // Shows the window and gives it the keyboard, as a click on it would.
    void showActive()
    {
        window->show();
        window->windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QTemporaryDir base;
    ScriptedServer server;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    QDateTime clock = kAfternoon;
    QStringList errorBoxes;
    QStringList addresses;
    std::unique_ptr<TfrmMain> window;
    // The window's most used controls, found once it is open.
    QComboBox* siteBox = nullptr;
    QPushButton* queryButton = nullptr;
    StringGrid* resultGrid = nullptr;
};

} // namespace
