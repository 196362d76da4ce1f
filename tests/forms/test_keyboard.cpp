// Keyboard and screen readers: the accessible name of every control as a screen reader
// reads it, the tab chain of each window, and what Tab, Enter and Escape do.

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/accessibility.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "platform/platform.h"
#include "programwindows.h"
#include "support/mainwindowcontrols.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Readable failures: GoogleTest would print a QString as its bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the function has to stand in the
// namespace of QString itself. That is the global one unless Qt was built with a namespace of its
// own, and the two macros cover both cases.
QT_END_NAMESPACE

using namespace marovia;
using namespace marovia::forms;

namespace {

// Port 9 on loopback refuses at once, so the IP window's start-up fetch fails fast.
const QString kMakerHost = QStringLiteral("127.0.0.1:9");

// Changes only the maker's host and leaves every other setting at its default. The expected link
// texts in kNames, the default site in the Enter test and the browser addresses all follow from
// this one value.
Settings testSettings()
{
    Settings settings;
    settings.makerHost = kMakerHost;
    return settings;
}

// One instance of every window, made as the program makes them.
struct Windows {
    // The members are built in the order of their declaration, not of this list: base must exist
    // before its path goes into the context, and the context before main is made from it. The
    // services are moved, so the argument is spent afterwards.
    explicit Windows(AppServices services)
        : context { .settings = testSettings(),
            .dataFolder = data::DataFolder(base.path()),
            .services = std::move(services) }
        , main(context)
    {
        frmMain = &main;
        createSideWindows(context, &main);
        // Filled only after createSideWindows, because the map copies what the global pointers
        // hold at this moment and does not follow them later.
        byName = {
            { "TfrmMain", &main },
            { "TfrmManiSite", frmManiSite },
            { "TfrmJilu", frmJilu },
            { "TfrmWhois", frmWhois },
            { "TfrmIP", frmIP },
            { "TfrmAbout", frmAbout },
            { "TfrmUpdate", frmUpdate },
        };
    }

    // The body runs before the members are destroyed, so the globals are already null while main
    // goes down. No code that looks at them during that time finds a half-destroyed window, and
    // none is left dangling for the next test.
    ~Windows()
    {
        frmMain = nullptr;
        frmManiSite = nullptr;
        frmJilu = nullptr;
        frmWhois = nullptr;
        frmIP = nullptr;
        frmAbout = nullptr;
        frmUpdate = nullptr;
    }

    // Built, as showing it builds it: side windows make their controls on demand.
    SkinWindow* window(const std::string& name) const
    {
        // An unknown name makes at() throw std::out_of_range. The build step comes before the
        // return because callers look for child widgets straight away, and a window not built yet
        // would have none to find.
        SkinWindow* found = byName.at(name);
        found->ensureBuilt();
        return found;
    }

    // Searches the whole window, so the caption buttons are found as well as the client area's
    // controls. The result is null when no widget bears the name, and callers assert on that
    // before they use it.
    QWidget* control(const std::string& windowName, const QString& objectName) const
    {
        return window(windowName)->findChild<QWidget*>(objectName);
    }

    // The order of these members is also the order of teardown, reversed: the map goes first, then
    // main, then the context, and the temporary folder is deleted last, when no window can still
    // read or write files in it.
    QTemporaryDir base;
    AppContext context;
    TfrmMain main;
    // Holds plain pointers and owns nothing; main is a member here and the others are the
    // program's side windows.
    std::map<std::string, SkinWindow*> byName;
};

// The interface belongs to Qt's own cache and must not be deleted. An object without one gives an
// empty string, so the caller sees a failed comparison and not a crash.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// Each test gets its own set of windows, so what one test types, hides or saves cannot reach the
// next. The message and browser services are replaced by recorders, which lets a test read what
// would have been shown or opened without a box or a browser appearing.
class KeyboardTest : public ::testing::Test {
protected:
    // Both calls act on the whole application and not on one window, so once for the suite is
    // enough, and they are done before SetUp makes the first window.
    static void SetUpTestSuite()
    {
        applySkin(*qApp);
        installAccessibility();
    }

    void SetUp() override
    {
        AppServices services;
        // The two callbacks capture the fixture, so they may be called only while it lives;
        // TearDown drops the windows, and the services with them, before that ends.
        services.showMessage = [this](MessageKind, const QString& text) { errorBoxes.append(text); };
        services.startBrowser = [this](const QString& address, quintptr) {
            // The address is only noted, and true is returned so that the caller takes the browser
            // as started.
            browserStarts.append(address);
            return true;
        };
        services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        windows = std::make_unique<Windows>(std::move(services));
    }

    void TearDown() override
    {
        // The windows go before the check, so a message reported while they close is still caught
        // by it. They must not be left to the fixture's destructor: windows is declared ahead of
        // the two lists, so it would be destroyed after them, with callbacks that still append to
        // them.
        windows.reset();
        // Makes every test of the suite also a test that no message box was asked for, whatever
        // else it looks at.
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
    }

    // Qt counts a side window as active while the main window, its owner, is, so
    // qWaitForWindowActive would not wait: the side window's own activation is asked for
    // and awaited.
    static void showActive(QWidget* window)
    {
        // Showing comes first because windowHandle() is null until the native window has been
        // created, and the next line calls through it.
        window->show();
        window->windowHandle()->requestActivate();
        // ASSERT_TRUE needs a function that returns void and leaves only this helper when it
        // fails; the calling test records the failure but runs on. The wait is needed because the
        // window system grants activation some time after the request.
        ASSERT_TRUE(
            QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    }

    std::unique_ptr<Windows> windows;
    QStringList errorBoxes;
    QStringList browserStarts;
};

// ---- Accessible names ----

struct Name {
    // The key of the window in Windows::byName.
    const char* window;
    // The object name that findChild looks for.
    const char* control;
    // UTF-16, so that the Chinese names compare as QStrings whatever the narrow character set of
    // the build is.
    const char16_t* name;
};

// Every control of every window; a control missing here fails the completeness check.
const Name kNames[] = {
    { "TfrmMain", "captionMinimize", u"最小化" },
    { "TfrmMain", "captionRollUp", u"卷起" },
    { "TfrmMain", "captionClose", u"关闭" },
    { "TfrmMain", "bsSkinPanel5", u"工具栏" },
    { "TfrmMain", "btnSite", u"管理站点" },
    { "TfrmMain", "bsSkinSpeedButton1", u"查询记录" },
    { "TfrmMain", "bsSkinSpeedButton2", u"域名查询" },
    { "TfrmMain", "bsSkinSpeedButton3", u"IP地址查询" },
    { "TfrmMain", "bsSkinSpeedButton4", u"访问官网" },
    { "TfrmMain", "bsSkinSpeedButton5", u"关于软件" },
    { "TfrmMain", "txtUrl", u"网址" },
    { "TfrmMain", "btnQure", u"查询" },
    { "TfrmMain", "StringGD", u"查询结果" },
    { "TfrmMain", "bsSkinPanel1", u"PageRank" },
    { "TfrmMain", "bsSkinStdLabel1", u"PageRank：" },
    { "TfrmMain", "ImagePR", u"PageRank" },
    { "TfrmMain", "bsSkinPanel2", u"SogouRank" },
    { "TfrmMain", "bsSkinStdLabel2", u"SogouRank：" },
    { "TfrmMain", "SouGouRankG", u"SogouRank" },
    { "TfrmMain", "bsSkinPanel3", u"AlexaRank" },
    { "TfrmMain", "bsSkinStdLabel3", u"AlexaRank：" },
    { "TfrmMain", "lblAlexaRank", u"AlexaRank" },
    { "TfrmMain", "bsSkinPanel4", u"ChinaRank" },
    { "TfrmMain", "bsSkinStdLabel4", u"ChinaRank：" },
    { "TfrmMain", "lblChinaRank", u"ChinaRank" },
    { "TfrmMain", "lblQueryNote", u"查询提示" },
    { "TfrmMain", "lblFocusReason", u"失败原因" },
    { "TfrmManiSite", "captionClose", u"关闭" },
    { "TfrmManiSite", "MoUrl", u"站点列表" },
    { "TfrmManiSite", "brnSave", u"保存" },
    { "TfrmManiSite", "brnCanc", u"取消" },
    { "TfrmManiSite", "btnQueryAll", u"查询全部站点" },
    { "TfrmJilu", "captionClose", u"关闭" },
    { "TfrmJilu", "urlList", u"站点列表" },
    { "TfrmJilu", "sgLishi", u"查询记录" },
    { "TfrmJilu", "Sbar", u"左右滚动查询记录" },
    // A tab bar is read by its current tab.
    { "TfrmJilu", "tabs", u"表格" },
    { "TfrmJilu", "ScrollLeftButton", u"向左滚动标签" },
    { "TfrmJilu", "ScrollRightButton", u"向右滚动标签" },
    { "TfrmJilu", "btnExportCsv", u"导出 CSV…" },
    { "TfrmJilu", "btnSaveChart", u"保存图表…" },
    { "TfrmJilu", "chartPage", u"趋势图" },
    { "TfrmWhois", "captionClose", u"关闭" },
    { "TfrmWhois", "txtUrl", u"域名" },
    { "TfrmWhois", "btnCX", u"查询" },
    { "TfrmWhois", "MoWhois", u"域名注册信息" },
    { "TfrmIP", "captionClose", u"关闭" },
    { "TfrmIP", "txtIP", u"IP地址或者域名" },
    { "TfrmIP", "btnCX", u"查询" },
    { "TfrmIP", "MoIP", u"查询结果" },
    { "TfrmAbout", "captionClose", u"关闭" },
    { "TfrmAbout", "bsSkinStdLabel1", u"Marovia V 1.45  免费版" },
    { "TfrmAbout", "bsSkinStdLabel2", u"作者：Marovia 开发组" },
    { "TfrmAbout", "bsSkinStdLabel3", u"联系：见官方网站" },
    { "TfrmAbout", "bsSkinStdLabel4", u"官方网址：" },
    { "TfrmAbout", "bsSkinLinkLabel1", u"127.0.0.1:9" },
    { "TfrmUpdate", "captionClose", u"关闭" },
    { "TfrmUpdate", "bsSkinStdLabel1", u"软件有更新请下载最新版" },
    { "TfrmUpdate", "bsSkinStdLabel2", u"官方网址：" },
    { "TfrmUpdate", "bsSkinLinkLabel1", u"127.0.0.1:9" },
};

TEST_F(KeyboardTest, EveryControlHasItsAccessibleName)
{
    for (const Name& entry : kNames) {
        SCOPED_TRACE(std::string(entry.window) + "." + entry.control);
        QWidget* control = windows->control(entry.window, QString::fromLatin1(entry.control));
        // A missing control ends the whole test here, since nothing can be asked of it. A wrong
        // name is only an EXPECT, so one run reports all the wrong names.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(accessibleName(control), QString::fromUtf16(entry.name));
    }
}

// The controls of a window: the named widgets of its client area and the caption's buttons;
// the inner parts of composite widgets (viewports, a combo box's edit) carry Qt's names.
std::vector<QWidget*> controlsOf(SkinWindow* window)
{
    std::vector<QWidget*> controls;
    // findChildren goes down through all levels, so the labels and pictures inside the panels are
    // collected along with the panels themselves.
    for (QWidget* widget : window->clientArea()->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Leaves out the parts Qt makes for itself, such as the viewport named
        // qt_scrollarea_viewport, and widgets that carry no object name.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            controls.push_back(widget);
    }
    // Caption buttons are taken without looking at their names. One without an object name would
    // get into the list and then fail the search in kNames.
    for (QToolButton* button : window->captionBar()->findChildren<QToolButton*>())
        controls.push_back(button);
    return controls;
}

TEST_F(KeyboardTest, NoControlIsLeftWithoutAName)
{
    for (const auto& [windowName, window] : windows->byName) {
        for (QWidget* control : controlsOf(window)) {
            const std::string controlName = control->objectName().toStdString();
            SCOPED_TRACE(windowName + "." + controlName);
            EXPECT_FALSE(accessibleName(control).isEmpty());
            // The reverse of EveryControlHasItsAccessibleName: there each row looks for its
            // control, here each control looks for its row. Both window and control must match,
            // since names such as txtUrl and btnCX occur in several windows.
            const bool listed = std::any_of(std::begin(kNames), std::end(kNames), [&](const Name& entry) {
                return windowName == entry.window && controlName == entry.control;
            });
            EXPECT_TRUE(listed) << "a control that the table of names does not know";
        }
    }
}

TEST_F(KeyboardTest, RankDisplaysAreReadWithTheirValues)
{
    TfrmMain& main = windows->main;
    // While the label is empty its name is just AlexaRank, as kNames has it. With the text 35,821
    // the name becomes the caption, a space and the text, while the Value role gives the text
    // alone.
    QLabel* const alexaRank = lblAlexaRank(main);
    alexaRank->setText(QStringLiteral("35,821"));
    EXPECT_EQ(accessibleName(alexaRank), QStringLiteral("AlexaRank 35,821"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(alexaRank)->text(QAccessible::Value), QStringLiteral("35,821"));
    lblChinaRank(main)->setText(QStringLiteral("子网站不参与排名"));
    EXPECT_EQ(accessibleName(lblChinaRank(main)), QStringLiteral("ChinaRank 子网站不参与排名"));

    SouGouRankG(main)->setProgress(85);
    QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(SouGouRankG(main));
    // The gauge offers its number through the value interface and not as text, so a missing
    // interface has to stop the test before the next line calls through it.
    ASSERT_NE(gauge->valueInterface(), nullptr);
    EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), 85);
}

TEST_F(KeyboardTest, TrayMenuItemsAreReadByTheirCaptions)
{
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(bsPmenu(windows->main));
    ASSERT_NE(menu, nullptr);
    // Collected in child order and compared as one list, so a moved, added or missing menu item
    // fails just as a renamed one does.
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names,
        QStringList({ u"打开工具"_qs, u"查询全部站点"_qs, u"定时查询…"_qs, u"最近一次批量查询…"_qs,
            u"提醒…"_qs, u"数据源…"_qs, u"访问官网"_qs, u"关于软件"_qs, u"在线升级"_qs, u"退出程序"_qs }));
}

// ---- Tab chains ----

struct TabChain {
    // chain and tabs differ where a control has a place in Qt's focus chain but takes no focus by
    // Tab, as the panels of TfrmMain do. With n entries in tabs there are n - 1 key presses: the
    // four of TfrmIP mean three presses, the last of which wraps round to btnCX.
    const char* window;
    std::vector<QString> chain; // the window's focus chain, in order
    std::vector<QString> tabs; // where the focus goes at each Tab, from the first entry
};

const TabChain kChains[] = {
    { "TfrmMain",
        { "btnQure", "StringGD", "bsSkinPanel1", "bsSkinPanel2", "bsSkinPanel3", "bsSkinPanel4",
            "bsSkinPanel5", "txtUrl" },
        // The panels hold no focus of their own, so Tab passes them by.
        { "btnQure", "StringGD", "txtUrl", "btnQure" } },
    { "TfrmManiSite", { "MoUrl", "brnSave", "brnCanc", "btnQueryAll" },
        { "MoUrl", "brnSave", "brnCanc", "btnQueryAll", "MoUrl" } },
    // The export button waits for a site to be shown; Tab passes it by until then.
    { "TfrmJilu", { "urlList", "tabs", "btnExportCsv", "btnSaveChart", "sgLishi", "Sbar" },
        { "urlList", "tabs", "btnSaveChart", "sgLishi", "urlList" } },
    // In the whois memo Tab types a tab character, so the focus stays there.
    { "TfrmWhois", { "txtUrl", "btnCX", "MoWhois" }, { "txtUrl", "btnCX", "MoWhois", "MoWhois" } },
    { "TfrmIP", { "btnCX", "MoIP", "txtIP" }, { "btnCX", "MoIP", "txtIP", "btnCX" } },
    { "TfrmAbout", { "bsSkinLinkLabel1" }, { "bsSkinLinkLabel1", "bsSkinLinkLabel1" } },
    { "TfrmUpdate", { "bsSkinLinkLabel1" }, { "bsSkinLinkLabel1", "bsSkinLinkLabel1" } },
};

// The control of the chain that holds the focus: a combo box's edit counts as the combo box.
QString focusedControl(const std::vector<QString>& names)
{
    // Climbs from the focused widget through its parents, so the focus on an inner part is
    // credited to the nearest listed control around it.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (std::find(names.begin(), names.end(), w->objectName()) != names.end())
            return w->objectName();
    }
    // Neither text can equal an entry of the tables, so a lost or stray focus fails the comparison
    // and the message tells where the focus went.
    return QApplication::focusWidget()
        ? QStringLiteral("(other) ") + QApplication::focusWidget()->objectName()
        : QStringLiteral("(none)");
}

TEST_F(KeyboardTest, TabChainsRunInTheFormsOrder)
{
    for (const TabChain& entry : kChains) {
        SCOPED_TRACE(entry.window);
        const QWidget* first = windows->control(entry.window, entry.chain.front());
        ASSERT_NE(first, nullptr);
        std::vector<QString> seen;
        const QWidget* w = first;
        do {
            // Qt's chain links every widget of the window, inner viewports and caption buttons
            // too. Only the names in the table are noted, so the test fixes their order among
            // themselves and not what lies between them.
            if (std::find(entry.chain.begin(), entry.chain.end(), w->objectName()) != entry.chain.end())
                seen.push_back(w->objectName());
            // The chain is a ring, so the walk can start at any control and ends when it is back
            // at the first. If a listed control is missing, the loop still stops after one round
            // and the shorter list fails the comparison.
            w = w->nextInFocusChain();
        } while (w != first && seen.size() < entry.chain.size());
        EXPECT_EQ(seen, entry.chain);
    }
}

TEST_F(KeyboardTest, TabMovesTheFocusAlongTheChain)
{
    for (const TabChain& entry : kChains) {
        SCOPED_TRACE(entry.window);
        SkinWindow* window = windows->window(entry.window);
        showActive(window);
        // The Tab reason is passed because a widget may treat focus that arrives by Tab
        // differently from focus set by a click or by code.
        windows->control(entry.window, entry.tabs.front())->setFocus(Qt::TabFocusReason);
        // The first entry is read back and not assumed, so a control that refuses the focus shows
        // up at once and not as a shift in the later entries.
        std::vector<QString> seen { focusedControl(entry.tabs) };
        for (std::size_t i = 1; i < entry.tabs.size(); ++i) {
            // Each press goes to whatever holds the focus now, as a real keyboard would send it.
            // For TfrmJilu the four presses lead from urlList over tabs, btnSaveChart and sgLishi
            // back to urlList, passing by btnExportCsv and Sbar.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(focusedControl(entry.tabs));
        }
        EXPECT_EQ(seen, entry.tabs);
        window->hide();
    }
}

// ---- Enter and Escape ----

TEST_F(KeyboardTest, EscapeHidesEachSideWindowButNotTheMainWindow)
{
    showActive(&windows->main);
    for (const char* name :
        { "TfrmManiSite", "TfrmJilu", "TfrmWhois", "TfrmIP", "TfrmAbout", "TfrmUpdate" }) {
        SCOPED_TRACE(name);
        SkinWindow* window = windows->window(name);
        showActive(window);
        // A window may open with no widget focused; the key then goes to the window itself, which
        // has to handle Escape as well.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(window->isHidden());
    }
    // The main window is the counter-example: Escape goes into its site box, and the window has to
    // stay visible.
    showActive(&windows->main);
    txtUrl(windows->main)->setFocus();
    QTest::keyClick(txtUrl(windows->main), Qt::Key_Escape);
    EXPECT_TRUE(windows->main.isVisible());
}

TEST_F(KeyboardTest, AWindowOpenedFromTheToolbarTakesTheKeyboardAndEscapeGivesItBack)
{
    TfrmMain& main = windows->main;
    // The windows come straight from the globals and not through window(), so ensureBuilt is not
    // called for them here and the click has to bring up a usable window on its own.
    // bsSkinSpeedButton4 is absent because it leads to the web site and opens no window.
    const struct {
        QToolButton* button;
        SkinWindow* window;
    } opened[] = {
        { btnSite(main), frmManiSite },
        { bsSkinSpeedButton1(main), frmJilu },
        { bsSkinSpeedButton2(main), frmWhois },
        { bsSkinSpeedButton3(main), frmIP },
        { bsSkinSpeedButton5(main), frmAbout },
    };
    showActive(&main);
    for (const auto& entry : opened) {
        SCOPED_TRACE(entry.window->windowTitle().toStdString());
        entry.button->click();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == entry.window->windowHandle(); }));
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : entry.window, Qt::Key_Escape);
        // Hiding is checked at once, but the return of the keyboard to the main window is waited
        // for, since the window system decides on that later.
        EXPECT_TRUE(entry.window->isHidden());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == main.windowHandle(); }));
    }
}

TEST_F(KeyboardTest, EnterInTheSiteBoxPressesTheQueryButton)
{
    TfrmMain& main = windows->main;
    showActive(&main);
    QComboBox* const siteBox = txtUrl(main);
    siteBox->setFocus();
    siteBox->setEditText(QString());
    // An empty site box makes the query put the default site in and ask nothing.
    QTest::keyClick(siteBox, Qt::Key_Return);
    EXPECT_EQ(siteBox->currentText(), kMakerHost);
}

TEST_F(KeyboardTest, EnterInTheSiteListEditorStartsANewLineAndSavesNothing)
{
    auto* editor = static_cast<TfrmManiSite*>(windows->window("TfrmManiSite"));
    const QString sitesList = windows->context.dataFolder.sitesListPath();
    // Read before anything is typed and compared twice below, after Enter in the editor and after
    // Cancel, to show that neither touched the stored list.
    const QString before = text::readText(sitesList);
    showActive(editor);
    MoUrl(*editor)->setFocus();
    MoUrl(*editor)->setPlainText(QStringLiteral("ab.test"));
    // setPlainText leaves the cursor at the start. Without this move, Enter would put the line
    // break in front of ab.test and the text would not match.
    MoUrl(*editor)->moveCursor(QTextCursor::End);
    QTest::keyClick(MoUrl(*editor), Qt::Key_Return);
    // memoText gives line breaks as CR LF, so one Enter adds exactly the two characters at the
    // end.
    EXPECT_EQ(editor->memoText(), QStringLiteral("ab.test\r\n"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(text::readText(sitesList), before);

    // A button reached with Tab is pressed by Enter, as on the system's own dialogs.
    brnCanc(*editor)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(brnCanc(*editor), Qt::Key_Return);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(text::readText(sitesList), before);
}

TEST_F(KeyboardTest, EnterOrSpaceOnALinkOpensTheMakersSite)
{
    for (const char* name : { "TfrmAbout", "TfrmUpdate" }) {
        SCOPED_TRACE(name);
        // Both windows report to the same list, so it is emptied for each round; otherwise the
        // second round would find four addresses and not two.
        browserStarts.clear();
        SkinWindow* window = windows->window(name);
        showActive(window);
        QWidget* link = windows->control(name, QStringLiteral("bsSkinLinkLabel1"));
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space);
        // One entry for Return and one for Space: a key that does nothing, or one that opens the
        // site twice, changes the count.
        EXPECT_EQ(browserStarts, QStringList({ "http://" + kMakerHost, "http://" + kMakerHost }));
        window->hide();
    }
}

TEST_F(KeyboardTest, EscapeClosesAnOpenListBeforeTheWindow)
{
    TfrmWhois* whois = frmWhois;
    showActive(whois);
    txtUrl(*whois)->addItems({ "ab.test", "cd.test" });
    txtUrl(*whois)->setFocus();
    txtUrl(*whois)->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    // With no open list the next Escape would hide the window itself and the test would prove
    // nothing, so it stops here.
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(whois->isVisible()) << "the first Escape closes only the list";
    // The list held the keyboard until now, so the window's activation is awaited again before the
    // second Escape.
    showActive(whois);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : whois, Qt::Key_Escape);
    EXPECT_TRUE(whois->isHidden());
}

// Typed text must reach the control the window means it for, at every opening.
TEST_F(KeyboardTest, WindowsOpenWithTheFocusWhereTypingBelongs)
{
    TfrmMain& main = windows->main;
    showActive(&main);
    bsSkinSpeedButton3(main)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == frmIP->windowHandle(); }));
    // The test sets no focus itself: it checks where opening puts it. On the button the characters
    // 8.8 have no effect, so the prompt in the address box stays whole.
    EXPECT_EQ(QApplication::focusWidget(), btnCX(*frmIP));
    QTest::keyClicks(QApplication::focusWidget(), "8.8");
    EXPECT_EQ(txtIP(*frmIP)->text(), u"请输入IP地址或者域名"_qs)
        << "typing into a fresh IP window changes nothing";
    frmIP->hide();

    // The editor saved by a mouse click on its button, then opened again.
    showActive(&main);
    btnSite(main)->click();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() == frmManiSite->windowHandle(); }));
    // A mouse click can leave the focus on the save button. If the window reopened with it there,
    // the letters typed below would go to the button and be lost.
    QTest::mouseClick(brnSave(*frmManiSite), Qt::LeftButton);
    ASSERT_TRUE(frmManiSite->isHidden());
    showActive(&main);
    btnSite(main)->click();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() == frmManiSite->windowHandle(); }));
    EXPECT_EQ(QApplication::focusWidget(), MoUrl(*frmManiSite));
    QTest::keyClicks(QApplication::focusWidget(), "ef.test");
    EXPECT_TRUE(MoUrl(*frmManiSite)->toPlainText().contains("ef.test"));
    EXPECT_TRUE(frmManiSite->isVisible());
}

TEST_F(KeyboardTest, CtrlOneToSixPressTheToolbarButtonsInOrder)
{
    TfrmMain& main = windows->main;
    QToolButton* const toolbar[] = { btnSite(main), bsSkinSpeedButton1(main), bsSkinSpeedButton2(main),
        bsSkinSpeedButton3(main), bsSkinSpeedButton4(main), bsSkinSpeedButton5(main) };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        // An earlier shortcut may have opened a side window that took the keyboard, so the main
        // window is activated again in each round.
        showActive(&main);
        int clicks = 0;
        const auto counter = QObject::connect(toolbar[i], &QToolButton::clicked, [&] { ++clicks; });
        // Qt numbers the digit keys in sequence, so i = 0 gives Key_1 for btnSite and i = 5 gives
        // Key_6 for bsSkinSpeedButton5.
        QTest::keyClick(&main, Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        // A shortcut presses the button as a click does, released a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }));
        // The lambda refers to clicks, which ends with this round of the loop, so the connection
        // must not outlive it.
        QObject::disconnect(counter);
    }
}

TEST_F(KeyboardTest, TheGridReachedByTabShowsItsFocusOnACell)
{
    TfrmMain& main = windows->main;
    showActive(&main);
    StringGrid* const grid = StringGD(main);
    grid->setFocus(Qt::TabFocusReason);
    // front() on an empty list is undefined, so the count is asserted first. item(1, 1) is the
    // first cell past the heading row 0 and the caption column 0.
    ASSERT_EQ(grid->selectedItems().size(), 1);
    EXPECT_EQ(grid->selectedItems().front(), grid->item(1, 1));
}

} // namespace
