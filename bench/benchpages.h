#pragma once
// What the local servers of the benchmarks answer: search-result-like pages with the
// markers of each lookup, for one query run of a site and for the IP service.

#include "settings/settings.h"
#include "support/scriptedserver.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace marovia::bench {

inline constexpr char kBenchSite[] = "ab.test";
// Each count and rank page carries this much ordinary result markup before its markers.
inline constexpr qsizetype kResultPageFillerBytes = 16 * 1024;

// Result-page markup and Chinese text, at least `bytes` long in code page 936.
QString resultPageFiller(qsizetype bytes);

// The requests of one query run of the site with every host at hostPort, in the order the
// run makes them, and the answer to each, keyed by request target. The IP service's
// start-up request is answered too.
struct QueryRunPages {
    std::vector<QByteArray> targets; // the eighteen requests of a run, in order
    QHash<QByteArray, testing::Reply> answers;
};
QueryRunPages queryRunPages(const QString& site);

// The sites of a batch: "s000.test", "s001.test", ...; and the pages of a run of each.
inline constexpr int kBatchSiteCount = 100;
QStringList batchSites(int count = kBatchSiteCount);
QueryRunPages batchPages(const QStringList& sites);

// Every host of the settings set to hostPort.
Settings settingsAt(const QString& hostPort);

// A handler that answers from the pages (404 for an unknown target).
std::function<testing::Reply(const testing::Request&)> pageHandler(QueryRunPages pages);

} // namespace marovia::bench
