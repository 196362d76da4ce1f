#pragma once
// A site's runs as a spreadsheet file: UTF-8 with a byte-order mark, one row per record
// line (oldest first), fields quoted as RFC 4180 asks, rows ended by CR LF.

#include "data/failurenotes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace marovia::data {

// The header row's texts: the query time in ISO 8601 and as written, then each engine's
// indexed pages and back-links, then the four ranks.
QStringList historyCsvHeader();

// A number is written plainly ("约1,234" gives 1234); a text without a number as it stands.
// A failed lookup's value is empty; when any run has one, a last column "失败原因" names
// each failed value and why ("百度收录：连接超时；PageRank：…").
QByteArray historyCsv(const QStringList& recordLines, const FailureNotes& notes = {});

// What historyCsv writes, before it is written: the header and one row per record line.
struct HistoryCsvTable {
    QStringList header;
    QList<QStringList> rows;
};
HistoryCsvTable historyCsvTable(const QStringList& recordLines, const FailureNotes& notes = {});
QByteArray historyCsvFile(const HistoryCsvTable& table);

// RFC 4180: a field holding a comma, a double quote or a line break is quoted, and its
// double quotes doubled. A text a spreadsheet would take for a formula (one beginning
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe first;
// the numbers the export writes begin with a digit and stay numbers.
QString csvField(const QString& text);

} // namespace marovia::data
