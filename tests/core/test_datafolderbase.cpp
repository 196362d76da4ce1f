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

struct Layout {
    const char* name;
    const char* executableFolder;  // relative to a scratch folder
    const char* marker;            // a file made relative to the scratch folder, or nullptr
    const char* markerFolder;      // a folder made in the marker's place, or nullptr
    bool installed;
};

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

class DataFolderBaseTest : public ::testing::TestWithParam<Layout> {
protected:
    QString make(const Layout& layout)
    {
        const QDir root(scratch.path());
        const QString executableFolder = root.filePath(QString::fromLatin1(layout.executableFolder));
        EXPECT_TRUE(QDir().mkpath(executableFolder));
        if (layout.marker) {
            const QString marker = root.filePath(QString::fromLatin1(layout.marker));
            EXPECT_TRUE(QDir().mkpath(QFileInfo(marker).path()));
            QFile file(marker);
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
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(DataFolderBase, AReadOnlyPortableFolderKeepsItsDataPerUser)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir scratch;
    const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Marovia"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(platform::keepsDataBesideExecutable(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DataFolderBase, ATestProgramInTheBuildFolderIsAPortableCopy)
{
    EXPECT_EQ(platform::dataFolderBase(), QCoreApplication::applicationDirPath());
}

}  // namespace
