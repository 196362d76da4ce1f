/*
 * Remembers which built-in set the user chose and puts the resulting sources into the settings
 * that lookups read. SourcesInUse::load takes the stored choice, lets loadSources lay the user's
 * file over the built-in set, then installs the set and the snapshot keeper. apply saves first and
 * goes through the same load, so start-up and a later change follow one path.
 */
#include "lookups/sources/sourcechoice.h"

#include "lookups/sources/builtinsources.h"
#include "lookups/sources/sourcereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace marovia::lookups {
namespace {

const QString kSetKey = QStringLiteral("set");
const QString kSnapshotsKey = QStringLiteral("snapshots");

} // namespace

// The stored word, not the shown one; builtInSetFromKey must accept exactly these, or a saved
// choice would revert to the default.
QString builtInSetKey(BuiltInSet set)
{
    return set == BuiltInSet::Today ? QStringLiteral("today") : QStringLiteral("described");
}

QString builtInSetLabel(BuiltInSet set)
{
    return set == BuiltInSet::Today ? QStringLiteral("今日网络数据源") : QStringLiteral("程序原有数据源");
}

std::optional<BuiltInSet> builtInSetFromKey(const QString& key)
{
    if (key == QLatin1String("described"))
        return BuiltInSet::Described;
    if (key == QLatin1String("today"))
        return BuiltInSet::Today;
    return std::nullopt;
}

SourceChoiceStore::SourceChoiceStore(QString path)
    : path_(std::move(path))
{
}

QString SourceChoiceStore::defaultPath()
{
    // The settings object is made only to ask for its file name.
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Marovia"), QStringLiteral("sources"))
        .fileName();
}

SourceChoice SourceChoiceStore::load() const
{
    const QSettings file(path_, QSettings::IniFormat);
    SourceChoice choice;
    // A missing key reads as an empty string, which is no known word, so the default set stays.
    choice.set = builtInSetFromKey(file.value(kSetKey).toString()).value_or(choice.set);
    const QVariant snapshots = file.value(kSnapshotsKey);
    // Tells a missing key from a stored false, so the default in SourceChoice applies only to the
    // former.
    if (snapshots.isValid())
        choice.snapshots = snapshots.toBool();
    return choice;
}

void SourceChoiceStore::save(const SourceChoice& choice)
{
    // QSettings writes its changes when destroyed at the end of this function, so the load that
    // follows in apply reads the new values.
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(kSetKey, builtInSetKey(choice.set));
    file.setValue(kSnapshotsKey, choice.snapshots);
}

QString userSourcesPath(const data::DataFolder& folder)
{
    return folder.folderPath() + QStringLiteral("/sources.json");
}

std::shared_ptr<const SourceSet> builtInSources(BuiltInSet builtIn)
{
    return builtIn == BuiltInSet::Today ? todaySources() : describedSources();
}

LoadedSources loadSources(BuiltInSet builtIn, const QString& userFilePath)
{
    LoadedSources loaded;
    loaded.builtIn = builtIn;
    // Set before the user's file is looked at, so each early return below still hands back a
    // usable set.
    loaded.set = builtInSources(builtIn);
    loaded.userFilePath = userFilePath;
    const QFileInfo info(userFilePath);
    loaded.userFilePresent = !userFilePath.isEmpty() && info.exists();
    if (!loaded.userFilePresent)
        return loaded;
    const QString name = info.fileName();
    QFile file(userFilePath);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        loaded.errors << QStringLiteral("%1：无法读取：%2").arg(name, file.errorString());
        return loaded;
    }
    const QByteArray text = file.readAll();
    SourceReading reading = overrideSources(*loaded.set, text, name);
    // One error discards the whole file, leaving the built-in set in place and userFileUsed false.
    if (!reading.ok()) {
        loaded.errors = reading.errors;
        return loaded;
    }
    loaded.set = std::make_shared<const SourceSet>(std::move(reading.set));
    loaded.userFileUsed = true;
    return loaded;
}

QString sourcesErrorMessage(const LoadedSources& loaded)
{
    // The three-argument arg fills all places in one pass, so a "%2" in the path is not taken for
    // a placeholder.
    return QStringLiteral("数据源文件 %1 有错误，没有使用，查询改用“%2”：\n%3")
        .arg(QDir::toNativeSeparators(loaded.userFilePath), builtInSetLabel(loaded.builtIn),
            loaded.errors.join(QLatin1Char('\n')));
}

SourcesInUse::SourcesInUse(Settings& settings, data::DataFolder folder, SourceChoiceStore store)
    : settings_(settings)
    , folder_(std::move(folder))
    , store_(std::move(store))
    , snapshots_(SnapshotStore::folderIn(folder_))
{
}

const LoadedSources& SourcesInUse::load()
{
    const SourceChoice chosen = store_.load();
    loaded_ = loadSources(chosen.set, userSourcesPath(folder_));
    everyUsed_.push_back(loaded_.set);
    settings_.sources = loaded_.set;
    // The keeper points into this object, so the settings must not call it after this object is
    // gone. With snapshots off, the previous keeper is cleared.
    settings_.keepAnswer = keepAnswerInto(chosen.snapshots ? &snapshots_ : nullptr);
    // Runs even with snapshots off, so files kept earlier still expire.
    snapshots_.prune();
    return loaded_;
}

const LoadedSources& SourcesInUse::apply(const SourceChoice& choice)
{
    store_.save(choice);
    return load();
}

} // namespace marovia::lookups
