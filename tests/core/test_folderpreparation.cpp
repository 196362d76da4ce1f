// The data folder at the start: first start, a folder without its sites list, an existing
// list, a list that cannot be made, and what an interrupted save left behind.

#include "data/folderpreparation.h"
#include "support/files.h"
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <ostream>

using namespace marovia;
using marovia::testing::fileBytes;
using marovia::testing::writeFile;

namespace {

const QDateTime kNow(QDate(2026, 12, 20), QTime(13, 4, 5));

class FolderPreparationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.isValid()); }

    QStringList prepare() const { return data::prepareDataFolder(folder, kNow); }

    QTemporaryDir base;
    data::DataFolder folder { base.path() };
};

TEST_F(FolderPreparationTest, FirstStartMakesBothFoldersAndAnEmptySitesList)
{
    EXPECT_EQ(prepare(), QStringList());
    EXPECT_TRUE(QFileInfo(folder.recordFolderPath()).isDir());
    EXPECT_TRUE(QFile::exists(folder.sitesListPath()));
    EXPECT_EQ(fileBytes(folder.sitesListPath()), QByteArray());
}

TEST_F(FolderPreparationTest, AFolderWithoutSitesListGetsAnEmptyOneAndKeepsItsRecords)
{
    ASSERT_TRUE(QDir().mkpath(folder.recordFolderPath()));
    writeFile(folder.recordFilePath("ab.test"), "line\r\n");
    EXPECT_EQ(prepare(), QStringList());
    EXPECT_EQ(fileBytes(folder.sitesListPath()), QByteArray());
    EXPECT_EQ(fileBytes(folder.recordFilePath("ab.test")), QByteArray("line\r\n"));
}

// The list is read as every reader reads it; nothing is made, not even a missing record folder.
TEST_F(FolderPreparationTest, AnExistingSitesListIsReadAndNothingIsMade)
{
    ASSERT_TRUE(QDir().mkpath(folder.folderPath()));
    writeFile(folder.sitesListPath(), "ab.test\r\n\r\ncd.test");
    EXPECT_EQ(prepare(), QStringList({ "ab.test", "", "cd.test" }));
    EXPECT_FALSE(QFileInfo::exists(folder.recordFolderPath()));
    EXPECT_EQ(fileBytes(folder.sitesListPath()), QByteArray("ab.test\r\n\r\ncd.test"));
}

// A file where the folder belongs: no folder can be made, and the list cannot be either.
TEST_F(FolderPreparationTest, ASitesListThatCannotBeMadeRaises)
{
    writeFile(folder.folderPath(), "not a folder");
    EXPECT_THROW(prepare(), text::FileError);
    EXPECT_EQ(fileBytes(folder.folderPath()), QByteArray("not a folder"));
}

QString preparationError(const data::DataFolder& folder)
{
    try {
        data::prepareDataFolder(folder, kNow);
    } catch (const text::FileError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// The box names why the data folder could not be made, not "系统找不到指定的路径".
TEST_F(FolderPreparationTest, AFileWhereTheFolderBelongsIsNamed)
{
    writeFile(folder.folderPath(), "not a folder");
    EXPECT_EQ(preparationError(folder),
        QStringLiteral("无法创建文件“%1”：无法创建文件夹“%2”：“%2”是文件，不是文件夹")
            .arg(QDir::toNativeSeparators(folder.sitesListPath()),
                QDir::toNativeSeparators(folder.folderPath())));
}

#ifdef Q_OS_UNIX
TEST_F(FolderPreparationTest, AReadOnlyPerUserFolderIsNamed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString parent = QFileInfo(folder.folderPath()).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString error = preparationError(folder);
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(error,
        QStringLiteral("无法创建文件“%1”：无法创建文件夹“%2”：文件夹“%3”是只读的")
            .arg(QDir::toNativeSeparators(folder.sitesListPath()),
                QDir::toNativeSeparators(folder.folderPath()), QDir::toNativeSeparators(parent)));
}
#endif

void makeFileAged(const QString& path, qint64 seconds)
{
    writeFile(path, "ab.test\r\n");
    QFile handle(path);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(handle.setFileTime(kNow.addSecs(-seconds), QFileDevice::FileModificationTime));
}

// A save killed before its rename leaves only its temporary file: it goes, and the start
// then finds no sites list and makes an empty one.
TEST_F(FolderPreparationTest, AnOldSaveLeftoverGoesBeforeTheListIsLookedFor)
{
    ASSERT_TRUE(QDir().mkpath(folder.recordFolderPath()));
    const QString leftover = folder.folderPath() + QStringLiteral("/website.txt.marovia-tmp-vrcBI1");
    makeFileAged(leftover, 120);
    EXPECT_EQ(prepare(), QStringList());
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_EQ(fileBytes(folder.sitesListPath()), QByteArray());
}

struct LeftoverCase {
    const char* name;
    const char* file; // relative to kavix
    qint64 ageSeconds;
    bool removed;
};

std::ostream& operator<<(std::ostream& out, const LeftoverCase& c)
{
    return out << c.name;
}

const LeftoverCase kLeftoverCases[] = {
    { "SitesListTemporary", "website.txt.marovia-tmp-Ab12cD", 120, true },
    { "RecordFileTemporary", "data/ab.test.txt.marovia-tmp-x1Y2z3", 120, true },
    { "YoungTemporaryMayBeASaveStillRunning", "website.txt.marovia-tmp-Ab12cD", 10, false },
    { "TemporaryOfAnotherFileBesideTheList", "notes.txt.marovia-tmp-Ab12cD", 120, false },
    { "UsersBackupOfTheList", "website.txt.backup", 120, false },
    { "UsersBackupOfARecordFile", "data/ab.test.txt.backup", 120, false },
    { "UsersVersionedRecordFile", "data/ab.test.txt.2024v1", 120, false },
    // What saves of earlier versions left cannot be told from a user's file: it stays.
    { "EarlierVersionsTemporary", "website.txt.vrcBIl", 120, false },
    { "MarkerWithoutItsSixCharacters", "website.txt.marovia-tmp-Ab1", 120, false },
    { "MarkerWithoutAFileName", "data/.marovia-tmp-Ab12cD", 120, false },
};

class SaveLeftoverTest : public FolderPreparationTest, public ::testing::WithParamInterface<LeftoverCase> { };

TEST_P(SaveLeftoverTest, OnlyTheSavesOwnOldTemporariesGo)
{
    ASSERT_TRUE(QDir().mkpath(folder.recordFolderPath()));
    writeFile(folder.sitesListPath(), "ab.test\r\n");
    const QString file = QDir(folder.folderPath()).filePath(QString::fromUtf8(GetParam().file));
    makeFileAged(file, GetParam().ageSeconds);
    prepare();
    EXPECT_EQ(QFile::exists(file), !GetParam().removed);
    EXPECT_EQ(fileBytes(folder.sitesListPath()), QByteArray("ab.test\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveLeftoverTest, ::testing::ValuesIn(kLeftoverCases),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
