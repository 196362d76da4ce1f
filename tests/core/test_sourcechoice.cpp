/*
 * Checks how the chosen built-in set and an optional sources.json of the user become the sources
 * that lookups work with. SourceChoiceStore keeps the choice in an ini file, and loadSources lays
 * the user's file over the chosen set or leaves it out whole when it has an error. SourcesInUse
 * joins both and puts the result into Settings: load() at the start, apply() when the choice
 * changes. The last tests run real lookups against a local server to see when their answers are
 * kept as snapshots.
 */
#include "lookups/sources/builtinsources.h"
#include "lookups/sources/sourcechoice.h"
#include "lookups/sources/sourcedefinition.h"

#include "lookups/countqueries.h"
#include "support/files.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::lookups;

namespace {

class SourceChoiceTest : public ::testing::Test {
protected:
    QString iniPath() const { return dir_.filePath(QStringLiteral("sources.ini")); }
    QString userFile() const { return dir_.filePath(QStringLiteral("kavix/sources.json")); }
    void writeUserFile(const QByteArray& bytes)
    {
        // The temporary folder starts out empty, so the folder for the file has to be made first.
        QDir().mkpath(dir_.filePath(QStringLiteral("kavix")));
        marovia::testing::writeFile(userFile(), bytes);
    }
    void writeIni(const QString& set)
    {
        // QSettings writes its changes at the latest when it is destroyed, so the value is on disk
        // once this function returns.
        QSettings file(iniPath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("set"), set);
    }

    QTemporaryDir dir_;
};

TEST_F(SourceChoiceTest, NoChoiceIsTheDescribedSetWithoutSnapshots)
{
    const SourceChoice choice = SourceChoiceStore(iniPath()).load();
    EXPECT_EQ(choice.set, BuiltInSet::Described);
    EXPECT_FALSE(choice.snapshots);
}

TEST_F(SourceChoiceTest, AnUnknownWordIsTheDescribedSet)
{
    // An unknown word falls back to the default. The second half of the test shows that the key
    // really is read, since "today" gives the other set.
    writeIni(QStringLiteral("tomorrow"));
    EXPECT_EQ(SourceChoiceStore(iniPath()).load().set, BuiltInSet::Described);
    writeIni(QStringLiteral("today"));
    EXPECT_EQ(SourceChoiceStore(iniPath()).load().set, BuiltInSet::Today);
}

TEST_F(SourceChoiceTest, TheChoiceIsKeptUnderItsKeys)
{
    SourceChoiceStore(iniPath()).save({ BuiltInSet::Today, true });
    // Reads the file without the store: a key or word renamed in both save() and load() would
    // still pass a round trip, but would lose the choice in existing files.
    const QSettings file(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("set")).toString(), QStringLiteral("today"));
    EXPECT_TRUE(file.value(QStringLiteral("snapshots")).toBool());
    const SourceChoice choice = SourceChoiceStore(iniPath()).load();
    EXPECT_EQ(choice.set, BuiltInSet::Today);
    EXPECT_TRUE(choice.snapshots);
}

TEST_F(SourceChoiceTest, WithoutAFileTheBuiltInSetIsUsed)
{
    const LoadedSources loaded = loadSources(BuiltInSet::Described, userFile());
    // Without overrides the result is the shared built-in set itself: the comparison is between
    // pointers, not contents.
    EXPECT_EQ(loaded.set, describedSources());
    EXPECT_FALSE(loaded.userFilePresent);
    EXPECT_FALSE(loaded.userFileUsed);
    EXPECT_FALSE(loaded.hasErrors());
}

TEST_F(SourceChoiceTest, AFileOverridesTheChosenSet)
{
    // The file names a single field of a single lookup. Merging goes field by field, so the
    // lookup's scrape part and the other lookups must still equal the chosen set's.
    writeUserFile(R"({"format": 1, "lookups": {"BingSiteCount": {"request": {"host": "127.0.0.1:8443"}}}})");
    const LoadedSources loaded = loadSources(BuiltInSet::Described, userFile());
    ASSERT_FALSE(loaded.hasErrors()) << loaded.errors.join(u'\n').toStdString();
    EXPECT_TRUE(loaded.userFileUsed);
    EXPECT_EQ(
        loaded.set->find(QStringLiteral("BingSiteCount"))->request.host, QStringLiteral("127.0.0.1:8443"));
    // The rest of the definition is the chosen set's.
    EXPECT_EQ(loaded.set->find(QStringLiteral("BingSiteCount"))->scrape,
        describedSources()->find(QStringLiteral("BingSiteCount"))->scrape);
    EXPECT_EQ(loaded.set->find(QStringLiteral("BaiduSiteCount"))->request,
        describedSources()->find(QStringLiteral("BaiduSiteCount"))->request);
}

TEST_F(SourceChoiceTest, AFileWithAnErrorIsLeftOutWholeAndNeverRewritten)
{
    // The first override is valid and only the second has a bad value. Nothing of the file may be
    // applied, or the user would run with half of the intended sources.
    const QByteArray broken
        = "{\n  \"format\": 1,\n  \"lookups\": {\n"
          "    \"BingSiteCount\": { \"request\": { \"host\": \"127.0.0.1:8443\" } },\n"
          "    \"BaiduSiteCount\": {\n      \"request\": { \"readTimeoutMs\": 5 }\n    }\n  }\n}\n";
    writeUserFile(broken);
    const LoadedSources loaded = loadSources(BuiltInSet::Described, userFile());
    EXPECT_TRUE(loaded.userFilePresent);
    EXPECT_FALSE(loaded.userFileUsed);
    ASSERT_EQ(loaded.errors.size(), 1);
    // The message leads to the place: file, line and the path of keys. Counting from the opening
    // brace, readTimeoutMs stands in the sixth line.
    EXPECT_TRUE(loaded.errors[0].startsWith(
        QStringLiteral("sources.json 第 6 行：lookups.BaiduSiteCount.request.readTimeoutMs")))
        << loaded.errors[0].toStdString();
    EXPECT_EQ(loaded.set, describedSources());
    // The user's text must survive byte for byte, so that the mistake can be corrected by hand.
    EXPECT_EQ(marovia::testing::fileBytes(userFile()), broken);

    const QString message = sourcesErrorMessage(loaded);
    // The user is shown the path in the platform's own form, the error itself, and the name of the
    // built-in set.
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(userFile()))) << message.toStdString();
    EXPECT_TRUE(message.contains(loaded.errors[0])) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("“程序原有数据源”"))) << message.toStdString();
}

TEST_F(SourceChoiceTest, AFileThatCannotBeReadIsAnError)
{
    // Makes a folder with the file's name. It exists but cannot be read as a file, and unlike
    // removed permissions this also works for an administrator account.
    QDir().mkpath(userFile());
    const LoadedSources loaded = loadSources(BuiltInSet::Described, userFile());
    ASSERT_EQ(loaded.errors.size(), 1);
    EXPECT_TRUE(loaded.errors[0].startsWith(QStringLiteral("sources.json：无法读取")))
        << loaded.errors[0].toStdString();
    EXPECT_EQ(loaded.set, describedSources());
}

TEST_F(SourceChoiceTest, TheSourcesInUseFollowTheChoice)
{
    Settings settings;
    SourcesInUse sources(settings, data::DataFolder(dir_.path()), SourceChoiceStore(iniPath()));
    sources.load();
    EXPECT_EQ(settings.sources, describedSources());
    // Written after load(), so the override can only take effect if apply() reads the file again.
    writeUserFile(R"({"format": 1, "lookups": {"BingSiteCount": {"retired": true}}})");
    sources.apply({ BuiltInSet::Today, false });
    ASSERT_TRUE(settings.sources);
    // Compares names and not pointers, because applying an override gives a set of its own instead
    // of the shared one.
    EXPECT_EQ(settings.sources->name, todaySources()->name);
    EXPECT_TRUE(settings.sources->find(QStringLiteral("BingSiteCount"))->retired);
    // apply() also saves the choice, so the next start finds it.
    EXPECT_EQ(SourceChoiceStore(iniPath()).load().set, BuiltInSet::Today);
}

// The lookups hand their answers to the snapshots only while "保存页面快照" is chosen.
TEST_F(SourceChoiceTest, AnswersAreKeptOnlyWhileSnapshotsAreChosen)
{
    // The page goes out in the code page's bytes, as the lookup expects to decode it.
    const QByteArray page = text::encodeCodePage(u"<p>找到相关网页约12篇</p>");
    marovia::testing::ScriptedServer server;
    server.setHandler([&](const marovia::testing::Request&) { return marovia::testing::Reply::ok(page); });
    Settings settings;
    settings.baiduHost = server.hostPort();
    SourcesInUse sources(settings, data::DataFolder(dir_.path()), SourceChoiceStore(iniPath()));
    sources.load();
    EXPECT_EQ(BaiduSiteCount(settings, QStringLiteral("ab.test")), QStringLiteral("12"));
    // While snapshots are off not even the folder is made.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("kavix/snapshots"))));

    sources.apply({ BuiltInSet::Described, true });
    EXPECT_EQ(BaiduSiteCount(settings, QStringLiteral("ab.test")), QStringLiteral("12"));
    QList<Snapshot> kept = sources.snapshots().list();
    // Two lookups have run, but the first came before the choice and left nothing behind.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].address, QStringLiteral("http://%1/s?wd=site:ab.test").arg(server.hostPort()));
    // What is kept are the bytes as the server sent them, before any decoding.
    EXPECT_EQ(kept[0].body, page);

    sources.apply({ BuiltInSet::Described, false });
    EXPECT_EQ(BaiduSiteCount(settings, QStringLiteral("ab.test")), QStringLiteral("12"));
    // Switching off stops new snapshots but leaves the kept one in place.
    EXPECT_EQ(sources.snapshots().list().size(), 1);
    // Each of the three lookups asked the server, so a kept page never stands in for a new answer.
    EXPECT_EQ(server.requests().size(), 3u);
}

// The start removes the snapshots older than 30 days, whether or not answers are kept now.
TEST_F(SourceChoiceTest, TheStartRemovesOldSnapshots)
{
    const QString folder = dir_.filePath(QStringLiteral("kavix/snapshots"));
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-31);
    // The clock stands 31 days back because keep() prunes as well: with the real time, the second
    // write would already remove the old answer, and load() would have nothing left to do.
    SnapshotStore kept(folder, [&] { return longAgo; });
    kept.keep(QStringLiteral("http://a/old"), longAgo, "old");
    kept.keep(QStringLiteral("http://a/new"), QDateTime::currentDateTime().addDays(-1), "new");
    ASSERT_EQ(kept.list().size(), 2);
    Settings settings;
    SourcesInUse sources(settings, data::DataFolder(dir_.path()), SourceChoiceStore(iniPath()));
    // No choice was saved, so snapshots are off here, and the old one must go all the same.
    sources.load();
    const QList<Snapshot> left = SnapshotStore(folder).list();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].body, "new");
}

} // namespace
