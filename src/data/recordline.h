#pragma once
// The record line of one query run: twelve fields joined by ",", unquoted.
//  1-7  "<page count>/<back-link count>" for Baidu, Google, Yahoo, Sogou, Soso, Youdao, Bing
//  8    PageRank   9 Sogou rating   10 Alexa rank   11 ChinaRank   12 query time

#include "lookups/sourcetable.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

namespace marovia::data {

// The engines' pairs, the four ranks and the query time.
inline constexpr int kRecordFieldCount = lookups::kEngineCount + lookups::kRankLookupCount + 1;

struct RecordValues {
    std::array<QString, lookups::kCountQueryCount>
        counts; // page count and back-link count per engine, in grid order
    QString pageRank;
    int sogouRating = 0;
    QString alexaRank;
    QString chinaRank;
    QString queryTime;
    // A retired lookup's field is left empty: "123/" when one of an engine's pair is, nothing
    // when both are. In the source table's order.
    std::array<bool, lookups::kLookupCount> retired {};
};

struct RunValues;

// The values as the run holds them, without failures.
RunValues runValuesOf(const RecordValues& values);
// A control character in a value (a line break, say) becomes one blank in the line.
QString buildRecordLine(const RecordValues& values);

// The user's short date, then a blank and the long time unless the moment lies in
// the first second after midnight. The time carries no time zone.
QString dateTimeText(const QDateTime& moment, const QLocale& locale);

// Splits a record line at every comma; each field keeps its own column. Lines of
// more than twelve fields owe their surplus to the Alexa rank, which keeps its
// thousands separators: fields 1-9 come from the left, the ChinaRank and query
// time from the right, and the Alexa rank is what lies between. An empty line
// gives no field.
QStringList splitRecordLine(const QString& line);

} // namespace marovia::data
