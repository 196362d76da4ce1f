// The browser start outside Windows: xdg-open's exit status tells whether a browser opened.

#include "platform/platform.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia;

#ifdef Q_OS_UNIX
namespace {

// Puts a small shell script named xdg-open first in PATH and checks that startSystemBrowser
// returns true just when that script exits with 0. Each case supplies the script body; SetUp
// writes it and changes PATH, and TearDown puts the old PATH back for later tests.
struct OpenerCase {
    const char* name;
    const char* script;
    bool opened;
};

std::ostream& operator<<(std::ostream& out, const OpenerCase& c)
{
    return out << c.name;
}

const OpenerCase kOpenerCases[] = {
    { "NoMethodAvailable", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false },
    { "FileNotFound", "exit 2\n", false },
    { "KilledBySignal", "kill -9 $$\n", false },
    { "Opened", "exit 0\n", true },
};

class BrowserStartTest : public ::testing::TestWithParam<OpenerCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedPath = qgetenv("PATH");
        QFile opener(folder.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QByteArrayLiteral("#!/bin/sh\n") + GetParam().script);
        // The script must be closed before it is run: this flushes it, and Linux refuses to
        // execute a file still open for writing.
        opener.close();
        ASSERT_TRUE(
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("PATH", QFile::encodeName(folder.path()) + ":/usr/bin:/bin");
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    QTemporaryDir folder;
    QByteArray savedPath;
};

TEST_P(BrowserStartTest, AnOpenerThatFailsIsAFailure)
{
    EXPECT_EQ(platform::detail::startSystemBrowser(QStringLiteral("http://ab.test/?domain=ab.test"), 0),
        GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Openers, BrowserStartTest, ::testing::ValuesIn(kOpenerCases),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
#endif
