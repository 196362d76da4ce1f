// Two processes writing one record file at the same time, as a window and a command line
// may: no line torn, none lost.
#include "text/textfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLinesEach = 1000;
const QRegularExpression kWholeLine(QStringLiteral("^([ab])-(\\d+)-x{200}$"));

class RecordFileLock : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    void start(const QStringList& arguments)
    {
        auto& process = writers_.emplace_back(std::make_unique<QProcess>());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(MAROVIA_RECORD_APPENDER), arguments);
    }

    void waitForAll()
    {
        for (auto& process : writers_) {
            ASSERT_TRUE(process->waitForFinished(120000));
            ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(process->exitCode(), 0);
        }
    }

    QString path() const { return folder_.filePath(QStringLiteral("ab.test.txt")); }

    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> writers_;
};

TEST_F(RecordFileLock, TwoProcessesAppendingAtOnceKeepEveryLineWhole)
{
    // Missing at the start: both processes may find it missing and create it.
    const QStringList tags { QStringLiteral("a"), QStringLiteral("b") };
    for (const QString& tag : tags)
        start({ QStringLiteral("append"), path(), tag, QString::number(kLinesEach) });
    waitForAll();

    const QStringList lines = marovia::text::readLines(path());
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = kWholeLine.match(line);
        ASSERT_TRUE(match.hasMatch()) << "torn line: " << line.left(80).toStdString();
        const QString key = match.captured(1) + QLatin1Char('-') + match.captured(2);
        EXPECT_FALSE(seen.contains(key)) << "twice: " << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(lines.size(), 2 * kLinesEach);
    for (const QString& tag : tags) {
        for (int n = 0; n < kLinesEach; ++n)
            EXPECT_TRUE(seen.contains(tag + QLatin1Char('-') + QString::number(n)))
                << "lost " << tag.toStdString() << n;
    }
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".lock")));
}

TEST_F(RecordFileLock, CuttingBackWhileAnotherProcessAppendsDropsOnlyOlderLines)
{
    // The history window cuts a file back to its newest runs while a command line records
    // one: what stays is an unbroken run of the newest lines, ending with the last one.
    marovia::text::saveLines(path(), {});
    start({ QStringLiteral("append"), path(), QStringLiteral("a"), QString::number(kLinesEach) });
    start({ QStringLiteral("trim"), path(), QString::number(kLinesEach / 2) });
    waitForAll();

    const QStringList lines = marovia::text::readLines(path());
    ASSERT_FALSE(lines.isEmpty());
    int expected = kLinesEach - int(lines.size());
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = kWholeLine.match(line);
        ASSERT_TRUE(match.hasMatch()) << "torn line: " << line.left(80).toStdString();
        ASSERT_EQ(match.captured(2).toInt(), expected) << "a line before it was lost";
        ++expected;
    }
}

} // namespace
