/*
 * Checks the store that keeps fetched pages as compressed files, one for each answer, and reads
 * them back with address, time and hash. The tests write through keep() and look at the result
 * through list(), through read() or as plain files in the folder. Age is measured with a clock
 * handed to the store, so the tests move a variable instead of waiting. Pruning happens on a write
 * or by an explicit prune(), and it must leave files alone that the store did not make.
 */
#include "lookups/sources/snapshots.h"

#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::lookups;

namespace {

// The milliseconds and the offset of eight hours both matter: reading back must restore the
// former, and the latter shows that file names use UTC.
const QDateTime kStart(QDate(2026, 12, 1), QTime(8, 30, 15, 250), QTimeZone(8 * 3600));

class SnapshotsTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path() + QStringLiteral("/kavix/snapshots"); }
    // Each call makes a new store on the same folder, so what one has written is read by another
    // from disk alone. The clock looks at now_ when it is called, so changing now_ also moves the
    // time of a store that already exists.
    SnapshotStore store() const
    {
        return SnapshotStore(folder(), [this] { return now_; });
    }
    QStringList names() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir_;
    QDateTime now_ = kStart;
};

TEST_F(SnapshotsTest, AnAnswerIsReadBackWithItsAddressTimeAndHash)
{
    // These bytes are not valid UTF-8, so a body that passed through a text conversion on its way
    // would come back changed. The 3000 equal characters let the file shrink well below half the
    // page's size, which the last check needs.
    const QByteArray page
        = QByteArray("<html>\xd5\xd2\xb5\xbd\xcf\xe0\xb9\xd8\xcd\xf8\xd2\xb3 1,234 \xc6\xaa</html>")
        + QByteArray(3000, 'x');
    const QString address = QStringLiteral("http://www.baidu.com/s?wd=site:例子.cn");
    SnapshotStore kept = store();
    kept.keep(address, kStart, page);

    const QList<Snapshot> snapshots = kept.list();
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].address, address);
    EXPECT_EQ(snapshots[0].time, kStart);
    EXPECT_EQ(snapshots[0].body, page);
    EXPECT_EQ(snapshots[0].sha256, QCryptographicHash::hash(page, QCryptographicHash::Sha256).toHex());
    // Kept compressed.
    EXPECT_LT(QFileInfo(QDir(folder()).filePath(names().first())).size(), page.size() / 2);
}

// A body of length zero is still an answer, so list() must not take it for a damaged file.
TEST_F(SnapshotsTest, AnEmptyAnswerIsKeptToo)
{
    SnapshotStore kept = store();
    kept.keep(QStringLiteral("http://cn.bing.com/search?q=site:a.cn"), kStart, {});
    const QList<Snapshot> snapshots = kept.list();
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(snapshots[0].body.isEmpty());
}

// The maintainer reads a kept page with the system's own tools.
TEST_F(SnapshotsTest, TheFileIsAGzipFileOfThePage)
{
    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzip.isEmpty())
        GTEST_SKIP() << "no gzip";
    const QByteArray page = QByteArray("<p>找到约 5,000 条结果</p>\n").repeated(40);
    store().keep(QStringLiteral("https://www.sogou.com/web?query=site:a.cn"), kStart, page);
    ASSERT_EQ(names().size(), 1);
    QProcess unzip;
    // With -dc gzip writes the page to its standard output and leaves the kept file as it is.
    unzip.start(gzip, { QStringLiteral("-dc"), QDir(folder()).filePath(names().first()) });
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    EXPECT_EQ(unzip.readAllStandardOutput(), page);
}

// A site name can steer neither the name nor the place of a kept file.
TEST_F(SnapshotsTest, NamesComeFromTheTimeAndAHashOnly)
{
    SnapshotStore kept = store();
    kept.keep(QStringLiteral("http://www.baidu.com/s?wd=site:../../data/a.cn.txt"), kStart, "page one");
    // Address and time are the same as above and only the body differs; both files must remain, so
    // the second write may not replace the first.
    kept.keep(QStringLiteral("http://www.baidu.com/s?wd=site:../../data/a.cn.txt"), kStart, "page two");
    const QStringList files = names();
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files) {
        // The start is 08:30:15.250 at eight hours ahead of UTC, which gives 00:30:15.250 in the
        // name.
        EXPECT_TRUE(name.startsWith(QStringLiteral("20261201-003015250-"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QStringLiteral("a.cn"))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(".html.gz"))) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/kavix/data")));
}

TEST_F(SnapshotsTest, AnswersOlderThanThirtyDaysArePrunedOnTheNextWrite)
{
    SnapshotStore kept = store();
    kept.keep(QStringLiteral("http://a/1"), kStart, "first");
    // One second short of 30 days: the first answer stays.
    now_ = kStart.addDays(30).addSecs(-1);
    kept.keep(QStringLiteral("http://a/2"), now_, "second");
    EXPECT_EQ(kept.list().size(), 2);

    // Now the first answer is 30 days and one second old and goes, while the second is only two
    // seconds old. The test does not call prune(); keep() does the removing.
    now_ = kStart.addDays(30).addSecs(1);
    kept.keep(QStringLiteral("http://a/3"), now_, "third");
    const QList<Snapshot> left = kept.list();
    ASSERT_EQ(left.size(), 2);
    // The list runs from the oldest to the newest.
    EXPECT_EQ(left[0].body, "second");
    EXPECT_EQ(left[1].body, "third");
}

TEST_F(SnapshotsTest, PruningAtStartLeavesOtherFilesAlone)
{
    store().keep(QStringLiteral("http://a/1"), kStart, "old");
    ASSERT_TRUE(QDir().mkpath(folder()));
    marovia::testing::writeFile(folder() + QStringLiteral("/notes.txt"), "mine");
    // This name has an old time in front and the store's ending, but "mine" where the store puts
    // its hash. Its age alone must not get it deleted.
    marovia::testing::writeFile(folder() + QStringLiteral("/20200101-000000000-mine.html.gz"), "mine too");

    now_ = kStart.addDays(31);
    store().prune();
    EXPECT_EQ(names(),
        QStringList({ QStringLiteral("20200101-000000000-mine.html.gz"), QStringLiteral("notes.txt") }));
    // The two remaining files are not listed as snapshots either.
    EXPECT_TRUE(store().list().isEmpty());
}

TEST_F(SnapshotsTest, ADamagedFileIsNoSnapshot)
{
    store().keep(QStringLiteral("http://a/1"), kStart, QByteArray("a page worth keeping ").repeated(20));
    const QString path = QDir(folder()).filePath(names().first());
    QByteArray bytes = marovia::testing::fileBytes(path);
    // A gzip file ends with an 8-byte trailer, so the twelfth byte from the end lies in the
    // compressed data. The exclusive or with a nonzero value is sure to change it.
    bytes[bytes.size() - 12] = char(bytes[bytes.size() - 12] ^ 0x55);
    marovia::testing::writeFile(path, bytes);
    EXPECT_FALSE(SnapshotStore::read(path));
    EXPECT_TRUE(store().list().isEmpty());
}

// A kept page comes back unpacked and any other file byte for byte, so callers need not know which
// kind they were given. A missing file gives no value, which differs from an empty page.
TEST_F(SnapshotsTest, APageIsReadFromASnapshotOrAsItIs)
{
    store().keep(QStringLiteral("http://a/1"), kStart, "kept page");
    EXPECT_EQ(SnapshotStore::readPage(QDir(folder()).filePath(names().first())), QByteArray("kept page"));
    const QString plain = dir_.path() + QStringLiteral("/saved.html");
    marovia::testing::writeFile(plain, "saved page");
    EXPECT_EQ(SnapshotStore::readPage(plain), QByteArray("saved page"));
    EXPECT_FALSE(SnapshotStore::readPage(dir_.path() + QStringLiteral("/missing.html")));
}

TEST_F(SnapshotsTest, NothingIsKeptWithoutAStore)
{
    // Without a store the result is an empty function, so it has to be tested before it is called.
    EXPECT_FALSE(keepAnswerInto(nullptr));
    SnapshotStore kept = store();
    // The function is made from the store's address, so the store is declared first and outlives
    // it.
    const KeepAnswer keep = keepAnswerInto(&kept);
    ASSERT_TRUE(keep);
    keep(QStringLiteral("http://a/1"), kStart, "page");
    EXPECT_EQ(kept.list().size(), 1);
}

} // namespace
