#pragma once
// Which built-in set of source definitions the user chose, whether answers are kept as
// snapshots, and the set the lookups use: the chosen one with the data folder's
// sources.json on top when that file reads without an error. A file with errors is never
// used in part and never rewritten; its messages are shown instead.

#include "data/datafolder.h"
#include "lookups/sources/snapshots.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace marovia::lookups {

struct SourceSet;

enum class BuiltInSet {
    Described, // "程序原有数据源"
    Today, // written for today's pages, not checked against them
};

QString builtInSetKey(BuiltInSet set); // "described", "today"
// As the sources window names it: "程序原有数据源", "今日网络数据源".
QString builtInSetLabel(BuiltInSet set);
std::optional<BuiltInSet> builtInSetFromKey(const QString& key);

struct SourceChoice {
    BuiltInSet set = BuiltInSet::Described;
    bool snapshots = false; // "保存页面快照"
};

// Kept with QSettings as "Marovia"/"sources": the keys "set" and "snapshots".
class SourceChoiceStore {
public:
    explicit SourceChoiceStore(QString path);
    static QString defaultPath();

    // The defaults when the file or a key is missing or holds an unknown word.
    SourceChoice load() const;
    void save(const SourceChoice& choice);

private:
    QString path_;
};

// <data folder>/sources.json
QString userSourcesPath(const data::DataFolder& folder);

struct LoadedSources {
    std::shared_ptr<const SourceSet> set; // never null
    BuiltInSet builtIn = BuiltInSet::Described;
    QString userFilePath; // the file looked for, or the one given
    bool userFilePresent = false;
    bool userFileUsed = false; // present and read without an error
    QStringList errors; // one a problem, each naming the file, its line and the key path

    bool hasErrors() const { return !errors.isEmpty(); }
};

// The built-in set with the file at userFilePath on top, when it exists and reads cleanly.
LoadedSources loadSources(BuiltInSet builtIn, const QString& userFilePath);
// The built-in set alone.
std::shared_ptr<const SourceSet> builtInSources(BuiltInSet builtIn);

// The one message of a file with errors: which file, every problem, and the set used instead.
QString sourcesErrorMessage(const LoadedSources& loaded);

// The sources of the window's settings for as long as the program runs: the start puts the
// chosen set in place, the sources dialog changes it.
class SourcesInUse {
public:
    SourcesInUse(Settings& settings, data::DataFolder folder, SourceChoiceStore store);
    SourcesInUse(const SourcesInUse&) = delete;
    SourcesInUse& operator=(const SourcesInUse&) = delete;

    // Reads the choice and the data folder's sources.json, puts the set into the settings
    // and keeps answers as the choice says. Old snapshots are removed.
    const LoadedSources& load();
    // Keeps the choice, then loads as above.
    const LoadedSources& apply(const SourceChoice& choice);

    SourceChoice choice() const { return store_.load(); }
    const LoadedSources& loaded() const { return loaded_; }
    const data::DataFolder& dataFolder() const { return folder_; }
    SnapshotStore& snapshots() { return snapshots_; }

private:
    Settings& settings_;
    data::DataFolder folder_;
    SourceChoiceStore store_;
    SnapshotStore snapshots_;
    LoadedSources loaded_;
    // A lookup waiting for its answer while the dialog applies another set still reads the
    // one it started with: no set the settings held is ever freed while the program runs.
    std::vector<std::shared_ptr<const SourceSet>> everyUsed_;
};

} // namespace marovia::lookups
