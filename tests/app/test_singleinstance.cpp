// One program per user: a second copy in the same runtime folder asks the first to come to
// the front and ends; copies with runtime folders of their own do not meet.

#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using marovia::app::SingleInstance;

namespace {

TEST(SingleInstance, ASecondCopyAsksTheFirstToComeToTheFrontAndEnds)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    SingleInstance second(runtime.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_EQ(raised.count(), 1);

    SingleInstance third(runtime.path());
    EXPECT_FALSE(third.claim()) << "every later start is sent on";
    EXPECT_TRUE(raised.wait(5000));
}

TEST(SingleInstance, CopiesWithRuntimeFoldersOfTheirOwnBothRun)
{
    QTemporaryDir one;
    QTemporaryDir other;
    SingleInstance first(one.path());
    SingleInstance second(other.path());
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(second.claim());
}

TEST(SingleInstance, AfterTheFirstEndsTheNextStartIsTheFirst)
{
    QTemporaryDir runtime;
    auto first = std::make_unique<SingleInstance>(runtime.path());
    ASSERT_TRUE(first->claim());
    first.reset();
    SingleInstance next(runtime.path());
    EXPECT_TRUE(next.claim());
    QSignalSpy raised(&next, &SingleInstance::activationRequested);
    SingleInstance later(runtime.path());
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(raised.wait(5000)) << "the next start listens in its turn";
}

// A copy that is ending lets the next start be the first at once, not when its process is gone.
TEST(SingleInstance, AReleasedCopyLetsTheNextStartBeTheFirst)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    first.release();
    EXPECT_FALSE(QDir(runtime.path()).exists(QStringLiteral("marovia.socket")));
    SingleInstance next(runtime.path());
    EXPECT_TRUE(next.claim());
    EXPECT_EQ(raised.count(), 0);
}

// A cleaner of the runtime folder deleted the running copy's socket: it makes it again, and
// the next start reaches it instead of ending without a word.
TEST(SingleInstance, ARunningCopyWhoseSocketWasDeletedIsStillReached)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    const QString socket = runtime.filePath(QStringLiteral("marovia.socket"));
    ASSERT_TRUE(QFile::exists(socket));
    ASSERT_TRUE(QFile::remove(socket));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 5000)) << "the socket is made again";

    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    SingleInstance second(runtime.path());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.unreachable());
    EXPECT_TRUE(raised.wait(5000));
}

// A lock held by a running program that listens nowhere: the start says so.
TEST(SingleInstance, ALockHolderThatCannotBeReachedIsNamed)
{
    QTemporaryDir runtime;
    QLockFile held(runtime.filePath(QStringLiteral("marovia.lock")));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance start(runtime.path());
    EXPECT_FALSE(start.claim());
    EXPECT_TRUE(start.unreachable());
    EXPECT_EQ(start.unreachableMessage(),
        QStringLiteral(
            "Marovia 已在运行（进程 %1），但它没有应答经由 %2 发出的请求。请从通知区域的图标打开它；"
            "若它已无响应，请先结束它再启动")
            .arg(QCoreApplication::applicationPid())
            .arg(QDir::toNativeSeparators(runtime.filePath(QStringLiteral("marovia.socket")))));
}

// A lock left by a copy that ended without removing it is taken over.
TEST(SingleInstance, AStaleLockIsTakenOver)
{
    QTemporaryDir runtime;
    QFile stale(runtime.filePath(QStringLiteral("marovia.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // No process has this number.
    stale.write(QByteArrayLiteral("2147483646\nmarovia\n") + QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();
    SingleInstance start(runtime.path());
    EXPECT_TRUE(start.claim());
}

TEST(SingleInstance, WithoutAUsableRuntimeFolderTheProgramStillStarts)
{
    QTemporaryDir scratch;
    SingleInstance first(scratch.filePath("missing"));
    SingleInstance second(scratch.filePath("missing"));
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(second.claim());
}

} // namespace
