// The main window: the query run, the record line, start-up, activation, toolbar and tray.

#include "mainwindowtest.h"

#include <QClipboard>
#include <QScopeGuard>

namespace {

// Every service fails with a 404 but the PageRank service, which answers 0: a run of
// fallbacks that still records its line.
Reply onlyPageRankZero(const Request& request)
{
    // The PageRank answer is a real 0, while the zeros a run records for the other services come
    // from their failures.
    if (request.target.startsWith("/pr/"))
        return Reply::ok("<strong>0</strong>");
    return Reply::status(404);
}

// The checks sit in the server's handler, so they see the window in the middle of the run, while a
// request is pending. At request 3, for example, cells 0 to 2 must show their answers and cells 3
// to 13 must still be empty.
TEST_F(MainWindowTest, QueryRunShowsEachAnswerBeforeTheNextRequestAndRecordsTheLine)
{
    // The site has to be in the list for its run to be recorded; a site that is not listed leaves
    // no file.
    makeDataFolder("ab.test\r\n");
    open();
    serveEverything();
    server.setHandler([this](const Request&) {
        // The request being handled is already in the server's list, so the first one gets index
        // 0.
        const int index = int(server.requests().size()) - 1;
        EXPECT_EQ(queryButton->text(), "停   止") << "request " << index;
        EXPECT_FALSE(siteBox->isEnabled()) << "request " << index;
        // Fourteen cells are filled, so from request 14 on all of them must hold their answers and
        // the bound stops growing.
        for (int earlier = 0; earlier < std::min(index, 14); ++earlier)
            EXPECT_EQ(resultGrid->Cells(cellColumn(earlier), cellRow(earlier)), countAnswer(earlier))
                << "request " << index;
        for (int later = index; later < 14; ++later)
            EXPECT_EQ(resultGrid->Cells(cellColumn(later), cellRow(later)), "") << "request " << index;
        return queryRunPage(index);
    });

    query("ab.test");

    // Fourteen requests fill the cells and four more follow them.
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_TRUE(queryButton->isEnabled());
    EXPECT_TRUE(siteBox->isEnabled());
    EXPECT_FALSE(ImagePR(*window)->pixmap().isNull());
    EXPECT_TRUE(SouGouRankG(*window)->isVisibleTo(window.get()));
    EXPECT_EQ(SouGouRankG(*window)->progress(), 85);
    EXPECT_EQ(lblAlexaRank(*window)->text(), "1,234");
    EXPECT_EQ(lblChinaRank(*window)->text(), "12345");
    // The Alexa rank goes in as displayed, with its own comma and without quotes, so "1,234" takes
    // up two comma-separated places in the line.
    const QString line = QString::fromLatin1(kExpectedCounts) + ",6,85,1,234,12345,"
        + data::dateTimeText(kAfternoon, QLocale::system());
    // Comparing raw bytes also fixes the encoding, the closing CRLF and that the run wrote exactly
    // one line.
    EXPECT_EQ(fileBytes(recordFile("ab.test")), text::encodeCodePage(line + "\r\n"));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(MainWindowTest, EmptyOrMalformedSiteTextPutsTheDefaultSiteAndAsksNothing)
{
    // This host is what replaces a text that the query refuses.
    context.settings.makerHost = QStringLiteral("maker.test");
    makeDataFolder("");
    open();
    // The refused texts are an empty one, a name without a dot, one with a scheme, one with a
    // slash, one with a leading space, one with a single letter before the dot, and a numeric
    // address.
    for (const char* text :
        { "", "localhost", "http://ab.test", "ab.test/", " ab.test", "a.test", "1.2.3.4" }) {
        query(text);
        EXPECT_EQ(siteBox->currentText(), "maker.test") << text;
    }
    // Checked after the whole loop, so a single request from any of the seven texts would fail the
    // test.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MainWindowTest, ClearingHappensOnlyWhenTheFirstCellHoldsText)
{
    makeDataFolder("");
    open();
    serveEverything();
    query("ab.test");
    // Clearing depends on this cell, so without text here the next query would clear nothing and
    // the checks after it would prove nothing.
    ASSERT_EQ(resultGrid->Cells(1, 1), countAnswer(0));

    query("not a domain"); // clears, then stops
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(resultGrid->Cells(cellColumn(index), cellRow(index)), "");
    EXPECT_FALSE(ImagePR(*window)->isVisibleTo(window.get()));
    EXPECT_FALSE(SouGouRankG(*window)->isVisibleTo(window.get()));
    EXPECT_EQ(lblAlexaRank(*window)->text(), "");

    // With cell (1, 1) empty nothing is cleared: a value in another cell stays
    // until the run overwrites it.
    resultGrid->setCells(2, 7, "stale");
    // The same condition covers the labels outside the grid, so this value must survive along with
    // the cell's.
    lblChinaRank(*window)->setText("stale");
    // An empty text ends the query before any request, so no answer can overwrite the two stale
    // values.
    query("");
    EXPECT_EQ(resultGrid->Cells(2, 7), "stale");
    EXPECT_EQ(lblChinaRank(*window)->text(), "stale");
}

// Everything painted on one widget since the recorder was made.
class PaintRecorder : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a recorder can be replaced
    // while the watched widget lives on.
    explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Regions are added up, so an area counts as painted even if several small paint events
        // covered it between them.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the widget still paints itself as usual.
        return false;
    }
    // In the coordinates of the watched widget; rectangles compared with it must use the same
    // ones.
    QRegion painted;
};

TEST_F(MainWindowTest, AnswersAndTheClearingArePaintedAtOnce)
{
    makeDataFolder("");
    open();
    // A hidden widget gets no paint events, so the window has to be on the screen for the recorder
    // to see anything.
    window->show();
    serveEverything();
    StringGrid* grid = resultGrid;
    // visualItemRect answers in viewport coordinates, which match a recorder set on the viewport.
    // Note the order of arguments: item() takes the row first, while Cells() takes the column
    // first.
    auto cellRect
        = [grid](int index) { return grid->visualItemRect(grid->item(cellRow(index), cellColumn(index))); };
    auto recorder = std::make_unique<PaintRecorder>(grid->viewport());
    // The handler runs while the query waits, so a cell found painted here was drawn during the
    // run and not after it had ended. The recorder is captured by reference.
    server.setHandler([&](const Request&) {
        const int index = int(server.requests().size()) - 1;
        for (int earlier = 0; earlier < std::min(index, 14); ++earlier)
            EXPECT_TRUE(recorder->painted.contains(cellRect(earlier))) << "request " << index;
        return queryRunPage(index);
    });
    query("ab.test");

    // The clearing is on the screen before the handler returns, not at the next pass of
    // the event loop.
    recorder = std::make_unique<PaintRecorder>(grid->viewport());
    // Nothing runs the event loop between this call and the checks, so the paint events must have
    // been delivered inside the query itself. The fresh recorder starts empty, which keeps the
    // paints of the first run from counting.
    query("not a domain");
    for (int index = 0; index < 14; ++index)
        EXPECT_TRUE(recorder->painted.contains(cellRect(index))) << index;
}

TEST_F(MainWindowTest, ClearingIsOnTheScreenBeforeTheRunsFirstRequest)
{
    makeDataFolder("");
    open();
    window->show();
    serveEverything();
    // The first run fills the grid and shows the picture, so that the second one has something to
    // clear.
    query("ab.test");

    StringGrid* grid = resultGrid;
    PaintRecorder onGrid(grid->viewport());
    // geometry() is relative to the parent widget, so the picture's area is looked for in what the
    // panel painted. Once the picture is hidden, it is the panel that repaints that area.
    PaintRecorder onPicture(bsSkinPanel1(*window));
    // The server's list still holds the requests of the first run, so the second run needs a count
    // of its own to start from 0.
    int index = 0;
    server.setHandler([&](const Request&) {
        // Checked at the first request, because later paints of the grid may come from new answers
        // instead of the clearing.
        if (index == 0) {
            for (int cell = 0; cell < 14; ++cell) {
                const QRect rect = grid->visualItemRect(grid->item(cellRow(cell), cellColumn(cell)));
                EXPECT_TRUE(onGrid.painted.contains(rect)) << cell;
            }
            EXPECT_TRUE(onPicture.painted.contains(ImagePR(*window)->geometry())) << "the hidden picture";
        }
        const int current = index++;
        return queryRunPage(current);
    });
    query("ab.test");
    // Two full runs of 18 requests each.
    EXPECT_EQ(server.requests().size(), 36u);
}

TEST_F(MainWindowTest, ListedTwiceGivesTwoLinesAndOtherSitesNone)
{
    // Three entries, of which two match "ab.test" exactly. AB.TEST differs in case and adds no
    // line, so the run writes two.
    makeDataFolder("ab.test\r\nAB.TEST\r\nab.test\r\n");
    open();
    serveEverything();
    query("ab.test");
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 2);

    // The failures do not matter here: a run with failed answers still records a line for a listed
    // site, so a missing file shows that the site was not matched.
    server.setHandler([](const Request&) { return Reply::status(404); });
    query("cd.test");
    query("Ab.test");
    EXPECT_FALSE(QFile::exists(recordFile("cd.test")));
    EXPECT_FALSE(QFile::exists(recordFile("Ab.test")));
}

TEST_F(MainWindowTest, MidnightGivesTheDateAlone)
{
    makeDataFolder("ab.test");
    // Half a second past midnight: the milliseconds must not bring the time of day back into the
    // text.
    clock = QDateTime(QDate(2026, 12, 21), QTime(0, 0, 0, 500));
    // Requests to the maker's host then reach the test server and get the handler's answers.
    context.settings.makerHost = server.hostPort();
    open();
    server.setHandler(onlyPageRankZero);
    query("ab.test");
    const QString date = QLocale::system().toString(QDate(2026, 12, 21), QLocale::ShortFormat);
    // The fourteen counts are written as seven pairs, each 0/0 after the failures. Then come the
    // PageRank 0 that was answered, three zeros for the other failed values, and the date.
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
        QStringList { "0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0," + date });
}

// Before any run there are no answers: every count, rank and label place stays empty.
TEST_F(MainWindowTest, EmptyAnswersLeaveTheirPlacesEmpty)
{
    makeDataFolder("ab.test");
    open();
    siteBox->setEditText("ab.test");
    // Called without a run, so the argument is the one value given: it becomes the field after the
    // seven pairs. The field after it is a number and reads 0, while the last two are texts and
    // stay empty.
    window->SaveToFile("3");
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
        QStringList { "/,/,/,/,/,/,/,3,0,,," + data::dateTimeText(kAfternoon, QLocale::system()) });
}

// The line holds what the run answered, whatever the display shows by the time it is written.
TEST_F(MainWindowTest, TheRecordLineHoldsTheRunsAnswersNotTheDisplay)
{
    makeDataFolder("ab.test");
    serveEverything();
    open();
    query("ab.test");
    // The display is changed in three places, a cell, a label and the progress, so that a line
    // built from any of them would differ from the run's own.
    resultGrid->setCells(1, 1, "5");
    lblAlexaRank(*window)->setText("");
    SouGouRankG(*window)->setProgress(3);
    window->SaveToFile("6");
    const QString line = QString::fromLatin1(kExpectedCounts) + ",6,85,1,234,12345,"
        + data::dateTimeText(kAfternoon, QLocale::system());
    // The run wrote the first line and the direct call appended the second. The clock stands
    // still, so even their times agree.
    EXPECT_EQ(text::readLines(recordFile("ab.test")), (QStringList { line, line }));
}

TEST_F(MainWindowTest, AnUnwritableRecordFileIsReportedAndTheRunEnds)
{
    makeDataFolder("ab.test");
    // The sites list stays in place. The test relies on the start leaving the record folder
    // missing in that case, so that the write at the end of the run fails.
    QDir(context.dataFolder.recordFolderPath()).removeRecursively();
    context.settings.makerHost = server.hostPort();
    open();
    server.setHandler(onlyPageRankZero);
    query("ab.test");
    // Stops here if there is no box, since first() must not be called on an empty list.
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.first().contains("ab.test.txt")) << errorBoxes.first().toStdString();
    // The failed write comes at the end of the run, and the button and the box must be usable
    // again in spite of it.
    EXPECT_TRUE(queryButton->isEnabled());
    EXPECT_TRUE(siteBox->isEnabled());
}

TEST_F(MainWindowTest, FirstStartMakesTheDataFolderAndAnEmptySitesList)
{
    open();
    EXPECT_TRUE(QFileInfo(context.dataFolder.recordFolderPath()).isDir());
    EXPECT_EQ(fileBytes(context.dataFolder.sitesListPath()), QByteArray());
    // A null and an empty QByteArray compare equal, so the existence of the file is checked on its
    // own.
    EXPECT_TRUE(QFile::exists(context.dataFolder.sitesListPath()));
    EXPECT_EQ(siteBox->count(), 0);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(MainWindowTest, DataFolderWithoutSitesListGetsAnEmptyOne)
{
    QDir().mkpath(context.dataFolder.folderPath());
    // A file the program knows nothing about, to show that completing the folder leaves its
    // contents alone.
    writeFile(context.dataFolder.folderPath() + "/keep.txt", "x");
    open();
    EXPECT_TRUE(QFile::exists(context.dataFolder.sitesListPath()));
    EXPECT_EQ(fileBytes(context.dataFolder.folderPath() + "/keep.txt"), "x");
    EXPECT_TRUE(QFileInfo(context.dataFolder.recordFolderPath()).isDir());
}

TEST_F(MainWindowTest, SitesListIsReadWithEachByteOrderMark)
{
    // Each list holds the same two entries, the last without a line end. Three start with a byte
    // order mark and the fourth has none, so it must be read in the code page. The UTF-8 literal
    // is split after its mark because the hex escape would otherwise take the "a" of "a.test" as
    // another digit.
    const struct {
        const char* name;
        QByteArray bytes;
    } lists[] = {
        { "utf-16le", QByteArray("\xFF\xFE") + text::encode(u"a.test\r\n好", QStringConverter::Utf16LE) },
        { "utf-16be", QByteArray("\xFE\xFF") + text::encode(u"a.test\r\n好", QStringConverter::Utf16BE) },
        { "utf-8",
            "\xEF\xBB\xBF"
            "a.test\r\n"
                + u"好"_qs.toUtf8() },
        { "code page", "a.test\r\n" + text::encodeCodePage(u"好"_qs) },
    };
    for (const auto& list : lists) {
        makeDataFolder(list.bytes);
        open();
        // The entries are read by index next, so a wrong count ends the test at this point.
        ASSERT_EQ(siteBox->count(), 2) << list.name;
        EXPECT_EQ(siteBox->itemText(0), "a.test") << list.name;
        EXPECT_EQ(siteBox->itemText(1), u"好"_qs) << list.name;
        // A QComboBox makes the first item added to an empty list current, so the text must be
        // emptied or restored after loading.
        EXPECT_EQ(siteBox->currentText(), "") << list.name;
    }
}

// A save killed before its final rename leaves its temporary beside the file. The start
// removes such leftovers of its own saves, once they are a minute old, and nothing else.
TEST_F(MainWindowTest, StartRemovesLeftoversOfInterruptedSaves)
{
    makeDataFolder("ab.test\r\n");
    const QString folder = context.dataFolder.folderPath() + QLatin1Char('/');
    const QString records = context.dataFolder.recordFolderPath() + QLatin1Char('/');
    const struct {
        QString path;
        // Counted back from kAfternoon, not from the real time. The cases at 61 and 30 seconds lie
        // on either side of the one-minute limit.
        int ageSeconds;
        bool removed;
    } files[] = {
        { folder + "website.txt.marovia-tmp-vrcBIl", 120, true },
        { records + "ab.test.txt.marovia-tmp-Q0x9Zk", 61, true },
        { folder + "website.txt.marovia-tmp-a1b2c3", 30, false }, // a save that may still be running
        { folder + "website.txt.bak", 120, false },
        { folder + "website.txt.vrcBIl", 120, false }, // a name a user may give a file
        { records + "ab.test.txt.backup", 120, false },
        { folder + "notes.txt.marovia-tmp-vrcBIl", 120, false }, // no save of ours writes it there
        { records + "ab.test.txt.vrc-Il", 120, false },
        { records + "ab.test.txt", 120, false },
        { base.path() + "/website.txt.vrcBIl", 120, false },
    };
    for (const auto& file : files) {
        writeFile(file.path, "x");
        QFile handle(file.path);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        // The time is set after the contents are written, since writing would move it to the
        // present. QFile can set it only while the file is open.
        ASSERT_TRUE(
            handle.setFileTime(kAfternoon.addSecs(-file.ageSeconds), QFileDevice::FileModificationTime));
    }
    open();
    for (const auto& file : files)
        EXPECT_EQ(QFile::exists(file.path), !file.removed) << file.path.toStdString();
    // The cleaning leaves the list itself whole: its one entry is loaded after it.
    EXPECT_EQ(siteBox->count(), 1);
}

TEST_F(MainWindowTest, ActivationReloadsTheListAndKeepsTheTypedText)
{
    makeDataFolder("a.test");
    open();
    siteBox->setEditText("typed.test");
    // The list changes on the disk behind the open window, from one entry to three, and the next
    // activation has to pick that up.
    writeFile(context.dataFolder.sitesListPath(), "x.test\r\ny.test\r\nz.test\r\n");
    window->FormActivate();
    ASSERT_EQ(siteBox->count(), 3);
    EXPECT_EQ(siteBox->itemText(2), "z.test");
    EXPECT_EQ(siteBox->currentText(), "typed.test");
}

TEST_F(MainWindowTest, ActivationWithoutSitesListShowsOneBoxAndAnEmptyList)
{
    makeDataFolder("a.test");
    open();
    QFile::remove(context.dataFolder.sitesListPath());
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    // Showing and activating the window may already have reported the missing list. Those boxes
    // are dropped so that the count below belongs to the one direct call.
    errorBoxes.clear();
    runReportingErrors(context.services, [this] { window->FormActivate(); });
    EXPECT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(siteBox->count(), 0);
}

TEST(Placement, BottomRightCornerSitsFiftyPixelsFromTheScreens)
{
    // Each coordinate is the screen's size less the window's and the margin: 1920 - 185 - 50 =
    // 1685 and 1080 - 380 - 50 = 650.
    EXPECT_EQ(bottomRightPlacement(QSize(1920, 1080), QSize(185, 380), QSize(50, 50)), QPoint(1685, 650));
}

TEST_F(MainWindowTest, BrowserAddressesOfToolbarGridAndTray)
{
    context.settings.makerHost = QStringLiteral("maker.test");
    makeDataFolder("");
    open();
    bsSkinSpeedButton4(*window)->click();
    window->StringGDDblClick(); // nothing with an empty site box
    // The text goes into the address as typed, with none of the checks a query makes. Percent
    // encoding turns the space into %20, & into %26 and = into %3D, so the text cannot add a
    // parameter of its own.
    siteBox->setEditText(" ab.test&x=1");
    bsSkinSpeedButton4(*window)->click();
    window->StringGDDblClick();
    trayItem(*window, "N7")->trigger();
    trayItem(*window, "N9")->trigger();
    // Six actions give five addresses, because the first double click finds an empty box. The two
    // tray items use the bare address even though the box holds text.
    EXPECT_EQ(addresses,
        (QStringList { "http://maker.test", "http://maker.test/?domain=%20ab.test%26x%3D1",
            "http://maker.test/?domain=%20ab.test%26x%3D1", "http://maker.test", "http://maker.test" }));
}

// With no browser to start, each start says so and shows the address to copy.
TEST_F(MainWindowTest, ABrowserThatCannotStartIsReportedWithItsAddress)
{
    context.settings.makerHost = QStringLiteral("maker.test");
    makeDataFolder("");
    open();
    // Replaced after the window was opened, which works because the window looks the service up in
    // the context at the time of the call. Returning false reports that no browser started.
    context.services.startBrowser = [this](const QString& address, quintptr) {
        addresses << address;
        return false;
    };
    QStringList reported;
    context.services.reportBrowserFailure = [&](QWidget*, const QString& address) { reported << address; };
    siteBox->setEditText("ab.test");
    bsSkinSpeedButton4(*window)->click();
    window->StringGDDblClick();
    trayItem(*window, "N7")->trigger();
    trayItem(*window, "N9")->trigger();
    // One report for each start, in the same order and with the same address.
    EXPECT_EQ(reported, addresses);
    EXPECT_EQ(reported,
        (QStringList { "http://maker.test/?domain=ab.test", "http://maker.test/?domain=ab.test",
            "http://maker.test", "http://maker.test" }));
}

// The box is used from the keyboard: the address has the focus, selected, so Ctrl+C copies
// it; Tab reaches 复制网址, which copies it as well; Enter closes the box.
TEST_F(MainWindowTest, TheBrowserFailureBoxHandsTheAddressToTheKeyboard)
{
    const QString address = QStringLiteral("http://maker.test/?domain=ab.test");
    bool checked = false;
    // The box blocks in its own event loop, so the checks are queued beforehand and run inside
    // that loop once it is open.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // A failed ASSERT leaves just this lambda. Without the guard the box would then stay open
        // and the test would never return from it.
        const auto closed = qScopeGuard([] {
            if (QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
        });
        EXPECT_EQ(box->windowTitle(), "Marovia");
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [](QLabel* l) { return l->text() == u"无法启动浏览器。请复制下面的网址，在浏览器中打开："_qs; }));
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(field, nullptr) << "the address field has the focus";
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->text(), address);
        EXPECT_EQ(field->selectedText(), address);

        // Emptied before each copy, so that the address found afterwards can only come from the
        // step being tested.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(field, Qt::Key_Tab);
        auto* copy = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(copy, nullptr) << "Tab leaves the address field";
        EXPECT_EQ(copy->text(), u"复制网址"_qs);
        QTest::keyClick(copy, Qt::Key_Space);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
        EXPECT_TRUE(box->isVisible()) << "copying leaves the box open";

        // After this key the box should be gone, and the guard finds nothing left to close.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        checked = true;
    });
    showBrowserFailureBox(nullptr, address);
    // Still false if an ASSERT in the lambda returned early or the lambda did not run.
    EXPECT_TRUE(checked);
}

TEST_F(MainWindowTest, TrayMenuMakesAFurtherAboutWindowThatTheToolbarShows)
{
    makeDataFolder("");
    open();
    frmAbout = new TfrmAbout(context, window.get());
    TfrmAbout* first = frmAbout;
    trayItem(*window, "N8")->trigger();
    // The menu item has put a new window into frmAbout, so the pointer is read again. Both windows
    // are children of the main window, which deletes them.
    TfrmAbout* second = frmAbout;
    ASSERT_NE(first, second);
    EXPECT_EQ(second->parentWidget(), window.get());
    EXPECT_TRUE(second->isVisible());
    second->hide();
    // The toolbar goes through frmAbout as it stands now, so it shows the second window and the
    // first stays hidden.
    bsSkinSpeedButton5(*window)->click();
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(MainWindowTest, CloseRequestHidesTheWindowWhenThereIsATray)
{
    makeDataFolder("");
    open();
    // Set by hand, so the result does not depend on whether the desktop running the test has a
    // tray.
    window->setTrayAvailable(true);
    window->show();
    // close() returns false when the window refuses the close event; here it hides instead of
    // closing.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    trayItem(*window, "N6")->trigger();
    EXPECT_TRUE(window->isVisible());
}

// "打开工具" and a double click on the icon both restore a minimised window.
TEST_F(MainWindowTest, TrayOpenAndADoubleClickRestoreAMinimisedWindow)
{
    makeDataFolder("");
    open();
    window->showMinimized();
    // The signal is emitted directly, so no real icon has to be clicked.
    emit bsTrayIcon(*window)->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    window->showMinimized();
    // A request for the context menu is not a double click and must leave the window minimised.
    emit bsTrayIcon(*window)->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(window->isMinimized());
    trayItem(*window, "N6")->trigger();
    EXPECT_FALSE(window->isMinimized());
    window->hide();
    emit bsTrayIcon(*window)->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, EveryCloseRequestHidesTheWindowAndChecksForAnUpdate)
{
    makeDataFolder("");
    context.settings.makerHost = server.hostPort();
    open();
    window->setTrayAvailable(true);
    frmUpdate = new TfrmUpdate(context, window.get());
    server.setHandler([](const Request&) { return Reply::ok("1.5"); });
    for (int close = 1; close <= 3; ++close) {
        window->show();
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(window->isVisible());
        // The check goes on after close() has returned, so the test runs the event loop until it
        // is done.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isCheckingForUpdate(); }));
        EXPECT_TRUE(frmUpdate->isVisible()) << "close " << close;
        // Hidden again, so that each further close has to show the update window itself.
        frmUpdate->hide();
    }
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests().back().target, "/version.html");
    EXPECT_EQ(server.requests().back().header("User-Agent"), net::kDefaultUserAgent);

    // 1.5 counted as newer than the program and 1.4 does not, so this check ends without showing
    // the update window.
    server.setHandler([](const Request&) { return Reply::ok("1.4"); });
    window->show();
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isCheckingForUpdate(); }));
    EXPECT_FALSE(frmUpdate->isVisible());
    EXPECT_FALSE(window->isVisible());
}

// Brought back from the tray and closed while the version page is still pending: that
// close hides the window too and makes its own request.
TEST_F(MainWindowTest, ACloseWhileTheCheckWaitsHidesTheWindowAndChecksAgain)
{
    makeDataFolder("");
    context.settings.makerHost = server.hostPort();
    open();
    window->setTrayAvailable(true);
    frmUpdate = new TfrmUpdate(context, window.get());
    bool closedAgain = false;
    server.setHandler([&](const Request&) {
        // Limited to the first request. The second close makes a request too, and would otherwise
        // queue yet another close.
        if (server.requests().size() == 1) {
            // Queued so that it runs after the handler has returned, while the 200 ms hold still
            // keeps the first check waiting.
            QTimer::singleShot(0, window.get(), [&] {
                trayItem(*window, "N6")->trigger();
                closedAgain = !window->close();
            });
        }
        return Reply::steps().wait(200).send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n1.5").close();
    });
    window->show();
    window->close();
    // Both conditions are needed: the check might not be pending yet, or the second close might
    // still be to come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedAgain && !window->isCheckingForUpdate(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(frmUpdate->isVisible());
}

// 退出程序, or a close where there is no tray, while a fetch of the run waits: the program
// ends at once, asks nothing more and records nothing for the unfinished run.
class QuitTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void quit()
    {
        if (GetParam()) {
            trayItem(*window, "N10")->trigger();
        } else {
            // With a tray the close would merely hide the window; without one it ends the program.
            window->setTrayAvailable(false);
            window->close();
        }
    }
};

// The held answer comes after this long, or never when the fetch was abandoned.
constexpr int kHeldMs = 5000;

TEST_P(QuitTest, DuringAWaitingFetchEndsTheProgramAtOnce)
{
    makeDataFolder("ab.test");
    open();
    window->show();
    serveEverything();
    bool quitChosen = false;
    server.setHandler([&](const Request&) {
        const int index = int(server.requests().size()) - 1;
        // Requests 0 to 2 are answered normally and the fourth is held, so exactly four requests
        // may have arrived by the end.
        if (index < 3)
            return queryRunPage(index);
        QTimer::singleShot(0, window.get(), [&] {
            quitChosen = true;
            quit();
        });
        return Reply::steps().wait(kHeldMs).reset();
    });
    QSignalSpy quitting(window.get(), &TfrmMain::quitting);
    siteBox->setEditText("ab.test");
    // click() does not return until the run ends, so it is queued to happen inside exec(), the
    // loop that the quit has to end.
    QTimer::singleShot(0, queryButton, &QPushButton::click);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(quitChosen);
    // Had the program waited for the held answer, at least kHeldMs would have passed.
    EXPECT_LT(elapsed.elapsed(), kHeldMs) << "the held fetch was abandoned";
    EXPECT_EQ(server.requests().size(), 4u) << "no request after the quit";
    // The site is listed, so a run carried to its end would have written this file.
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(quitting.count(), 1);
    EXPECT_FALSE(window->isQueryRunning());
}

// Runs the test once for each way of quitting: true takes the tray item and false the close
// without a tray.
INSTANTIATE_TEST_SUITE_P(TrayOrClose, QuitTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "TrayItem" : "CloseWithoutTray"; });

// The reason of a failed answer shows in the line under the grid while the failed cell or
// display has the keyboard focus; a click on a cell shows no line.
TEST_F(MainWindowTest, TheFocusedFailuresReasonShowsUnderTheGrid)
{
    makeDataFolder("ab.test");
    context.settings.makerHost = server.hostPort();
    open();
    server.setHandler(onlyPageRankZero);
    query("ab.test");
    // Keyboard focus needs an active window, so the window is shown and activated before the keys
    // are sent.
    showActive();
    auto* line = window->findChild<QLabel*>(QStringLiteral("lblFocusReason"));
    ASSERT_NE(line, nullptr);
    const QString firstReason = resultGrid->cellFailure(1, 1);
    ASSERT_FALSE(firstReason.isEmpty());
    // The cell has already failed, but without the focus its reason stays out of sight.
    EXPECT_TRUE(line->isHidden());
    // Remembered because the panel moves down for the line and must come back to exactly this
    // place.
    const int panelTop = bsSkinPanel1(*window)->y();

    queryButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(queryButton, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), resultGrid);
    EXPECT_TRUE(line->isVisibleTo(window.get()));
    EXPECT_EQ(line->text(), firstReason);
    EXPECT_GT(line->y(), resultGrid->geometry().bottom());
    EXPECT_GE(bsSkinPanel1(*window)->y(), line->geometry().bottom()) << "the ranks make room for the line";

    // One cell to the right is column 2 of the same row, and cellFailure takes the column first.
    QTest::keyClick(resultGrid, Qt::Key_Right);
    EXPECT_EQ(line->text(), resultGrid->cellFailure(2, 1));

    // Tab leaves the grid instead of moving on to its next cell.
    QTest::keyClick(resultGrid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), SouGouRankG(*window)) << "a failed display takes the Tab";
    EXPECT_EQ(line->text(), SouGouRankG(*window)->toolTip());
    EXPECT_FALSE(line->text().isEmpty());

    queryButton->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(bsSkinPanel1(*window)->y(), panelTop);

    const QRect cell = resultGrid->visualItemRect(resultGrid->item(1, 1));
    // An item view gets its mouse events through the viewport, so the click goes there, in the
    // viewport's coordinates.
    QTest::mouseClick(resultGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    // The grid does take the focus from the click, so the hidden line shows that the way the focus
    // arrived makes the difference.
    EXPECT_EQ(QApplication::focusWidget(), resultGrid);
    EXPECT_TRUE(line->isHidden()) << "nothing changes for the mouse";
    EXPECT_EQ(bsSkinPanel1(*window)->y(), panelTop);
}

} // namespace
