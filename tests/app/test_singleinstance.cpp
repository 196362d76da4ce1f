// One program per user: a second copy in the same runtime folder asks the first to come to
// the front and ends; copies with runtime folders of their own do not meet.

#include "app/singleinstance.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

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

TEST(SingleInstance, WithoutAUsableRuntimeFolderTheProgramStillStarts)
{
    QTemporaryDir scratch;
    SingleInstance first(scratch.filePath("missing"));
    SingleInstance second(scratch.filePath("missing"));
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(second.claim());
}

} // namespace
