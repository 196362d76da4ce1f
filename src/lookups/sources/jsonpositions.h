#pragma once
// Where each key of a JSON text stands, which Qt's parser does not say: one walk over a
// text the parser has accepted, tracking the key path ("lookups.BaiduSiteCount.request",
// "verdicts.zero[1]").

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace marovia::lookups {

struct JsonPositions {
    QHash<QString, int> lines; // key path to the line (from 1) where its key or element starts
    QHash<QString, QStringList> keyOrder; // an object's key path to its keys as written
    QList<QPair<QString, int>> duplicates; // a key path written again in its object, and that line

    // The line of the path, else of the nearest enclosing path that has one, else 1.
    int lineOf(QString path) const;
};

// text must be JSON that QJsonDocument accepted.
JsonPositions scanJsonPositions(QByteArrayView text);

// The line (from 1) of a byte offset.
int lineAtOffset(QByteArrayView text, qsizetype offset);

// "a.b" from "a" and "b"; "b" from "" and "b"; a key that is empty or holds . [ ] or "
// is quoted: a["x.y"].
QString childPath(const QString& parent, const QString& key);
QString elementPath(const QString& parent, qsizetype index);

} // namespace marovia::lookups
