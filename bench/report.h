#pragma once
// Collects every repetition of the benchmarks, turns them into the figures (each a
// subject against its baseline of the same run) and writes the table.

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace marovia::bench {

// Benchmark names, shared by the registrations and the figures.
inline constexpr char kPlainFetchPairs[] = "plain_http_18_fetches";
inline constexpr char kDelayedRunPairs[] = "query_run_answers_after_ms/"; // then the delay
inline constexpr char kClientInstructions[] = "query_run_client_instructions";
inline constexpr char kHttpsPairs[] = "https_10_full_handshakes";
inline constexpr char kGapDuringFetch[] = "timer_gap_during_fetch";
inline constexpr char kGapIdle[] = "timer_gap_idle";
inline constexpr char kScrape[] = "scrape_8MB";
inline constexpr char kSubstring[] = "substring_search_8MB";
inline constexpr char kDomainHostile[] = "domain_check_hostile/"; // one per hostile text
inline constexpr char kDomainValid[] = "domain_check_valid";
inline constexpr char kDecode[] = "decode_cp936_8MB";
inline constexpr char kIconv[] = "iconv_cp936_8MB";
inline constexpr char kStartPairs[] = "startup_pair_marovia_bare_qt"; // one pair per repetition
inline constexpr char kRssMarovia[] = "rss_marovia_after_query";
inline constexpr char kRssBare[] = "rss_bare_qt_idle";
inline constexpr char kBatchPairs[] = "batch_100_sites_and_100_runs";
inline constexpr char kRssBatch[] = "rss_batch_first_and_100";
inline constexpr char kHistoryWithChart[] = "history_twenty_runs_chart_drawn";
inline constexpr char kHistoryTableAlone[] = "history_twenty_runs_table_alone";

// The sides of the paired figures, each a counter in milliseconds per repetition.
inline constexpr char kSubjectMs[] = "subject_ms"; // the program's side
inline constexpr char kCurlMs[] = "curl_ms"; // libcurl, one handle, fresh connections
inline constexpr char kCurlDefaultMs[] = "curl_default_ms"; // libcurl, a fresh handle each
inline constexpr char kBareMs[] = "bare_ms"; // a bare socket, or the runs without the batch
inline constexpr char kLimitMs[] = "limit_ms"; // the server's delays alone
inline constexpr char kInstructions[] = "instructions";

// Counters the benchmarks report.
inline constexpr char kMaxGapMs[] = "max_gap_ms";
inline constexpr char kRssKb[] = "rss_kb";
inline constexpr char kRssFirstKb[] = "rss_first_kb";
inline constexpr char kStartMaroviaMs[] = "marovia_ms";
inline constexpr char kStartBareMs[] = "bare_ms";
inline constexpr char kStartRatio[] = "ratio";

struct Samples {
    std::vector<double> timesNs; // real time per iteration, one per repetition
    std::map<std::string, std::vector<double>> counters;
    std::string error;
};

// Silent: progress goes to stderr, one line per benchmark, so stdout keeps one table.
class Collector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override;

    const std::map<std::string, Samples>& results() const { return results_; }

private:
    std::map<std::string, Samples> results_;
};

struct Figure {
    QString name;
    QString measured;
    QString baseline;
    QString result;
    QString goal;
    bool met = false;
};

std::vector<Figure> figures(const Collector& collector);

// The table in Markdown.
QString figureTable(const std::vector<Figure>& figures);

// CPU, cores, memory, OS, compiler and library versions, as a Markdown list.
QString machineDescription(const QString& childPlatform);

// The load average now, and whether other work shared the machine (a load above two at
// the start or now) or kept it busy (above half its logical CPUs). As a Markdown list.
QString loadAtTheEnd(const QString& machineAtTheStart);

} // namespace marovia::bench
