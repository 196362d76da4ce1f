// What a user's machine does to the data folder: a read-only or full volume when a
// record line is written, a history cut back and the sites list saved. What was on
// disk stays whole, a failure the program reports names the file, and the window
// goes on working once the volume is sound again.

#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "data/recordline.h"
#include "mainFrm/mainFrm.h"
#include "support/files.h"
#include "support/mainwindowcontrols.h"
#include "support/scriptedserver.h"
#include "support/sidewindowcontrols.h"
#include "text/encoding.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

using marovia::testing::fileBytes;
using marovia::testing::writeFile;

QString systemReason(const char* call)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

#ifdef Q_OS_LINUX
// Moves the test's thread, the one the program's code runs on, into a mount
// namespace of its own whose mounts reach nothing outside it. Empty when done,
// otherwise the reason it cannot be.
QString privateMountNamespace()
{
    static const QString failure = [] {
        if (geteuid() != 0)
            return QStringLiteral("not root");
        if (unshare(CLONE_NEWNS) != 0)
            return systemReason("unshare");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return systemReason("mount --make-rprivate /");
        return QString();
    }();
    return failure;
}
#endif

// A folder whose volume a test can make read-only or full. As root it gets a small
// tmpfs of its own; otherwise read-only comes from permission bits, which root
// ignores, and a full volume cannot be had.
class FaultyVolume {
public:
    explicit FaultyVolume(QString path)
        : path_(std::move(path))
    {
#ifdef Q_OS_LINUX
        mountFailure_ = privateMountNamespace();
        if (mountFailure_.isEmpty()) {
            if (mount("marovia-test", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m,mode=0755")
                == 0)
                mounted_ = true;
            else
                mountFailure_ = systemReason("mount -t tmpfs");
        }
#else
        mountFailure_ = QStringLiteral("tmpfs is Linux only");
#endif
    }

    ~FaultyVolume()
    {
        heal();
#ifdef Q_OS_LINUX
        if (mounted_)
            umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
#endif
    }

    FaultyVolume(const FaultyVolume&) = delete;
    FaultyVolume& operator=(const FaultyVolume&) = delete;

    // Empty when the volume is read-only now, otherwise why it cannot be made so.
    QString makeReadOnly()
    {
#ifdef Q_OS_LINUX
        if (mounted_) {
            if (remount(MS_RDONLY) != 0)
                return systemReason("mount -o remount,ro");
            readOnly_ = true;
            return {};
        }
        if (geteuid() == 0)
            return QStringLiteral("root writes past permission bits, and no tmpfs (%1)").arg(mountFailure_);
#endif
        setPermissions(false);
        return {};
    }

    // Empty when not one more block fits, otherwise why it cannot be filled.
    QString fill()
    {
        if (!mounted_)
            return QStringLiteral("a full volume needs a tmpfs of its own (%1)").arg(mountFailure_);
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("no filler: ") + filler.errorString();
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) { }
        return {};
    }

    // Writable, with room, again.
    void heal()
    {
#ifdef Q_OS_LINUX
        if (readOnly_ && remount(0) == 0)
            readOnly_ = false;
#endif
        QFile::remove(fillerPath());
        if (permissionsTaken_)
            setPermissions(true);
    }

private:
    QString fillerPath() const
    {
        return QDir(path_).filePath(QStringLiteral("filler"));
    }

#ifdef Q_OS_LINUX
    int remount(unsigned long readOnly)
    {
        return mount(nullptr, QFile::encodeName(path_).constData(), nullptr,
            MS_REMOUNT | MS_NOSUID | MS_NODEV | readOnly, "size=1m,mode=0755");
    }
#endif

    void setPermissions(bool writable)
    {
        permissionsTaken_ = !writable;
        const auto folder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
        const auto file = QFile::ReadOwner | QFile::ReadGroup;
        QDirIterator it(
            path_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList entries { path_ };
        while (it.hasNext())
            entries << it.next();
        for (const QString& entry : entries) {
            const bool isFolder = QFileInfo(entry).isDir();
            QFile::setPermissions(
                entry, (isFolder ? folder : file) | (writable ? QFile::WriteOwner : QFile::Permissions()));
        }
    }

    QString path_;
    QString mountFailure_;
    bool mounted_ = false;
    bool readOnly_ = false;
    bool permissionsTaken_ = false;
};

enum class Fault { ReadOnly, Full };

qsizetype pageSize()
{
#ifdef Q_OS_LINUX
    return qsizetype(sysconf(_SC_PAGESIZE));
#else
    return 4096;
#endif
}

// Record lines numbered from first to last, each with twelve fields.
QByteArray recordLines(int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i) {
        QStringList fields;
        for (int k = 1; k <= data::kRecordFieldCount; ++k)
            fields << QStringLiteral("f%1.%2").arg(i).arg(k);
        bytes += fields.join(QLatin1Char(',')).toLatin1() + "\r\n";
    }
    return bytes;
}

class DataFolderFault : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        volume.emplace(base.path());
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        context.services.showMessage = [this](MessageKind, const QString& text) { boxes << text; };
    }

    void TearDown() override
    {
        mainWindow.reset();
        history.reset();
        editor.reset();
        volume.reset();
    }

    // Empty when the fault is in place.
    QString breakVolume() { return GetParam() == Fault::ReadOnly ? volume->makeReadOnly() : volume->fill(); }

    QString recordFile(const QString& site) const { return context.dataFolder.recordFilePath(site); }

    QStringList dataFolderEntries() const
    {
        QStringList entries;
        QDirIterator it(context.dataFolder.folderPath(),
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        return entries;
    }

    ::testing::AssertionResult oneBoxNaming(const QString& path) const
    {
        if (boxes.size() != 1)
            return ::testing::AssertionFailure()
                << boxes.size() << " error boxes: " << boxes.join(" | ").toStdString();
        if (!boxes.first().contains(QDir::toNativeSeparators(path)))
            return ::testing::AssertionFailure()
                << "\"" << boxes.first().toStdString() << "\" does not name " << path.toStdString();
        // The system's reason, in the words a Chinese Windows uses.
        const QStringList reasons = GetParam() == Fault::Full
            ? QStringList { QStringLiteral("磁盘空间不足") }
            : QStringList { QStringLiteral("介质受写入保护"), QStringLiteral("拒绝访问") };
        for (const QString& reason : reasons) {
            if (boxes.first().contains(reason))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
            << "\"" << boxes.first().toStdString() << "\" gives no reason of "
            << reasons.join(" or ").toStdString();
    }

    void selectInHistory(const QString& site)
    {
        const QList<QListWidgetItem*> found = urlList(*history)->findItems(site, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << site.toStdString();
        urlList(*history)->setCurrentItem(found.first());
    }

    QTemporaryDir base;
    std::optional<FaultyVolume> volume;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    QStringList boxes;
    std::unique_ptr<TfrmMain> mainWindow;
    std::unique_ptr<TfrmJilu> history;
    std::unique_ptr<TfrmManiSite> editor;
};

#define BREAK_VOLUME_OR_SKIP()                                                                               \
    do {                                                                                                     \
        const QString why = breakVolume();                                                                   \
        if (!why.isEmpty())                                                                                  \
            GTEST_SKIP() << why.toStdString();                                                               \
    } while (false)

TEST_P(DataFolderFault, ARecordLineThatCannotBeWrittenLeavesTheFileWholeAndTheRunEnds)
{
    ScriptedServer server;
    ASSERT_TRUE(server.isListening());
    for (QString* host : { &context.settings.baiduHost, &context.settings.googleHost,
             &context.settings.yahooHost, &context.settings.sogouHost, &context.settings.sosoHost,
             &context.settings.youdaoHost, &context.settings.bingHost, &context.settings.alexaHost,
             &context.settings.chinaRankHost, &context.settings.makerHost })
        *host = server.hostPort();
    // Every service fails but the PageRank service, which answers 0: the run records its line.
    server.setHandler([](const Request& request) {
        return request.target.startsWith("/pr/") ? Reply::ok("<strong>0</strong>") : Reply::status(404);
    });
    const QDateTime moment(QDate(2026, 12, 20), QTime(13, 4, 5));
    context.now = [moment] { return moment; };

    writeFile(context.dataFolder.sitesListPath(), "ab.test\r\n");
    // The old lines end a few bytes short of a memory page, so that on a full tmpfs
    // the start of the new line still fits and the rest does not.
    QByteArray old;
    while (old.size() < pageSize())
        old += recordLines(1, 20);
    old.truncate(pageSize() - 20 - 2);
    old += "\r\n";
    writeFile(recordFile("ab.test"), old);
    mainWindow = std::make_unique<TfrmMain>(context);
    BREAK_VOLUME_OR_SKIP();

    QComboBox* const siteBox = txtUrl(*mainWindow);
    siteBox->setEditText(QStringLiteral("ab.test"));
    QPushButton* const queryButton = btnQure(*mainWindow);
    queryButton->click();

    EXPECT_TRUE(oneBoxNaming(recordFile("ab.test")));
    EXPECT_EQ(fileBytes(recordFile("ab.test")), old);
    EXPECT_TRUE(queryButton->isEnabled());
    EXPECT_TRUE(siteBox->isEnabled());

    volume->heal();
    queryButton->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(fileBytes(recordFile("ab.test")),
        old
            + text::encodeCodePage(u"0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0,"_qs
                + data::dateTimeText(moment, QLocale::system()) + u"\r\n"_qs));
}

// A history that cannot be cut back shows nothing and reports nothing, as the
// window's behaviour has it; the file stays as it was and other sites still show.
TEST_P(DataFolderFault, AHistoryThatCannotBeCutBackStaysWholeAndOtherSitesStillShow)
{
    writeFile(context.dataFolder.sitesListPath(), "long.test\r\nshort.test\r\n");
    const QByteArray longHistory = recordLines(1, 25);
    writeFile(recordFile("long.test"), longHistory);
    writeFile(recordFile("short.test"), recordLines(31, 33));
    history = std::make_unique<TfrmJilu>(context);
    const QStringList entries = dataFolderEntries();
    BREAK_VOLUME_OR_SKIP();

    selectInHistory(QStringLiteral("long.test"));
    EXPECT_EQ(fileBytes(recordFile("long.test")), longHistory);
    EXPECT_EQ(dataFolderEntries(), entries) << "a temporary was left behind";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    selectInHistory(QStringLiteral("short.test"));
    EXPECT_EQ(sgLishi(*history)->Cells(1, 1), "f33.1");
    EXPECT_EQ(sgLishi(*history)->Cells(12, 3), "f31.12");

    volume->heal();
    selectInHistory(QStringLiteral("long.test"));
    EXPECT_EQ(fileBytes(recordFile("long.test")), recordLines(6, 25));
    EXPECT_EQ(sgLishi(*history)->Cells(1, 1), "f25.1");
    EXPECT_EQ(sgLishi(*history)->Cells(1, 20), "f6.1");
}

TEST_P(DataFolderFault, ASitesListThatCannotBeSavedStaysWholeAndTheEditorStaysOpen)
{
    const QByteArray old = "a.com\r\nb.com\r\n";
    writeFile(context.dataFolder.sitesListPath(), old);
    editor = std::make_unique<TfrmManiSite>(context);
    editor->show();
    MoUrl(*editor)->setPlainText(QStringLiteral("c.com\n\nd.com"));
    const QStringList entries = dataFolderEntries();
    BREAK_VOLUME_OR_SKIP();

    brnSave(*editor)->click();

    EXPECT_TRUE(oneBoxNaming(context.dataFolder.sitesListPath()));
    EXPECT_EQ(fileBytes(context.dataFolder.sitesListPath()), old);
    EXPECT_EQ(dataFolderEntries(), entries) << "a temporary was left behind";
    EXPECT_TRUE(editor->isVisible());

    volume->heal();
    brnSave(*editor)->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(fileBytes(context.dataFolder.sitesListPath()), "c.com\r\nd.com");
    EXPECT_FALSE(editor->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Volumes, DataFolderFault, ::testing::Values(Fault::ReadOnly, Fault::Full),
    [](const ::testing::TestParamInfo<Fault>& row) {
        return std::string(row.param == Fault::ReadOnly ? "ReadOnly" : "Full");
    });

} // namespace
