#pragma once
// Whether a site's answers moved between its previous record line and the new one.

#include "data/failurenotes.h"
#include "data/runvalues.h"

#include <QString>
#include <QStringList>

namespace marovia::watch {

// Names of the values that moved, in record-line order ("百度收录", "PageRank", ...): a
// count up or down by at least 20 % and at least 10, a changed PageRank or Sogou
// rating, an Alexa rank or ChinaRank moved by at least 20 %. A failed lookup on either
// side (a failed value is never a baseline), a value that holds no number, and a site
// without previous line never move. Values are read as the history reads them.
QStringList movedValues(const QString& previousLine, const data::RunFailures& previousFailures,
    const QString& newLine, const data::RunFailures& newFailures);

// The same for two runs, each with its failures.
QStringList movedValues(const data::RunValues& previous, const data::RunValues& now);

} // namespace marovia::watch
