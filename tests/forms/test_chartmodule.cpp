// Where the trend chart's module is loaded from: the installed program's prefix or the
// portable copy's own folder, and never a place another user may write.

#include "Jilu/historychart.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;

namespace {

#ifdef Q_OS_WIN
const QString kModuleFile = QStringLiteral("marovia_trendchart.dll");
#else
const QString kModuleFile = QStringLiteral("marovia_trendchart.so");
#endif

class ChartModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    QTemporaryDir root;
};

// A copy in a folder of the shared temporary folder once took ../lib/marovia, a folder
// any local user could make.
TEST_F(ChartModuleTest, APortableCopyLooksOnlyBesideItsExecutable)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("copy"))));
    EXPECT_EQ(historyChartModuleCandidates(path(QStringLiteral("copy"))),
        QStringList { path(QStringLiteral("copy/")) + kModuleFile });
}

TEST_F(ChartModuleTest, AnInstalledProgramLooksOnlyInItsPrefix)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("usr/bin"))));
    ASSERT_TRUE(QDir().mkpath(
        QFileInfo(path(QStringLiteral("usr/")) + QLatin1String(platform::kInstalledMarker)).path()));
    QFile marker(path(QStringLiteral("usr/")) + QLatin1String(platform::kInstalledMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(historyChartModuleCandidates(path(QStringLiteral("usr/bin"))),
        QStringList { path(QStringLiteral("usr/lib/marovia/")) + kModuleFile });
}

#ifdef Q_OS_UNIX
// A planted module in a folder others may write is never loaded, and the note says where
// it looked and why it did not load.
TEST_F(ChartModuleTest, AModuleInAFolderOthersMayWriteIsNotLoaded)
{
    const QString planted = path(QStringLiteral("shared/")) + kModuleFile;
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("shared"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MAROVIA_TRENDCHART_MODULE), planted));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("shared")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther));
    QWidget parent;
    QString reason;
    EXPECT_EQ(loadHistoryChart(&parent, planted, &reason), nullptr);
    EXPECT_EQ(reason, QStringLiteral("%1（文件夹其他用户可以写入）").arg(planted));
}

TEST_F(ChartModuleTest, AModuleFileOthersMayWriteIsNotLoaded)
{
    const QString planted = path(kModuleFile);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MAROVIA_TRENDCHART_MODULE), planted));
    ASSERT_TRUE(QFile::setPermissions(planted,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::WriteGroup));
    QWidget parent;
    QString reason;
    EXPECT_EQ(loadHistoryChart(&parent, planted, &reason), nullptr);
    EXPECT_EQ(reason, QStringLiteral("%1（文件其他用户可以写入）").arg(planted));
}
#endif

TEST_F(ChartModuleTest, AMissingModuleIsNamedWithItsPlace)
{
    const QString missing = path(kModuleFile);
    QWidget parent;
    QString reason;
    EXPECT_EQ(loadHistoryChart(&parent, missing, &reason), nullptr);
    EXPECT_EQ(reason, QStringLiteral("%1（找不到文件）").arg(QDir::toNativeSeparators(missing)));
}

TEST_F(ChartModuleTest, TheBuiltModuleLoads)
{
    QWidget parent;
    QString reason;
    EXPECT_NE(loadHistoryChart(&parent, QStringLiteral(MAROVIA_TRENDCHART_MODULE), &reason), nullptr)
        << reason.toStdString();
}

} // namespace
