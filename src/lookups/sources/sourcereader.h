#pragma once
// Source files (JSON, format 1) into source sets. Every problem gives one message naming
// the file, the line and the key path, such as
// `sources.json 第 7 行：lookups.BaiduSiteCount.request.scheme：只能是 "http" 或 "https"`.

#include "lookups/sources/sourcedefinition.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace marovia::lookups {

struct SourceReading {
    SourceSet set;
    QStringList errors; // empty when the file was read
    bool ok() const { return errors.isEmpty(); }
};

// A whole set, as the built-in ones are: every lookup of the source table with every key.
// fileName is how the messages name the file.
SourceReading readSourceSet(QByteArrayView text, const QString& fileName);

// A user's file on top of a set: any key it holds replaces the set's value (objects merge
// key by key, lists and texts replace); a host that names no host setting is the host
// itself. On any error the set comes back unchanged, with the errors.
SourceReading overrideSources(const SourceSet& base, QByteArrayView text, const QString& fileName);

} // namespace marovia::lookups
