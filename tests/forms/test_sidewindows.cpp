// The whois, IP lookup, update notice and About windows: what they show, when they
// fetch, and how they react to clicks, Enter and showing.

#include "IP/IP.h"
#include "about/about.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "net/pagefetch.h"
#include "platform/platform.h"
#include "support/scriptedserver.h"
#include "support/sidewindowcontrols.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

QByteArray gbk(const QString& text)
{
    // The Chinese markers and labels in a page must reach the window in this code page; a plain
    // QString to QByteArray conversion would send UTF-8.
    return text::encodeCodePage(text);
}

// The length counts bytes, so callers pass the size of the encoded body, not the number of
// characters.
QByteArray okHead(qsizetype length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Answers only after a pause, so that a nested click can start meanwhile.
Reply lateOk(const QByteArray& body, int ms = 300)
{
    // The wait comes before the head, so the client receives nothing at all meanwhile and its
    // lookup stays pending for the whole pause.
    return Reply::steps().wait(ms).send(okHead(body.size()) + body).close();
}

// Works with the frame size, so title bar and borders count, and with the whole screen rather than
// the area free of task bars. An odd remainder is cut: 1920 - 401 = 1519 gives 759.
QPoint screenCentredCorner(const QWidget& window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize frame = window.frameGeometry().size();
    return { (screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2 };
}

// Simulated keys and focus changes need an active window. ASSERT_TRUE returns from this function
// only, which is why it must return void; the failure is recorded and the calling test carries on.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Every service host points at one scripted server; the data folder is a fresh one; an
// error box or a browser start is recorded instead of shown.
class SideWindowTest : public ::testing::Test {
protected:
    // The context is built from the server's port and the temporary folder, so both members must
    // stay declared before it.
    SideWindowTest()
        : context { hostsAt(server.hostPort()), data::DataFolder(base.path()) }
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(base.isValid());
        // These replacements are in place before a test body creates its first window. They
        // capture the fixture, which outlives the windows local to the test.
        context.services.showMessage = [this](MessageKind, const QString& text) { errorBoxes.append(text); };
        context.services.startBrowser = [this](const QString& address, quintptr owner) {
            browserStarts.append({ address, owner });
            return true;
        };
    }

    void TearDown() override
    {
        // Every test on this fixture fails if an error box was recorded; one that expects a box
        // would have to clear the list before it ends.
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
    }

    // Called while the context member is still being initialised, so it is static and touches no
    // member. Whois and maker requests go to the same server, and tests tell them apart by their
    // target.
    static Settings hostsAt(const QString& host)
    {
        Settings settings;
        settings.whoisHost = host;
        settings.makerHost = host;
        return settings;
    }

    void writeSitesList(const QStringList& sites)
    {
        // The path inside the fresh temporary folder may not exist yet, so it is made before the
        // list is saved.
        ASSERT_TRUE(QDir().mkpath(context.dataFolder.folderPath()));
        text::saveLines(context.dataFolder.sitesListPath(), sites);
    }

    ScriptedServer server;
    QTemporaryDir base;
    AppContext context;
    QStringList errorBoxes;
    // The address and the native id of the owner window, in the order of the starts.
    QList<QPair<QString, quintptr>> browserStarts;
};

// ---- The whois window ----

using WhoisWindowTest = SideWindowTest;

TEST_F(WhoisWindowTest, EachShowingReloadsTheSiteListAndKeepsTheText)
{
    TfrmWhois window(context);
    window.show();
    EXPECT_EQ(txtUrl(window)->count(), 0) << "a missing sites list leaves the list empty";

    writeSitesList({ "one.test", u"站点.test"_qs, "three.test" });
    // Typed while the list is still empty, so the reload that follows has to put three items in
    // without replacing the text.
    txtUrl(window)->setEditText("typed.test");
    window.hide();
    window.show();
    ASSERT_EQ(txtUrl(window)->count(), 3);
    EXPECT_EQ(txtUrl(window)->itemText(0), "one.test");
    EXPECT_EQ(txtUrl(window)->itemText(1), u"站点.test"_qs);
    EXPECT_EQ(txtUrl(window)->itemText(2), "three.test");
    EXPECT_EQ(txtUrl(window)->currentText(), "typed.test");

    // With the file gone, a reload must drop the three old items instead of keeping them.
    ASSERT_TRUE(QFile::remove(context.dataFolder.sitesListPath()));
    window.hide();
    window.show();
    EXPECT_EQ(txtUrl(window)->count(), 0);
    EXPECT_EQ(txtUrl(window)->currentText(), "typed.test");
}

TEST_F(WhoisWindowTest, LookupShowsTheWaitTextThenTheRecord)
{
    TfrmWhois window(context);
    window.show();
    QString memoDuringWait;
    // The handler runs while btnCXClick() is still waiting for the answer, so what it reads from
    // the memo is the wait text.
    server.setHandler([&](const Request&) {
        memoDuringWait = MoWhois(window)->toPlainText();
        // The memo keeps what stands between the start comment and 友情提示: the line feed after the
        // comment, the two record lines and their breaks.
        return Reply::ok(gbk(u"<html><!-- start -->\n域名：ab.test\r\n注册商：某某\n友情提示</html>"_qs));
    });
    txtUrl(window)->setEditText("www.ab.test");
    window.btnCXClick();

    EXPECT_EQ(memoDuringWait, u"\n正在查询......"_qs);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, "/cgi-bin/whois?domain=ab.test");
    // "\r\n" in the page became CR CR LF, which the memo shows as one line break.
    EXPECT_EQ(MoWhois(window)->toPlainText(), u"\n域名：ab.test\n注册商：某某\n"_qs);
    EXPECT_EQ(txtUrl(window)->currentText(), "www.ab.test");
}

TEST_F(WhoisWindowTest, FailureShowsTheTimeoutText)
{
    TfrmWhois window(context);
    // The 404 carries a body that would parse as a record, so the test shows that the status
    // decides and the body is ignored.
    server.enqueue(Reply::status(404, gbk(u"<!-- start -->记录友情提示"_qs)));
    window.btnCXClick();
    EXPECT_EQ(MoWhois(window)->toPlainText(), u"\n网络超时，请稍后重试..."_qs);
}

// The page has neither the start comment nor the end marker, so all of it is shown. Each line ends
// in a break, so n lines leave an empty one after the last, which is not counted.
QByteArray linesPage(int lines)
{
    return gbk(QString(u"注册信息\n"_qs).repeated(lines));
}

// The bar follows what the memo shows at its font: at the skin's 12 px font fewer than the
// 27 lines of an 11 px font fit, so a 27-line record scrolls.
TEST_F(WhoisWindowTest, ScrollBarComesOnWhenTheLinesExceedWhatTheMemoShowsAndStays)
{
    TfrmWhois window(context);
    window.show();
    const auto barPolicy = [&] { return MoWhois(window)->verticalScrollBarPolicy(); };
    ASSERT_EQ(barPolicy(), Qt::ScrollBarAlwaysOff);
    // visibleLineCount() depends on the height of the text shown, so a one-line record of the same
    // characters is loaded before it is read.
    server.enqueue(Reply::ok(linesPage(1)));
    window.btnCXClick();
    const int shown = window.visibleLineCount(); // lines of this record's height

    // These bounds guard the premise: the memo must hold a sensible number of lines, yet fewer
    // than the 27 the next test relies on.
    ASSERT_GT(shown, 10);
    ASSERT_LT(shown, 27);

    // Tests both sides of the limit: if 20 lines fit, a record of 20 leaves the bar off and one of
    // 21 turns it on.
    server.enqueue(Reply::ok(linesPage(shown)));
    window.btnCXClick();
    EXPECT_EQ(window.memoLineCount(), shown) << "the empty line after the last break does not count";
    EXPECT_EQ(barPolicy(), Qt::ScrollBarAlwaysOff);

    server.enqueue(Reply::ok(linesPage(shown + 1)));
    window.btnCXClick();
    EXPECT_EQ(window.memoLineCount(), shown + 1);
    EXPECT_EQ(barPolicy(), Qt::ScrollBarAlwaysOn);

    server.enqueue(Reply::ok(linesPage(1)));
    window.btnCXClick();
    EXPECT_EQ(window.memoLineCount(), 1);
    EXPECT_EQ(barPolicy(), Qt::ScrollBarAlwaysOn) << "the scroll bar is never switched off again";
}

TEST_F(WhoisWindowTest, ATwentySevenLineRecordScrolls)
{
    TfrmWhois window(context);
    window.show();
    server.enqueue(Reply::ok(linesPage(27)));
    window.btnCXClick();
    EXPECT_EQ(window.memoLineCount(), 27);
    EXPECT_EQ(MoWhois(window)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The policy alone would draw a bar with nothing to scroll; a maximum above 0 shows that there
    // is hidden text to reach.
    MoWhois(window)->verticalScrollBar()->setValue(MoWhois(window)->verticalScrollBar()->maximum());
    EXPECT_GT(MoWhois(window)->verticalScrollBar()->maximum(), 0) << "the last lines can be scrolled to";
}

TEST_F(WhoisWindowTest, WrappedLinesCountForTheScrollBar)
{
    TfrmWhois window(context);
    window.show();
    // 400 times 11 characters make 4400 without one line break: a single block that covers many
    // lines only by wrapping. Counting blocks would give 1 and leave the bar off.
    server.enqueue(Reply::ok(
        QByteArray("<!-- start -->") + QByteArray("nameserver ").repeated(400) + gbk(u"友情提示"_qs)));
    window.btnCXClick();
    EXPECT_EQ(MoWhois(window)->blockCount(), 1);
    EXPECT_GT(window.memoLineCount(), window.visibleLineCount());
    EXPECT_EQ(MoWhois(window)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(WhoisWindowTest, EnterPressesTheQueryButtonButNotInTheMemo)
{
    TfrmWhois window(context);
    showActive(window);
    server.setHandler([](const Request&) { return Reply::ok(gbk(u"<!-- start -->记录友情提示"_qs)); });

    txtUrl(window)->setFocus();
    txtUrl(window)->setEditText("ab.test");
    QTest::keyClick(txtUrl(window), Qt::Key_Return);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().back().target, "/cgi-bin/whois?domain=ab.test");
    EXPECT_EQ(MoWhois(window)->toPlainText(), u"记录"_qs);

    // The keypad's Enter is a key code of its own, so it is tested apart from Return.
    QTest::keyClick(txtUrl(window), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(server.requests().size(), 2u);

    MoWhois(window)->setFocus();
    // The cursor goes to the end so that the new line lands after the record, where the comparison
    // below expects it.
    MoWhois(window)->moveCursor(QTextCursor::End);
    QTest::keyClick(MoWhois(window), Qt::Key_Return);
    EXPECT_EQ(server.requests().size(), 2u) << "Enter in the memo starts a new line, not a lookup";
    EXPECT_EQ(MoWhois(window)->toPlainText(), u"记录\n"_qs);
}

// A click while a lookup waits runs a second lookup inside the first; the inner one
// writes the memo first, the outer one last.
TEST_F(WhoisWindowTest, ClickDuringALookupNestsASecondOne)
{
    TfrmWhois window(context);
    window.show();
    QString memoAfterInner;
    // The outer request queues a click that runs inside the outer wait. That click's own request
    // does not end in "outer.test", so it is answered at once and starts no third lookup.
    server.setHandler([&](const Request& request) {
        if (request.target.endsWith("outer.test")) {
            // A delay of 0 runs the click on the next pass of the event loop, after this handler
            // has returned its late reply. With the window as context object, the timer is dropped
            // if the window is gone.
            QTimer::singleShot(0, &window, [&] {
                txtUrl(window)->setEditText("inner.test");
                btnCX(window)->click();
                // click() returns only once the inner lookup is done, so the memo holds the inner
                // record here; the outer answer is still held back by its 300 ms pause.
                memoAfterInner = MoWhois(window)->toPlainText();
            });
            return lateOk(gbk(u"<!-- start -->外层记录友情提示"_qs));
        }
        return Reply::ok(gbk(u"<!-- start -->内层记录友情提示"_qs));
    });
    txtUrl(window)->setEditText("outer.test");
    btnCX(window)->click();

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/cgi-bin/whois?domain=inner.test");
    EXPECT_EQ(memoAfterInner, u"内层记录"_qs);
    EXPECT_EQ(MoWhois(window)->toPlainText(), u"外层记录"_qs);
}

// ---- Big answers ----

constexpr qsizetype kMemoLimit = qsizetype(1) << 20;
// Added after the limit has been applied, so a cut memo is longer than the limit by this text.
const QString kCutLine = u"……（内容过长，已截断）"_qs;

// An answer of many megabytes would freeze the window while the memo lays it out: what the
// memo shows stops at 1 MiB of text, with a last line that says so.
struct BigAnswer {
    const char* name;
    qsizetype pageLines; // lines of 16 characters, line break included
    bool cut;
};

// The limit is 1048576 characters. 65535 lines of 16 make 1048560, one line short of it; 196608
// lines make 3145728, three times as much.
const BigAnswer kBigAnswers[] = {
    { "JustBelowTheLimit", kMemoLimit / 16 - 1, false },
    { "ThreeMebibytes", 3 * kMemoLimit / 16, true },
};

class BigAnswerTest : public SideWindowTest, public ::testing::WithParamInterface<BigAnswer> { };

// Plain ASCII, so bytes in the page and characters in the memo are the same number, and the sizes
// can be compared directly.
QByteArray lines16(qsizetype count)
{
    return QByteArray("nameserver.abc.\n").repeated(count); // 15 characters and a line feed
}

TEST_P(BigAnswerTest, WhoisMemoIsCutAtOneMebibyte)
{
    TfrmWhois window(context);
    window.show();
    server.enqueue(Reply::ok(lines16(GetParam().pageLines)));
    window.btnCXClick();
    const QString shown = MoWhois(window)->toPlainText();
    EXPECT_EQ(shown.endsWith(QLatin1Char('\n') + kCutLine), GetParam().cut);
    if (GetParam().cut) {
        // 1048576 / 16 is exactly 65536 lines, so the kept text already ends in a line feed and
        // the closing line follows without another break.
        EXPECT_EQ(shown.size(), kMemoLimit + kCutLine.size()) << "the cut falls on a line end here";
        EXPECT_TRUE(shown.startsWith("nameserver.abc.\nnameserver.abc.\n"));
        EXPECT_EQ(MoWhois(window)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    } else {
        EXPECT_EQ(shown, QString::fromLatin1(lines16(GetParam().pageLines)));
    }
}

TEST_P(BigAnswerTest, IpMemoIsCutAtOneMebibyte)
{
    // Creating the window fetches once by itself, and this empty answer is there for that fetch.
    // Without it the constructor would take the big page and the click would find none.
    server.enqueue(Reply::ok(""));
    TfrmIP window(context);
    server.enqueue(Reply::ok(lines16(GetParam().pageLines)));
    window.btnCXClick();
    const QString shown = MoIP(window)->toPlainText();
    EXPECT_EQ(shown.endsWith(QLatin1Char('\n') + kCutLine), GetParam().cut);
    EXPECT_EQ(shown.size(), GetParam().cut ? kMemoLimit + kCutLine.size() : GetParam().pageLines * 16);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, BigAnswerTest, ::testing::ValuesIn(kBigAnswers),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The IP lookup window ----

using IpWindowTest = SideWindowTest;

// The prompt is real text in the edit, not a placeholder, so a lookup that starts before it is
// removed sends it as the address.
const QString kPrompt = u"请输入IP地址或者域名"_qs;

TEST_F(IpWindowTest, CreationShowsTheOwnAddress)
{
    // The reply must be queued before the window exists, because its constructor does the fetch.
    // In the memo the tags and the tab are gone and the run of five &nbsp; has become one line
    // break.
    server.enqueue(Reply::ok(
        gbk(u"<div>您的IP是：203.0.113.7&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;来自：某省 电信\t</div>"_qs)));
    TfrmIP window(context);
    EXPECT_EQ(MoIP(window)->toPlainText(), u"您的IP是：203.0.113.7\n来自：某省 电信"_qs);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, "/ip/data/");
    EXPECT_EQ(server.requests().front().header("User-Agent"), net::kDefaultUserAgent);
    EXPECT_EQ(txtIP(window)->text(), kPrompt);
}

TEST_F(IpWindowTest, CreationWithoutNetworkLeavesTheMemoEmpty)
{
    // Listening and closing again yields a port on which nothing answers, so the connection fails
    // without needing an outside address.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    context.settings.makerHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    TfrmIP window(context);
    EXPECT_EQ(MoIP(window)->toPlainText(), QString());

    // The same failure is silent at creation but reported after a click.
    window.btnCXClick();
    EXPECT_EQ(MoIP(window)->toPlainText(), u"网络超时,请稍后重试..."_qs);
}

TEST_F(IpWindowTest, OnlyAMouseClickRemovesThePrompt)
{
    TfrmIP window(context);
    showActive(window);

    // The three steps run from the inputs that must keep the prompt to the one that removes it; a
    // left click first would leave nothing for the others to prove.
    txtIP(window)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(txtIP(window)->text(), kPrompt) << "keyboard focus keeps the prompt";
    QTest::mouseClick(txtIP(window), Qt::RightButton);
    EXPECT_EQ(txtIP(window)->text(), kPrompt) << "a right click is no click";

    QTest::mouseClick(txtIP(window), Qt::LeftButton);
    EXPECT_EQ(txtIP(window)->text(), QString());

    // Once the user has typed, a further left click must not empty the edit.
    QTest::keyClicks(txtIP(window), "1.2.3.4");
    QTest::mouseClick(txtIP(window), Qt::LeftButton);
    EXPECT_EQ(txtIP(window)->text(), "1.2.3.4");
}

TEST_F(IpWindowTest, EnterRightAfterOpeningSendsThePrompt)
{
    TfrmIP window(context);
    showActive(window);
    QString memoDuringWait;
    // Set only after the window is created, so the start-up fetch does not pass through it and the
    // recorded text belongs to the lookup.
    server.setHandler([&](const Request&) {
        memoDuringWait = MoIP(window)->toPlainText();
        return Reply::ok(gbk(u"您查询的IP:请输入IP地址或者域名<br>来源:未知<br/>"_qs));
    });
    QTest::keyClick(&window, Qt::Key_Return);

    ASSERT_EQ(server.requests().size(), 2u) << "the start-up fetch, then the lookup";
    const Request& lookup = server.requests().back();
    // The prompt goes out percent-encoded as UTF-8, %E8%AF%B7 being its first character, although
    // the answers come in the other code page. The letters "IP" stay as they are.
    EXPECT_EQ(lookup.target,
        "/ip/data/?ip=%E8%AF%B7%E8%BE%93%E5%85%A5IP%E5%9C%B0%E5%9D%80%E6%88%96%E8%80%85%E5%9F%9F%E5%90%8D");
    EXPECT_EQ(lookup.header("User-Agent"), net::kDefaultUserAgent);
    EXPECT_EQ(memoDuringWait, u"正在查询..."_qs);
    // The half-width colons of the page are shown full-width, the first break tag becomes a line
    // break and nothing is left of the last one.
    EXPECT_EQ(MoIP(window)->toPlainText(), u"您查询的IP：请输入IP地址或者域名\n来源：未知"_qs);
}

TEST_F(IpWindowTest, AnswersOfALookup)
{
    TfrmIP window(context);
    txtIP(window)->setText("http://www.ab.test");

    // The 火星IP wording in an otherwise well-formed answer is what turns it into the failure text.
    server.enqueue(Reply::ok(gbk(u"您查询的IP:999.1.1.1 您输入的好像火星IP<br/>"_qs)));
    window.btnCXClick();
    EXPECT_EQ(server.requests().back().target, "/ip/data/?ip=www.ab.test");
    EXPECT_EQ(MoIP(window)->toPlainText(), u"查询失败 !"_qs);

    server.enqueue(Reply::ok(QByteArray()));
    window.btnCXClick();
    EXPECT_EQ(MoIP(window)->toPlainText(), QString()) << "an empty answer leaves the memo empty";

    // A redirect ends in the same text as a network failure.
    server.enqueue(Reply::redirect(302, "/ip/data/"));
    window.btnCXClick();
    EXPECT_EQ(MoIP(window)->toPlainText(), u"网络超时,请稍后重试..."_qs);
    EXPECT_EQ(txtIP(window)->text(), "http://www.ab.test") << "the edit keeps its text";
}

TEST_F(IpWindowTest, ClickDuringALookupNestsASecondOne)
{
    TfrmIP window(context);
    window.show();
    QString memoAfterInner;
    server.setHandler([&](const Request& request) {
        if (request.target.endsWith("=1.1.1.1")) {
            QTimer::singleShot(0, &window, [&] {
                txtIP(window)->setText("2.2.2.2");
                btnCX(window)->click();
                memoAfterInner = MoIP(window)->toPlainText();
            });
            return lateOk(gbk(u"您查询的IP:1.1.1.1 外层<br/>"_qs));
        }
        return Reply::ok(gbk(u"您查询的IP:2.2.2.2 内层<br/>"_qs));
    });
    txtIP(window)->setText("1.1.1.1");
    btnCX(window)->click();

    // The start-up fetch, the outer lookup and the inner one, in this order, so index 2 is the
    // inner request.
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[2].target, "/ip/data/?ip=2.2.2.2");
    EXPECT_EQ(memoAfterInner, u"您查询的IP：2.2.2.2 内层"_qs);
    EXPECT_EQ(MoIP(window)->toPlainText(), u"您查询的IP：1.1.1.1 外层"_qs);
}

// ---- Placement ----

TEST_F(SideWindowTest, LookupWindowsAreCentredOnTheScreenAtEveryShowing)
{
    TfrmWhois whois(context);
    TfrmIP ip(context);
    for (SkinWindow* window : std::initializer_list<SkinWindow*> { &whois, &ip }) {
        window->show();
        EXPECT_EQ(window->pos(), screenCentredCorner(*window)) << window->windowTitle().toStdString();
        window->hide();
        // Moved away while hidden, so the second check can pass only if showing centres the window
        // again.
        window->move(5, 5);
        window->show();
        EXPECT_EQ(window->pos(), screenCentredCorner(*window)) << window->windowTitle().toStdString();
    }
}

TEST_F(SideWindowTest, UpdateNoticeIsPlacedOnceNearTheBottomRightCorner)
{
    TfrmUpdate notice(context);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize frame = notice.frameGeometry().size();
    // Checked before the first show(), so the place is set on creation. On a 1920 x 1080 screen a
    // 300 x 200 frame would stand at (1590, 840).
    EXPECT_EQ(
        notice.pos(), QPoint(screen.width() - frame.width() - 30, screen.height() - frame.height() - 40));

    notice.show();
    notice.move(70, 80);
    notice.hide();
    notice.show();
    EXPECT_EQ(notice.pos(), QPoint(70, 80)) << "showing again leaves it where it was moved";
}

TEST_F(SideWindowTest, ASideWindowTakesTheSkinWhenFirstShown)
{
    TfrmWhois whois(context);
    EXPECT_FALSE(whois.isSkinned()) << "a window that stays hidden costs the start nothing to skin";
    // QStyleSheetStyle is the class Qt wraps around a widget's style once a style sheet applies,
    // so its absence shows that no skin has reached the child yet.
    EXPECT_FALSE(txtUrl(whois)->style()->inherits("QStyleSheetStyle"));
    whois.show();
    EXPECT_TRUE(whois.isSkinned());
    EXPECT_TRUE(txtUrl(whois)->style()->inherits("QStyleSheetStyle"));
}

TEST_F(SideWindowTest, UpdateNoticeGrownForALongHostKeepsItsDistanceFromTheCorner)
{
    // A copy, so that the long host name stays out of the fixture's own context.
    AppContext longHost = context;
    longHost.settings.makerHost = QStringLiteral("www.a-much-longer-maker-host-name.example");
    TfrmUpdate notice(longHost);
    // Taken before show(), because showing is what widens the notice; the corner is then checked
    // against the new size, which a position kept from creation would miss.
    const QSize created = notice.frameGeometry().size();
    notice.show();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize frame = notice.frameGeometry().size();
    EXPECT_GT(frame.width(), created.width()) << "the link label's text widens the notice when it shows";
    EXPECT_EQ(
        notice.pos(), QPoint(screen.width() - frame.width() - 30, screen.height() - frame.height() - 40));
}

TEST_F(SideWindowTest, AboutIsCentredOnTheMainWindow)
{
    TfrmMain main(context);
    main.move(120, 90);
    // The About window finds the main window through this global when it is shown, so it must be
    // set before about.show().
    frmMain = &main;
    TfrmAbout about(context);
    about.show();
    const QRect mainFrame = main.frameGeometry();
    const QSize frame = about.frameGeometry().size();
    EXPECT_EQ(about.pos(),
        QPoint(mainFrame.x() + (mainFrame.width() - frame.width()) / 2,
            mainFrame.y() + (mainFrame.height() - frame.height()) / 2));

    about.hide();
    main.move(300, 200);
    about.show();
    // Moving does not change the size, so the frame measured earlier still gives the offset.
    EXPECT_EQ(about.pos().x(), 300 + (mainFrame.width() - frame.width()) / 2);
    // Reset while main is still alive, so the global does not outlast the local window it points
    // to; it also sets up the last case.
    frmMain = nullptr;

    about.hide();
    about.show();
    EXPECT_EQ(about.pos(), screenCentredCorner(about)) << "without a main window the screen stands in";
}

// ---- The link labels ----

struct LinkCase {
    const char* name;
    // Builds the window from the context the test hands over, so settings and services must be
    // changed before the call.
    std::function<std::unique_ptr<SkinWindow>(const AppContext&)> make;
    QLabel* (*label)(SkinWindow*);
};

const LinkCase kLinkCases[] = {
    { "Update", [](const AppContext& c) { return std::make_unique<TfrmUpdate>(c); },
        [](SkinWindow* w) { return bsSkinLinkLabel1(*w); } },
    { "About", [](const AppContext& c) { return std::make_unique<TfrmAbout>(c); },
        [](SkinWindow* w) { return bsSkinLinkLabel1(*w); } },
};

class LinkLabelTest : public SideWindowTest, public ::testing::WithParamInterface<LinkCase> { };

TEST_P(LinkLabelTest, ClickOpensTheMakersSiteOwnedByTheWindow)
{
    context.settings.makerHost = QStringLiteral("www.maker.test");
    const std::unique_ptr<SkinWindow> window = GetParam().make(context);
    window->show();
    QLabel* link = GetParam().label(window.get());
    EXPECT_EQ(link->text(), "www.maker.test");

    // The right click comes first, while the list is still empty, so a start it caused could not
    // be mistaken for that of the left click.
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_TRUE(browserStarts.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(browserStarts.size(), 1);
    EXPECT_EQ(browserStarts.front().first, "http://www.maker.test");
    // The owner is the native id of the window that holds the label.
    EXPECT_EQ(browserStarts.front().second, quintptr(window->winId()));
}

// The browser is the one the window's own context gives: two contexts in one process keep
// their starts apart.
TEST_P(LinkLabelTest, StartsTheBrowserOfItsOwnContext)
{
    // The copy brings the fixture's startBrowser along, so it is replaced before the window is
    // made. Both the copy and the list are declared before the window and outlive it.
    AppContext other = context;
    QStringList otherStarts;
    other.services.startBrowser = [&otherStarts](const QString& address, quintptr) {
        otherStarts << address;
        return true;
    };
    other.settings.makerHost = QStringLiteral("other.test");
    const std::unique_ptr<SkinWindow> window = GetParam().make(other);
    window->show();
    QTest::mouseClick(GetParam().label(window.get()), Qt::LeftButton);
    EXPECT_EQ(otherStarts, QStringList { "http://other.test" });
    // The fixture's list staying empty shows that the start went through the copied context alone.
    EXPECT_TRUE(browserStarts.isEmpty());
}

// Two windows and two tests give four runs, named after the window they open.
INSTANTIATE_TEST_SUITE_P(Windows, LinkLabelTest, ::testing::ValuesIn(kLinkCases),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
