#pragma once
// The answers of the lookups kept for the maintainer of the definitions: each one a gzip
// file in the data folder's "snapshots" folder, the page as the engine sent it, with its
// address, time and SHA-256 in the gzip header's comment, so that `zcat` gives the page
// back and a definition can be checked against the pages that failed. Kept for 30 days.

#include "data/datafolder.h"
#include "lookups/sources/lookuprunner.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace marovia::lookups {

struct Snapshot {
    QString address;
    QDateTime time;
    QByteArray sha256; // lower-case hex of the body
    QByteArray body;
};

class SnapshotStore {
public:
    static constexpr int kKeptDays = 30;

    // folder: where the files go (made on the first answer kept).
    explicit SnapshotStore(
        QString folder, std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    // <data folder>/snapshots
    static QString folderIn(const data::DataFolder& dataFolder);

    // Writes one answer, after removing what is older than 30 days. A file that cannot be
    // written is skipped without a word: keeping answers never fails a lookup.
    void keep(const QString& address, const QDateTime& time, const QByteArray& body);
    // Removes the answers kept more than 30 days ago, looking at every file of the folder.
    void prune();

    // Every answer kept, oldest first; files that are not snapshots are passed over.
    QList<Snapshot> list() const;
    // One file; none when it is not a snapshot written here or is damaged.
    static std::optional<Snapshot> read(const QString& path);
    // The page of a file that may be a snapshot: its body, or the file's bytes when it is
    // not one. None when the file cannot be read.
    static std::optional<QByteArray> readPage(const QString& path);

    const QString& folder() const { return folder_; }

private:
    void removeExpired(const QDateTime& now);

    QString folder_;
    std::function<QDateTime()> now_;
    // The files kept, oldest first, as the last look at the folder and the writes since
    // found them, so that a write removes what expired without reading the folder again.
    std::deque<std::pair<qint64, QString>> kept_; // time in ms since the epoch, file name
    bool scanned_ = false;
};

// The callback a lookup run is given: into the store when answers are to be kept,
// nothing otherwise.
KeepAnswer keepAnswerInto(SnapshotStore* store);

} // namespace marovia::lookups
