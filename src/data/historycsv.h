#pragma once
// A site's runs as a spreadsheet file: UTF-8 with a byte-order mark, one row per record
// line (oldest first), fields quoted as RFC 4180 asks, rows ended by CR LF.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace marovia::data {

// The header row's texts: the query time in ISO 8601 and as written, then each engine's
// indexed pages and back-links, then the four ranks.
QStringList historyCsvHeader();

// A number is written plainly ("约1,234" gives 1234); a text without a number as it stands.
QByteArray historyCsv(const QStringList& recordLines);

// The rows of historyCsv without its header, one per record line, oldest first.
QList<QStringList> historyCsvRows(const QStringList& recordLines);

// The file of historyCsv for rows of historyCsvRows: the mark, the header, then the rows.
QByteArray historyCsvFile(const QList<QStringList>& rows);

// RFC 4180: a field holding a comma, a double quote or a line break is quoted, and its
// double quotes doubled.
QString csvField(const QString& text);

} // namespace marovia::data
