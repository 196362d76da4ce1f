#pragma once
// Whether a site's answers moved between its previous record line and the new one.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace marovia::watch {

// The lookups of one run whose value is a fallback rather than an answer.
struct LookupFailures {
    std::array<bool, 14> counts {}; // in grid order: page count, back-links, per engine
    bool pageRank = false;
    bool sogouRank = false;
    bool alexaRank = false;
    bool chinaRank = false;
};

// The number a value holds: counts and ranks may carry thousands separators or a
// leading "约"; a text without any digit is no number.
std::optional<double> numberIn(const QString& text);

// Names of the values that moved, in record-line order ("百度收录", "PageRank", ...): a
// count up or down by at least 20 % and at least 10, a changed PageRank or Sogou
// rating, an Alexa rank or ChinaRank moved by at least 20 %. A failed lookup, a value
// that holds no number, and a site without previous line never move.
QStringList movedValues(
    const QString& previousLine, const QString& newLine, const LookupFailures& failed = {});

} // namespace marovia::watch
