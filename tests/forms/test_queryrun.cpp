// The query run as the user sees it: Stop, the site kept as typed, failed lookups marked
// with their reason, and a run in which every lookup failed.

#include "mainwindowtest.h"
#include "support/sidewindowcontrols.h"

#include <QAccessible>

namespace {

// The run is stopped while the fourth fetch waits for an answer that never comes.
class StopTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter chooses the way to stop: true clicks the query button, which must be enabled
    // and read Stop by then, and false sends Escape to the window.
    void stop()
    {
        if (GetParam()) {
            EXPECT_EQ(queryButton->text(), "停   止");
            EXPECT_TRUE(queryButton->isEnabled());
            queryButton->click();
        } else {
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
    }
};

// Three fetches are answered and the fourth stays open until stop() ends it. query() returns only
// when the run is over, so everything after it looks at the finished state.
TEST_P(StopTest, AbandonsTheWaitingFetchAndRecordsNothing)
{
    makeDataFolder("ab.test\r\n");
    open();
    if (!GetParam())
        showActive();
    serveEverything();
    // This must come after serveEverything(), which installs a handler of its own that would
    // replace this one.
    server.setHandler([this](const Request&) {
        // The request being handled is already in the list, so size minus one is its index counted
        // from zero.
        const int index = int(server.requests().size()) - 1;
        EXPECT_FALSE(siteBox->isEnabled());
        if (index < 3)
            return countPage(index);
        // The zero timer postpones the stop until the handler has returned its silent reply and
        // the event loop runs again, when the fetch is really waiting.
        QTimer::singleShot(0, window.get(), [this] { stop(); });
        return Reply::silent();
    });
    query("ab.test");
    EXPECT_EQ(server.requests().size(), 4u);
    // Answers received before the stop stay in the grid; the abandoned cell and those after it
    // remain empty.
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(resultGrid->Cells(cellColumn(index), cellRow(index)), index < 3 ? countAnswer(index) : "")
            << index;
    // isVisible() would be false for any control of a window that is not shown, as in the button
    // case. isVisibleTo() asks whether the label would appear with its window, so it tells
    // something in both cases.
    EXPECT_FALSE(SouGouRankG(*window)->isVisibleTo(window.get()));
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(queryButton->text(), "查   询");
    EXPECT_TRUE(siteBox->isEnabled());
    EXPECT_FALSE(window->isQueryRunning());
}

INSTANTIATE_TEST_SUITE_P(ButtonOrEscape, StopTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Button" : "Escape"; });

// A screen reader hears what the button says: Stop while the run goes on.
TEST_F(MainWindowTest, TheQueryButtonsAccessibleNameFollowsItsCaption)
{
    makeDataFolder("ab.test\r\n");
    open();
    serveEverything();
    // The interface is queried anew at every call, so the same lambda gives the name before,
    // during and after the run.
    const auto spokenName
        = [this] { return QAccessible::queryAccessibleInterface(queryButton)->text(QAccessible::Name); };
    QString nameDuringRun;
    server.setHandler([&](const Request&) {
        // The name is taken while a request is being served, which is certainly within the run.
        // The caption is spaced out ("查   询"), but the spoken name has no spaces.
        nameDuringRun = spokenName();
        return countPage(0);
    });
    EXPECT_EQ(spokenName(), "查询");
    query("ab.test");
    EXPECT_EQ(nameDuringRun, "停止");
    EXPECT_EQ(spokenName(), "查询");
}

// Stop ends the window's own run only: a whois lookup started while the run waits, and
// waiting itself when Stop is pressed, goes on to its answer.
TEST_F(MainWindowTest, StopLeavesALookupStartedMeanwhileGoingOn)
{
    makeDataFolder("ab.test\r\n");
    // Whois requests go to the same test server, so one handler sees both kinds and can tell them
    // apart by their target.
    context.settings.whoisHost = server.hostPort();
    open();
    serveEverything();
    TfrmWhois whois(context);
    const QByteArray record = text::encodeCodePage(QStringLiteral("<!-- start -->\n注册商：某某\n友情提示"));
    // Requests 0 to 2 are answered and request 3 stays silent while a timer starts the whois
    // lookup. That lookup arrives as the fifth request, is recognised by its target before the
    // index is looked at, and sets off the click on Stop. Its answer comes 50 ms later, so Stop is
    // pressed while both are waiting.
    server.setHandler([&](const Request& request) {
        const int index = int(server.requests().size()) - 1;
        if (request.target.startsWith("/cgi-bin/whois")) {
            QTimer::singleShot(0, window.get(), [this] { queryButton->click(); });
            return Reply::steps()
                .wait(50)
                .send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(record.size()) + "\r\n\r\n"
                    + record)
                .close();
        }
        if (index < 3)
            return countPage(index);
        QTimer::singleShot(0, window.get(), [&whois] {
            txtUrl(whois)->setEditText("ab.test");
            btnCX(whois)->click();
        });
        return Reply::silent();
    });
    query("ab.test");
    // Four requests belong to the run and one to the whois lookup; a run that went on after Stop
    // would have sent more.
    ASSERT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(MoWhois(whois)->toPlainText(), QStringLiteral("\n注册商：某某\n"));
    EXPECT_EQ(resultGrid->Cells(2, 2), "") << "the run itself stopped";
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(queryButton->text(), "查   询");
}

// A full run makes 18 requests, 14 counts and 4 ranks. Exactly 18 and a single record line mean
// that Enter neither cut the run short nor started a second one.
TEST_F(MainWindowTest, EnterDuringARunDoesNotStopIt)
{
    makeDataFolder("ab.test");
    open();
    serveEverything();
    showActive();
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        if (index == 3)
            QTest::keyClick(window.get(), Qt::Key_Return);
        return queryRunPage(index);
    });
    query("ab.test");
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 1);
}

// "AB.TEST" typed beside a listed "ab.test", then the button clicked or Enter pressed.
class TypedSiteTest : public MainWindowTest, public ::testing::WithParamInterface<bool> { };

// A combo box may complete typed text to a listed entry that differs only in case, so "AB.TEST"
// could turn into "ab.test". The request, the box and the record files are all checked, the last
// under both spellings.
TEST_P(TypedSiteTest, IsQueriedAsTypedAndNotRecorded)
{
    makeDataFolder("ab.test\r\n");
    open();
    serveEverything();
    showActive();
    siteBox->setFocus();
    QTest::keyClicks(siteBox, "AB.TEST");
    if (GetParam())
        QTest::mouseClick(queryButton, Qt::LeftButton);
    else
        QTest::keyClick(siteBox, Qt::Key_Return);
    ASSERT_EQ(server.requests().size(), 18u);
    EXPECT_TRUE(server.requests().front().target.contains("AB.TEST"))
        << server.requests().front().target.data();
    EXPECT_EQ(siteBox->currentText(), "AB.TEST");
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_FALSE(QFile::exists(recordFile("AB.TEST")));
}

INSTANTIATE_TEST_SUITE_P(ClickOrEnter, TypedSiteTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Click" : "Enter"; });

// An empty query falls back to the maker's host, which is made long here. The cursor at 0 keeps
// the beginning of such a name in view instead of its end.
TEST_F(MainWindowTest, TheDefaultSiteShowsFromItsStart)
{
    context.settings.makerHost = QStringLiteral("www.a-rather-long-maker-name.example");
    open();
    window->show();
    query("");
    EXPECT_EQ(siteBox->currentText(), context.settings.makerHost);
    EXPECT_EQ(siteBox->lineEdit()->cursorPosition(), 0);
}

// A label that detects rich text would take the tags as markup and ask only for the width of "12".
// A hint at least as wide as the full string shows that the tags are drawn as text.
TEST_F(MainWindowTest, RankLabelsShowAValueThatStartsWithATagAsItStands)
{
    open();
    for (QLabel* label : { lblAlexaRank(*window), lblChinaRank(*window) }) {
        label->setText("<b>12</b>");
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance("<b>12</b>"));
    }
}

// ---- Failed lookups, marked with their reason ----

const QString kNoCount = QStringLiteral("页面中没有找到计数（可能为 0，也可能页面已改版）");

// The accessible table takes row before column, the reverse of Cells(). A missing cell gives a
// marker text, so it cannot pass for a cell with an empty description.
QString accessibleCellDescription(StringGrid* grid, int col, int row)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, col);
    return cell ? cell->text(QAccessible::Description) : QStringLiteral("<no cell>");
}

// Each lookup answers or fails in its own way, in the order the run asks them.
struct LookupScript {
    const char* what;
    Reply reply;
    QString reason; // empty: a real answer
};

// The position in the script is the position in the run: 0 to 13 are the counts, then PageRank,
// Sogou, Alexa and ChinaRank. Counts 1 to 3 and every rank but Alexa fail. The test picks the
// ranks by the indexes 14 to 17, so the order has to stay.
std::vector<LookupScript> failingServices()
{
    std::vector<LookupScript> script;
    for (int index = 0; index < 14; ++index)
        script.push_back({ "count", countPage(index), {} });
    script[1] = { "404", Reply::status(404), QStringLiteral("HTTP 404") };
    script[2] = { "redirect", Reply::redirect(302, "https://elsewhere.test/"),
        QStringLiteral("重定向到 https://elsewhere.test/，未跟随") };
    script[3] = { "no markers", Reply::ok("<html>nothing here</html>"), kNoCount };
    script.push_back({ "PageRank 404", Reply::status(404), QStringLiteral("HTTP 404") });
    script.push_back({ "Sogou 500", Reply::status(500), QStringLiteral("HTTP 500") });
    script.push_back({ "Alexa", rankPage(2), {} });
    script.push_back({ "ChinaRank 403", Reply::status(403), QStringLiteral("HTTP 403") });
    return script;
}

// A failed value shows and is recorded as "0", so only tooltip, accessible description and mark
// tell it from a real zero. In the record line, counts 2 and 3 both failed and give "0/0", while
// "1,234" is the Alexa rank with a comma of its own.
TEST_F(MainWindowTest, FailedLookupsAreMarkedWithTheirReasonAndRealAnswersAreNot)
{
    makeDataFolder("ab.test");
    open();
    serveEverything();
    const std::vector<LookupScript> script = failingServices();
    server.setHandler([this, &script](const Request&) {
        // A surplus request gets the last reply instead of reading past the end: for a 19th,
        // min(19, 18) - 1 = 17. The request count below then reports it.
        return script[std::min(server.requests().size(), script.size()) - 1].reply;
    });
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::Finished);
    ASSERT_EQ(server.requests().size(), 18u);

    StringGrid* grid = resultGrid;
    for (int index = 0; index < 14; ++index) {
        SCOPED_TRACE(script[std::size_t(index)].what);
        const QString& reason = script[std::size_t(index)].reason;
        const int col = cellColumn(index);
        const int row = cellRow(index);
        EXPECT_EQ(grid->Cells(col, row), reason.isEmpty() ? countAnswer(index) : "0");
        EXPECT_EQ(grid->item(row, col)->toolTip(), reason);
        EXPECT_EQ(accessibleCellDescription(grid, col, row), reason);
        EXPECT_EQ(grid->item(row, col)->icon().isNull(), reason.isEmpty()) << "the warning mark";
    }
    // The entries refer to elements of `script`, which therefore must not be resized or destroyed
    // while they are in use.
    const struct {
        QWidget* display;
        const LookupScript& lookup;
    } ranks[] = { { ImagePR(*window), script[14] }, { SouGouRankG(*window), script[15] },
        { lblAlexaRank(*window), script[16] }, { lblChinaRank(*window), script[17] } };
    for (const auto& rank : ranks) {
        SCOPED_TRACE(rank.lookup.what);
        EXPECT_EQ(hasFailureMark(rank.display), !rank.lookup.reason.isEmpty());
        EXPECT_EQ(rank.display->toolTip(), rank.lookup.reason);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rank.display)->text(QAccessible::Description),
            rank.lookup.reason);
    }
    // The record line keeps "0" for every failed value.
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
        QStringList { "1000/0,0/0,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000,0,0,1,234,0,"
            + data::dateTimeText(kAfternoon, QLocale::system()) });
    // The note is for runs in which nothing answered; here several lookups did.
    EXPECT_TRUE(lblQueryNote(*window)->isHidden());
}

TEST_F(MainWindowTest, ARunInWhichEveryLookupFailedRecordsNothingAndSaysSo)
{
    installAccessibility();
    makeDataFolder("ab.test");
    open();
    window->show();
    serveEverything();
    server.setHandler([](const Request&) { return Reply::status(404); });
    // Measured before the note appears, so that the end of the test can check that hiding the note
    // gives the window its old size back.
    const QSize before = window->clientArea()->size();
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::AllFailed);
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(resultGrid->Cells(1, 1), "0");
    QLabel* const note = lblQueryNote(*window);
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "全部查询失败，未保存记录");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note)->text(QAccessible::Name),
        "查询提示 全部查询失败，未保存记录");
    // The note has to lie wholly inside the client area and below the panel, not over it.
    EXPECT_TRUE(window->clientArea()->rect().contains(note->geometry()));
    EXPECT_GT(note->geometry().top(), bsSkinPanel4(*window)->geometry().bottom());
    EXPECT_TRUE(errorBoxes.isEmpty()) << "no box";

    // The note stays until the next run, which records again once anything answers.
    serveEverything();
    // The second run uses the same window. One record line after both runs confirms that the
    // failed one added nothing.
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::Finished);
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(window->clientArea()->size(), before);
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 1);
}

} // namespace
