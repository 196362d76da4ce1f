// The "数据源…" window: the choice it keeps, the state of sources.json it tells, its errors
// after 应用, the data folder it opens and the snapshot setting it switches.

#include "ManiSite/ManiSite.h"
#include "common/appcontext.h"
#include "common/appservices.h"
#include "lookups/sources/builtinsources.h"
#include "lookups/sources/sourcechoice.h"
#include "lookups/sources/sourcedefinition.h"
#include "mainFrm/mainFrm.h"
#include "sources/sources.h"
#include "support/files.h"
#include "support/mainwindowcontrols.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::forms;

namespace {

// The tests work the real dialog through its controls and read the outcome from the shared
// Settings, from sources.ini and from the dialog's own texts. Everything lies in a temporary
// folder, and the first load finds no sources.json, so a test starts from the described built-in
// set. A test that needs a file writes it and then has it read, either with the apply button or by
// calling load again. The start-up tests pass that load's result to tellSourcesAtStart, and the
// last test reaches the dialog through the global frmSources.
class SourcesDialogTest : public ::testing::Test {
protected:
    SourcesDialogTest()
        : sources(settings, data::DataFolder(folder.path()),
            lookups::SourceChoiceStore(folder.filePath(QStringLiteral("sources.ini"))))
    {
        // Records the address instead of starting a browser, and reports success to the caller.
        services.startBrowser = [this](const QString& address, quintptr) {
            opened << address;
            return true;
        };
        // writeFile creates no directories, so the folder for sources.json must be there before a
        // test writes the file.
        QDir().mkpath(folder.filePath(QStringLiteral("kavix")));
        sources.load();
    }

    // The ASSERT macros need a function returning void, so a missing control is reported by name
    // with EXPECT and null is still returned.
    template <typename Control> Control* control(const char* name)
    {
        auto* found = dialog().findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Built on first use, so a test can replace a service or write a file before the window
    // exists.
    TfrmSources& dialog()
    {
        if (!dialog_)
            dialog_ = std::make_unique<TfrmSources>(services, sources);
        return *dialog_;
    }
    QString userFile() const { return folder.filePath(QStringLiteral("kavix/sources.json")); }

    // Member order counts: folder and settings come before sources, which is constructed from
    // them, and dialog_ comes last so that it is destroyed while the services and sources it was
    // given still exist.
    QTemporaryDir folder;
    Settings settings;
    lookups::SourcesInUse sources;
    AppServices services;
    QStringList opened;
    std::unique_ptr<TfrmSources> dialog_;
};

TEST_F(SourcesDialogTest, ShowsTheDescribedSetAndNoFileAtFirst)
{
    dialog().show();
    EXPECT_TRUE(control<QRadioButton>("rbDescribed")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("rbToday")->isChecked());
    EXPECT_EQ(control<QRadioButton>("rbToday")->text(),
        QStringLiteral("今日网络数据源（实验，2026-12-21 编写，未经实地核对）"));
    EXPECT_FALSE(control<QCheckBox>("cbSnapshots")->isChecked());
    EXPECT_TRUE(dialog().fileStatusText().contains(QStringLiteral("没有 sources.json")))
        << dialog().fileStatusText().toStdString();
    // A child of a hidden window is never visible, so this check says something only because the
    // dialog was shown first.
    EXPECT_FALSE(control<QPlainTextEdit>("MoErrors")->isVisible());
}

TEST_F(SourcesDialogTest, ApplyingTodaysSetPutsItIntoTheSettingsAndKeepsTheChoice)
{
    dialog().show();
    control<QRadioButton>("rbToday")->setChecked(true);
    control<QCheckBox>("cbSnapshots")->setChecked(true);
    control<QPushButton>("btnApply")->click();
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_TRUE(settings.sources);
    EXPECT_EQ(settings.sources, lookups::builtInSources(lookups::BuiltInSet::Today));
    EXPECT_TRUE(settings.keepAnswer);
    // A new store reads sources.ini from disk, so this proves the choice was written and not just
    // remembered by the dialog.
    const lookups::SourceChoice kept
        = lookups::SourceChoiceStore(folder.filePath(QStringLiteral("sources.ini"))).load();
    EXPECT_EQ(kept.set, lookups::BuiltInSet::Today);
    EXPECT_TRUE(kept.snapshots);

    dialog().show();
    EXPECT_TRUE(control<QRadioButton>("rbToday")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbSnapshots")->isChecked());
}

TEST_F(SourcesDialogTest, ApplyingRereadsTheFileAndShowsItsErrors)
{
    dialog().show();
    // The request stands on the fifth line of this text, counting the opening brace as the first;
    // the error is expected to name that line.
    const QByteArray broken = "{\n  \"format\": 1,\n  \"lookups\": {\n    \"BaiduSiteCount\": {\n"
                              "      \"request\": { \"scheme\": \"gopher\" }\n    }\n  }\n}\n";
    // Written after the fixture's load and after the dialog is shown, so the errors can only come
    // from the reread on apply.
    marovia::testing::writeFile(userFile(), broken);
    control<QPushButton>("btnApply")->click();
    EXPECT_TRUE(dialog().isVisible()) << "the errors stay in view";
    EXPECT_TRUE(dialog().fileStatusText().contains(QStringLiteral("有错误")))
        << dialog().fileStatusText().toStdString();
    const QString errors = dialog().errorsText();
    EXPECT_TRUE(errors.contains(QStringLiteral("第 5 行"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("lookups.BaiduSiteCount.request.scheme")))
        << errors.toStdString();
    EXPECT_TRUE(control<QPlainTextEdit>("MoErrors")->isVisible());
    // One bad value keeps the whole file out: the built-in set stays in use unchanged.
    EXPECT_EQ(settings.sources, lookups::builtInSources(lookups::BuiltInSet::Described));
    EXPECT_EQ(marovia::testing::fileBytes(userFile()), broken) << "the file is never rewritten";

    // Mended, the file is used at the next 应用.
    marovia::testing::writeFile(userFile(),
        "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\"request\": {\"scheme\": \"https\"}}}}");
    control<QPushButton>("btnApply")->click();
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_TRUE(settings.sources);
    // The file gives only the scheme for this lookup, and the value shows up in the set in use.
    EXPECT_EQ(
        settings.sources->find(QStringLiteral("BaiduSiteCount"))->request.scheme, QStringLiteral("https"));
    // A successful apply closed the window, so it is shown again to read the new status.
    dialog().show();
    EXPECT_TRUE(dialog().fileStatusText().contains(QStringLiteral("正在使用")))
        << dialog().fileStatusText().toStdString();
}

TEST_F(SourcesDialogTest, CancelKeepsTheChoiceAsItWas)
{
    dialog().show();
    control<QRadioButton>("rbToday")->setChecked(true);
    control<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(settings.sources, lookups::builtInSources(lookups::BuiltInSet::Described));
    // Showing the same window again must bring back the choice in use, not the button left checked
    // before cancelling.
    dialog().show();
    EXPECT_TRUE(control<QRadioButton>("rbDescribed")->isChecked());
}

TEST_F(SourcesDialogTest, OpensTheDataFolder)
{
    dialog().show();
    control<QPushButton>("btnOpenFolder")->click();
    // Comparing the whole list also proves that the browser was asked exactly once.
    EXPECT_EQ(
        opened, QStringList { QUrl::fromLocalFile(folder.filePath(QStringLiteral("kavix"))).toString() });
}

TEST_F(SourcesDialogTest, EveryTextFitsItsControl)
{
    dialog().show();
    for (const char* name : { "rbDescribed", "rbToday", "cbSnapshots", "lblSet" }) {
        auto* widget = control<QWidget>(name);
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
    }
    // A button may be up to 16 pixels narrower than its size hint: with a hint of 90, a width of
    // 74 still passes.
    for (auto* button : dialog().findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width() - 16) << button->objectName().toStdString();
}

// At start a broken sources.json gets one error box naming the file, the line and the key
// path; the program goes on with the built-in set and leaves the file as it is.
TEST_F(SourcesDialogTest, AtStartABrokenFileGivesOneMessage)
{
    const QByteArray broken = "{\n  \"format\": 1,\n  \"lookups\": {\n    \"BaiduSiteCount\": {\n"
                              "      \"request\": { \"target\": \"/s?wd=\" }\n    }\n  }\n}\n";
    marovia::testing::writeFile(userFile(), broken);
    std::vector<std::pair<MessageKind, QString>> shown;
    // The lambda writes to a local vector, so it may be called only while this test body runs.
    services.showMessage = [&](MessageKind kind, const QString& text) { shown.emplace_back(kind, text); };

    tellSourcesAtStart(sources.load(), services);
    // Stops here on a wrong count, because the first entry is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, MessageKind::Error);
    const QString& text = shown[0].second;
    // The message shows the path with the platform's separators, so the expected path is converted
    // too.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(userFile()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sources.json 第 5 行：lookups.BaiduSiteCount.request.target")))
        << text.toStdString();
    EXPECT_EQ(settings.sources, lookups::describedSources());
    EXPECT_EQ(marovia::testing::fileBytes(userFile()), broken);
}

TEST_F(SourcesDialogTest, AtStartAGoodFileOrNoneSaysNothing)
{
    std::vector<QString> shown;
    services.showMessage = [&](MessageKind, const QString& text) { shown.push_back(text); };
    tellSourcesAtStart(sources.load(), services);
    marovia::testing::writeFile(
        userFile(), R"({"format": 1, "lookups": {"BingSiteCount": {"retired": true}}})");
    // The second load sees a valid file. Both calls add to the same list, so one check at the end
    // covers the case without a file and the case with a good one.
    tellSourcesAtStart(sources.load(), services);
    EXPECT_TRUE(shown.empty());
    // Shows that the file was really taken into use, so the silence does not come from its being
    // ignored.
    EXPECT_TRUE(settings.sources->find(QStringLiteral("BingSiteCount"))->retired);
}

TEST_F(SourcesDialogTest, TheTrayMenuAndTheEditorOpenIt)
{
    const AppContext context { Settings {}, data::DataFolder(folder.path()) };
    TfrmMain window(context);
    // Both menu items are expected to open the window this global points to. It is cleared at the
    // end because the fixture destroys the dialog after the test.
    frmSources = &dialog();
    trayItem(window, "NSources")->trigger();
    EXPECT_TRUE(dialog().isVisible());
    // Closed again so that the later visibility check can only be met by the editor's menu item.
    dialog().close();

    TfrmManiSite editor(context, &window);
    editor.ensureBuilt();
    // The menu is owned here and the action found in it belongs to it, so item is valid only as
    // long as menu lives.
    const std::unique_ptr<QMenu> menu = editor.listMenu();
    auto* item = menu->findChild<QAction*>(QStringLiteral("NSources"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("数据源…"));
    item->trigger();
    EXPECT_TRUE(dialog().isVisible());
    frmSources = nullptr;
}

} // namespace
