// Where the data folder lies: beside a portable copy, in the per-user folder for an
// installed program.

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace marovia;

namespace {

// One arrangement of folders to be built on disk, with the answer expected for an executable in
// it.
struct Layout {
    const char* name;
    const char* executableFolder; // relative to a scratch folder
    const char* marker; // a file made relative to the scratch folder, or nullptr
    const char* markerFolder; // a folder made in the marker's place, or nullptr
    bool installed;
};

// The marker counts only at ../share/marovia/installed as seen from a folder named bin, and only
// as a file. With usr/bin that is usr/share/marovia/installed; the same marker says nothing about
// usr/libexec or home/bin.
const Layout kLayouts[] = {
    { "PortableFolder", "Marovia", nullptr, nullptr, false },
    { "BinFolderWithoutMarker", "tools/bin", nullptr, nullptr, false },
    { "InstalledPrefix", "usr/bin", "usr/share/marovia/installed", nullptr, true },
    { "InstalledLocalPrefix", "opt/marovia/bin", "opt/marovia/share/marovia/installed", nullptr, true },
    { "MarkerBesideAnotherFolderName", "usr/libexec", "usr/share/marovia/installed", nullptr, false },
    { "MarkerOfAnotherPrefix", "home/bin", "usr/share/marovia/installed", nullptr, false },
    { "MarkerIsAFolder", "usr/bin", nullptr, "usr/share/marovia/installed", false },
    { "DesktopEntryAloneIsNoMarker", "usr/bin", "usr/share/applications/marovia.desktop", nullptr, false },
};

// Builds a layout in a scratch folder of its own. GoogleTest makes a new fixture object for each
// row, so a marker from one layout cannot reach the next.
class DataFolderBaseTest : public ::testing::TestWithParam<Layout> {
protected:
    // Creates the executable's folder and whatever marker the row asks for, then returns the
    // folder's full path. No executable is put there, since the checks take only a folder path.
    QString make(const Layout& layout)
    {
        const QDir root(scratch.path());
        const QString executableFolder = root.filePath(QString::fromLatin1(layout.executableFolder));
        EXPECT_TRUE(QDir().mkpath(executableFolder));
        if (layout.marker) {
            const QString marker = root.filePath(QString::fromLatin1(layout.marker));
            // QFile does not create missing parent folders, so the marker's own folder has to come
            // first.
            EXPECT_TRUE(QDir().mkpath(QFileInfo(marker).path()));
            QFile file(marker);
            // Opening for writing is enough to create the marker; it stays empty and is closed
            // when file goes out of scope.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (layout.markerFolder) {
            EXPECT_TRUE(QDir().mkpath(root.filePath(QString::fromLatin1(layout.markerFolder))));
        }
        return executableFolder;
    }

    QTemporaryDir scratch;
};

TEST_P(DataFolderBaseTest, InstalledProgramsKeepTheirDataPerUser)
{
    const Layout& layout = GetParam();
    const QString executableFolder = make(layout);
    EXPECT_EQ(platform::isInstalledProgram(executableFolder), layout.installed);
    // Every folder here can be written, so only the installation decides.
    EXPECT_EQ(platform::keepsDataBesideExecutable(executableFolder), !layout.installed);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataFolderBaseTest, ::testing::ValuesIn(kLayouts),
    [](const ::testing::TestParamInfo<Layout>& row) { return std::string(row.param.name); });

TEST(DataFolderBase, AReadOnlyPortableFolderKeepsItsDataPerUser)
{
    // Root ignores the permission bits, so the folder would still be writable and the expectation
    // below could not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir scratch;
    const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Marovia"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Leaves the owner read and search rights only. There is no marker here, so the missing write
    // right alone must send the data elsewhere.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(platform::keepsDataBesideExecutable(folder));
    // Gives the write right back before scratch removes the tree.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// This relies on the folder of the test binary being writable and having no installation marker
// that belongs to it.
TEST(DataFolderBase, ATestProgramInTheBuildFolderIsAPortableCopy)
{
    EXPECT_EQ(platform::dataFolderBase(), QCoreApplication::applicationDirPath());
}

TEST(DataFolderBase, ThePerUserFolderFollowsXdgDataHome)
{
    QTemporaryDir scratch;
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
    // EXPECT rather than ASSERT: a mismatch must not leave the function before the variable is
    // restored.
    EXPECT_EQ(platform::perUserDataFolder(), scratch.path() + "/marovia");
    EXPECT_EQ(platform::formerPerUserDataFolder(), scratch.path() + "/Marovia/Marovia");
    // A null array means the variable was not set at all. It is then removed again, because
    // setting it to an empty value would be a different state.
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

// The two places, which of them hold data beforehand, and whether a move is expected. Across the
// table a move happens only when the former folder has data and the current one has none.
struct FormerFolderCase {
    const char* name;
    const char* former; // relative to a scratch folder
    const char* current;
    bool formerHoldsData;
    bool currentHoldsData;
    bool moved;
};

const FormerFolderCase kFormerFolderCases[] = {
    { "OnlyTheFormerHoldsData", "Marovia/Marovia", "marovia", true, false, true },
    { "BothHoldData", "Marovia/Marovia", "marovia", true, true, false },
    { "NothingAtTheFormerPlace", "Marovia/Marovia", "marovia", false, false, false },
    // Windows: %LOCALAPPDATA%\Marovia\Marovia moves up into %LOCALAPPDATA%\Marovia.
    { "FormerInsideTheCurrent", "Marovia/Marovia", "Marovia", true, false, true },
};

class FormerFolderTest : public ::testing::TestWithParam<FormerFolderCase> { };

TEST_P(FormerFolderTest, MovesTheDataFolderWholeOnce)
{
    const FormerFolderCase& row = GetParam();
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    const QString former = root.filePath(QString::fromLatin1(row.former));
    const QString current = root.filePath(QString::fromLatin1(row.current));
    // Writes a small data folder: a site list with one CRLF-ended line and an empty record file
    // named after the site. ASSERT macros return from the function they stand in, so a failure
    // here ends the lambda, not the test.
    const auto fill = [](const QString& folder, const QByteArray& site) {
        ASSERT_TRUE(QDir().mkpath(folder + "/kavix/data"));
        QFile sites(folder + "/kavix/website.txt");
        ASSERT_TRUE(sites.open(QIODevice::WriteOnly));
        sites.write(site + "\r\n");
        QFile record(folder + "/kavix/data/" + QString::fromLatin1(site) + ".txt");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    };
    if (row.formerHoldsData)
        fill(former, "former.test");
    if (row.currentHoldsData)
        fill(current, "current.test");

    // The current folder is the answer in every row, whether or not something was moved.
    EXPECT_EQ(platform::moveFormerDataFolder(former, current), current);
    // A missing list reads as an empty array, which lets the checks below treat an absent folder
    // and one without data alike.
    const auto sitesOf = [](const QString& folder) {
        QFile file(folder + "/kavix/website.txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (row.moved) {
        EXPECT_EQ(sitesOf(current), "former.test\r\n");
        EXPECT_TRUE(QFileInfo::exists(current + "/kavix/data/former.test.txt"));
        EXPECT_FALSE(QFileInfo::exists(former)) << "the emptied former folder goes";
        // The former folder's parent, Marovia, must be gone as well, unless it is itself the
        // current folder as in FormerInsideTheCurrent. Using std::string compares the text and not
        // the two pointers.
        EXPECT_FALSE(QFileInfo::exists(root.filePath("Marovia")) && row.current != std::string("Marovia"));
    } else {
        // Without a move both sides keep what they had. When both hold data, neither list is
        // merged into or written over the other.
        EXPECT_EQ(sitesOf(current), row.currentHoldsData ? QByteArray("current.test\r\n") : QByteArray());
        EXPECT_EQ(sitesOf(former), row.formerHoldsData ? QByteArray("former.test\r\n") : QByteArray());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormerFolderTest, ::testing::ValuesIn(kFormerFolderCases),
    [](const ::testing::TestParamInfo<FormerFolderCase>& row) { return std::string(row.param.name); });

} // namespace
