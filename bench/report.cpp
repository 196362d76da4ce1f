/*
 * Turns raw benchmark runs into a Markdown table of figures against goals, and describes the
 * machine they ran on. Collector::ReportRuns gathers each repetition's time and counters by
 * benchmark name; figures reads them through Lookup, sets a subject against a baseline or budget,
 * and judges the goal. A figure whose data is missing or failed stays in the table as "not
 * measured". Separately, machineDescription is called before the measuring and its text handed to
 * loadAtTheEnd afterwards, which reads the starting load back out of it.
 */
#include "report.h"

#include "benchpages.h"

#include <QFile>
#include <QSet>
#include <QSysInfo>
#include <QtGlobal>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

namespace marovia::bench {

namespace {

// Times are brought to nanoseconds before they are stored, so benchmarks registered with different
// units can be compared: 2.5 with kMillisecond becomes 2,500,000.
double toNs(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return value;
    case benchmark::kMicrosecond:
        return value * 1e3;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kSecond:
        return value * 1e9;
    }
    // Reached only for a unit outside the four cases; the value then passes through unchanged.
    return value;
}

// Noise on a busy machine only ever adds time, and a cost of the code shows in every
// repetition: the least disturbed repetition is the one to compare.
std::optional<double> least(const std::vector<double>& values)
{
    // With no values min_element would return the end iterator, which must not be dereferenced.
    if (values.empty())
        return std::nullopt;
    return *std::min_element(values.begin(), values.end());
}

// Takes its own copy, because sorting the caller's values would lose the order of the repetitions
// that pairedRatio depends on. An even count gives the mean of the middle two: 4, 1, 3, 2 sorts to
// 1, 2, 3, 4 and gives 2.5.
std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A read-only view of the collected samples that answers "nothing" for a benchmark that did not
// run or failed, so the figures need no error handling of their own. It refers to the collector's
// map and must not outlive the collector.
class Lookup {
public:
    explicit Lookup(const Collector& collector)
        : results_(collector.results())
    {
    }

    // The least disturbed repetition's time per iteration.
    std::optional<double> timeNs(const std::string& name) const
    {
        const Samples* samples = find(name);
        return samples ? least(samples->timesNs) : std::nullopt;
    }

    // A counter of the least disturbed repetition (a time, such as the largest gap), or
    // the median over the repetitions (a size, which noise does not only grow, or a
    // figure of one start-up pair).
    std::optional<double> counter(const std::string& name, const std::string& counter, bool isTime) const
    {
        const Samples* samples = find(name);
        if (!samples)
            return std::nullopt;
        const auto found = samples->counters.find(counter);
        if (found == samples->counters.end())
            return std::nullopt;
        return isTime ? least(found->second) : median(found->second);
    }

    // A counter of every repetition, in the order they ran.
    std::vector<double> every(const std::string& name, const std::string& counter) const
    {
        // The order matters: entry i of two counters belongs to the same repetition only as long
        // as both were reported every time.
        const Samples* samples = find(name);
        if (!samples)
            return {};
        const auto found = samples->counters.find(counter);
        return found == samples->counters.end() ? std::vector<double>() : found->second;
    }

    // The benchmarks whose name starts with the prefix.
    std::vector<std::string> named(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& [name, samples] : results_) {
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test. Failed benchmarks are listed too; timeNs gives nothing for them
            // later.
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        return names;
    }

private:
    // One failed repetition discards the whole benchmark, even when others succeeded, so no figure
    // rests on a partial set of repetitions.
    const Samples* find(const std::string& name) const
    {
        const auto found = results_.find(name);
        if (found == results_.end() || !found->second.error.empty())
            return nullptr;
        return &found->second;
    }

    const std::map<std::string, Samples>& results_;
};

// Picks the largest unit that gives at least 1. Milliseconds and microseconds lose their decimals
// from 100 upwards: 2,500,000 ns prints as "2.50 ms", 150,000 ns as "150 µs".
QString duration(double ns)
{
    if (ns >= 1e9)
        return QStringLiteral("%1 s").arg(ns / 1e9, 0, 'f', 2);
    if (ns >= 1e6)
        return QStringLiteral("%1 ms").arg(ns / 1e6, 0, 'f', ns >= 1e8 ? 0 : 2);
    if (ns >= 1e3)
        return QStringLiteral("%1 µs").arg(ns / 1e3, 0, 'f', ns >= 1e5 ? 0 : 2);
    return QStringLiteral("%1 ns").arg(ns, 0, 'f', 0);
}

// Takes kilobytes of 1024 bytes and divides by 1024, so 51,200 prints as "50.0 MB".
QString megabytes(double kb)
{
    return QStringLiteral("%1 MB").arg(kb / 1024, 0, 'f', 1);
}

QString times(double ratio)
{
    return QStringLiteral("%1 ×").arg(ratio, 0, 'f', 2);
}

// Keeps the row's name and goal and fills the three value columns with the same words, so a gap in
// the measurements is visible in the table.
Figure notMeasured(QString name, QString goal)
{
    Figure figure;
    figure.name = std::move(name);
    figure.measured = figure.baseline = figure.result = QStringLiteral("not measured");
    figure.goal = std::move(goal);
    return figure;
}

// subject / baseline, both durations.
Figure timeRatio(const Lookup& lookup, QString name, const char* subject, const char* baseline, double goal)
{
    const QString goalText = QStringLiteral("≤ %1 ×").arg(goal, 0, 'f', 1);
    const auto a = lookup.timeNs(subject);
    const auto b = lookup.timeNs(baseline);
    // A baseline of zero would make the ratio meaningless, so it counts as not measured.
    if (!a || !b || *b <= 0)
        return notMeasured(std::move(name), goalText);
    // The goal is tested on the exact quotient, not on the rounded text beside it.
    Figure figure { std::move(name), duration(*a), duration(*b), times(*a / *b), goalText, *a / *b <= goal };
    return figure;
}

// The value below which the fraction p of the sorted values lies, between neighbours.
double quantile(const std::vector<double>& sorted, double p)
{
    // The position is fractional: for 1.0, 1.1, 1.2, 1.5 and p = 0.25 it is 0.75, three quarters
    // of the way from 1.0 to 1.1, giving 1.075. The list must not be empty, since size() - 1 would
    // wrap round.
    const double at = p * double(sorted.size() - 1);
    const std::size_t below = std::size_t(at);
    // Keeps the upper neighbour inside the list when p is 1 or there is a single value.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - double(below));
}

struct PairedRatio {
    double median, low, high; // the median and the quartiles of the ratios
    double subjectMs, baselineMs; // the medians of each side
    std::size_t pairs;
};

// The ratio subject / baseline of each repetition, both measured back to back.
std::optional<PairedRatio> pairedRatio(
    const Lookup& lookup, const std::string& benchmark, const char* subject, const char* baseline)
{
    const std::vector<double> a = lookup.every(benchmark, subject);
    const std::vector<double> b = lookup.every(benchmark, baseline);
    // With different lengths the entries at one index may come from different repetitions, and
    // their ratio would compare sides that did not run back to back.
    if (a.empty() || a.size() != b.size())
        return std::nullopt;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (b[i] <= 0)
            return std::nullopt;
        ratios.push_back(a[i] / b[i]);
    }
    std::sort(ratios.begin(), ratios.end());
    // The median of the ratios need not equal the ratio of the medians. Subjects 10, 20, 30
    // against baselines 10, 10, 30 give ratios 1, 2, 1 with median 1, while the side medians are
    // 20 and 10. Both medians exist because the lists were found not to be empty.
    return PairedRatio { quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), *median(a),
        *median(b), ratios.size() };
}

QString ratioText(const PairedRatio& ratio)
{
    // The first arg call fills %1 to %3 together and the second fills %4, giving text such as
    // "1.02 × (IQR 1.01–1.04, 60 pairs)".
    return QStringLiteral("%1 (IQR %2–%3, %4 pairs)")
        .arg(times(ratio.median), QString::number(ratio.low, 'f', 2), QString::number(ratio.high, 'f', 2))
        .arg(ratio.pairs);
}

// The median of the paired ratios against the goal; beside: more of the same run.
Figure pairedFigure(const Lookup& lookup, QString name, const std::string& benchmark, const char* subject,
    const char* baseline, double goal, const QString& beside = {})
{
    const QString goalText = QStringLiteral("≤ %1 ×").arg(goal, 0, 'f', 2);
    const std::optional<PairedRatio> ratio = pairedRatio(lookup, benchmark, subject, baseline);
    if (!ratio)
        return notMeasured(std::move(name), goalText);
    // The sides are in milliseconds and duration takes nanoseconds, hence the factor 1e6. The goal
    // sees the unrounded median: 1.052 prints as "1.05 ×" but does not meet a goal of 1.05.
    return { std::move(name), duration(ratio->subjectMs * 1e6), duration(ratio->baselineMs * 1e6),
        ratioText(*ratio) + beside, goalText, ratio->median <= goal };
}

std::vector<std::string> sortedByName(std::vector<std::string> names)
{
    // Compares character codes, so a name ending in "10" comes before the same name ending in "2".
    std::sort(names.begin(), names.end());
    return names;
}

void batchFigures(const Lookup& lookup, std::vector<Figure>& result)
{
    // The single arg call replaces both %1 marks with the site count.
    result.push_back(pairedFigure(lookup,
        QStringLiteral("Batch of %1 listed sites outside the window, pause 0, against the same %1 query runs")
            .arg(kBatchSiteCount),
        kBatchPairs, kSubjectMs, kBareMs, 1.05));
    {
        const QString name
            = QStringLiteral("Resident memory after a batch of %1 against after the first site")
                  .arg(kBatchSiteCount);
        const QString goal = QStringLiteral("≤ +2 MB");
        // Both sizes come from the same benchmark and are medians over its repetitions, as a least
        // value would favour the smallest reading rather than the least disturbed one.
        const auto after = lookup.counter(kRssBatch, kRssKb, false);
        const auto first = lookup.counter(kRssBatch, kRssFirstKb, false);
        if (after && first) {
            // This goal is a difference in kilobytes, not a ratio. Growth of 512 kB prints as
            // "+0.50 MB"; a negative value brings its own minus sign, so only the plus is added by
            // hand. The limit of 2 * 1024 kB is 2 MB.
            const double over = *after - *first;
            result.push_back({ name, megabytes(*after), megabytes(*first),
                QStringLiteral("%1%2 MB").arg(over >= 0 ? "+" : "").arg(over / 1024, 0, 'f', 2), goal,
                over <= 2 * 1024 });
        } else {
            result.push_back(notMeasured(name, goal));
        }
    }
}

void fetchFigures(const Lookup& lookup, std::vector<Figure>& result)
{
    result.push_back(pairedFigure(lookup,
        QStringLiteral("Plain HTTP, 18 fetches of 16 KB, fresh connections, against libcurl (one handle, a "
                       "fresh connection each)"),
        kPlainFetchPairs, kSubjectMs, kCurlMs, 1.10));
    result.push_back(
        pairedFigure(lookup, QStringLiteral("The same against a bare QTcpSocket with the same nested wait"),
            kPlainFetchPairs, kSubjectMs, kBareMs, 1.05));
    // The longer delay has the tighter ratio but leaves more time: 5% of 18 × 20 ms is 18 ms for
    // the run, 2% of 18 × 100 ms is 36 ms.
    for (const auto& [delayMs, goal] : { std::pair { 20, 1.05 }, { 100, 1.02 } }) {
        // The delay is part of the benchmark's name, so the numbers in these loops must match the
        // delays the benchmarks are registered with.
        const std::string benchmark = kDelayedRunPairs + std::to_string(delayMs);
        // What the machine itself adds to every wait: the bare loop against the limit.
        const std::optional<PairedRatio> floor = pairedRatio(lookup, benchmark, kBareMs, kLimitMs);
        // Needed only for the remark beside the result. If either of the two side ratios is
        // missing, the remark is dropped and the figure itself still stands.
        const std::optional<PairedRatio> curl = pairedRatio(lookup, benchmark, kCurlMs, kLimitMs);
        result.push_back(pairedFigure(lookup,
            QStringLiteral(
                "Query run outside the window, each answer after %1 ms, against the limit 18 × %1 ms")
                .arg(delayMs),
            benchmark, kSubjectMs, kLimitMs, goal,
            floor && curl
                ? QStringLiteral("; on the same server the bare QTcpSocket loop: %1, the libcurl loop: %2")
                      .arg(ratioText(*floor), ratioText(*curl))
                : QString()));
    }
    // A separate loop rather than more rows in the one above, so that rows with one baseline stay
    // together. "The same" in a name refers back to the rows before it, which ties these blocks to
    // their order.
    for (const int delayMs : { 20, 100 }) {
        result.push_back(pairedFigure(lookup,
            QStringLiteral("The same (%1 ms) against the libcurl loop on the same server").arg(delayMs),
            kDelayedRunPairs + std::to_string(delayMs), kSubjectMs, kCurlMs, 1.03));
    }
    // The subject and the bare loop are both counters of the delayed benchmark used above, so this
    // ratio comes from the very repetitions that gave the ratio against the limit.
    for (const auto& [delayMs, goal] : { std::pair { 20, 1.05 }, { 100, 1.02 } }) {
        result.push_back(pairedFigure(lookup,
            QStringLiteral("The same (%1 ms) against a bare QTcpSocket loop of the same requests on the same "
                           "server (the machine's floor)")
                .arg(delayMs),
            kDelayedRunPairs + std::to_string(delayMs), kSubjectMs, kBareMs, goal));
    }
    {
        const QString name = QStringLiteral("Client-side instructions of one query run (callgrind)");
        const QString goal = QStringLiteral("≤ 16 M");
        // An absolute budget, with no second program to compare: the baseline column shows the
        // budget and the result column repeats the measurement. A count of 15,400,000 prints as
        // "15.4 M" and meets the 16e6 limit.
        const auto instructions = lookup.counter(kClientInstructions, kInstructions, false);
        if (instructions) {
            result.push_back({ name, QStringLiteral("%1 M").arg(*instructions / 1e6, 0, 'f', 1),
                QStringLiteral("16 M (budget)"), QStringLiteral("%1 M").arg(*instructions / 1e6, 0, 'f', 1),
                goal, *instructions <= 16e6 });
        } else {
            result.push_back(notMeasured(name, goal));
        }
    }
    // This ratio has no goal of its own; it is shown beside the result against the reused handle.
    const std::optional<PairedRatio> curlDefault
        = pairedRatio(lookup, kHttpsPairs, kSubjectMs, kCurlDefaultMs);
    result.push_back(pairedFigure(lookup,
        QStringLiteral("HTTPS, ten fresh full handshakes, system CA store with the test CA added, against a "
                       "bare QSslSocket"),
        kHttpsPairs, kSubjectMs, kBareMs, 1.05));
    result.push_back(pairedFigure(lookup,
        QStringLiteral("The same against libcurl's best full handshake (one handle, no session reuse)"),
        kHttpsPairs, kSubjectMs, kCurlMs, 1.5,
        curlDefault ? QStringLiteral("; against libcurl's default (a fresh handle each, %1): %2")
                          .arg(duration(curlDefault->baselineMs * 1e6), ratioText(*curlDefault))
                    : QString()));
}

} // namespace

// Stores each repetition's results as the library reports them. Values are appended, so the
// vectors keep the order of the repetitions, and a benchmark that failed gets an entry holding its
// error for Lookup::find to see.
void Collector::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregate rows such as mean and standard deviation also arrive here; stored as samples,
        // they would count as extra repetitions.
        if (run.run_type != Run::RT_Iteration)
            continue;
        // function_name lacks the suffixes that benchmark_name() adds, such as "/iterations:1", so
        // the figures can look a benchmark up by the plain name it was registered with.
        Samples& samples = results_[run.run_name.function_name];
        if (run.error_occurred) {
            samples.error = run.error_message;
            std::fprintf(
                stderr, "  %s: FAILED: %s\n", run.run_name.function_name.c_str(), run.error_message.c_str());
            // A failed repetition adds neither time nor counters; its numbers would stem from work
            // that stopped early.
            continue;
        }
        // The library's value is already per iteration but in the run's own unit.
        samples.timesNs.push_back(toNs(run.GetAdjustedRealTime(), run.time_unit));
        for (const auto& [name, counter] : run.counters)
            samples.counters[name].push_back(counter.value);
        std::fprintf(stderr, "  %-36s %s\n", run.benchmark_name().c_str(),
            qPrintable(duration(samples.timesNs.back())));
    }
}

// Computes the figures in the order in which the table shows them. Each block yields its row
// whether or not its data exists, so a partial benchmark run still gives a complete table.
std::vector<Figure> figures(const Collector& collector)
{
    const Lookup lookup(collector);
    std::vector<Figure> result;

    fetchFigures(lookup, result);
    {
        const QString goal = QStringLiteral("≤ +5 ms");
        // The least of the repetitions' largest gaps is used on both sides, so a single stall
        // caused by other work does not decide the figure.
        const auto during = lookup.counter(kGapDuringFetch, kMaxGapMs, true);
        const auto idle = lookup.counter(kGapIdle, kMaxGapMs, true);
        if (during && idle) {
            // The idle gap is the timer's own unevenness and is subtracted: 3.20 ms during a fetch
            // against 1.10 ms idle gives "+2.10 ms", within the 5 ms allowed.
            const double over = *during - *idle;
            result.push_back(
                { QStringLiteral("Longest UI pause (1 ms timer's largest gap), fetch waiting 2 s"),
                    QStringLiteral("%1 ms").arg(*during, 0, 'f', 2),
                    QStringLiteral("%1 ms").arg(*idle, 0, 'f', 2),
                    QStringLiteral("%1%2 ms").arg(over >= 0 ? "+" : "").arg(over, 0, 'f', 2), goal,
                    over <= 5.0 });
        } else {
            result.push_back(notMeasured(QStringLiteral("Longest UI pause while a fetch waits 2 s"), goal));
        }
    }

    result.push_back(timeRatio(
        lookup, QStringLiteral("Scrape of an 8 MB page, markers at its end"), kScrape, kSubstring, 3.0));

    {
        const QString goal = QStringLiteral("< 1 ms absolute");
        std::optional<double> worst;
        QString worstName;
        // Takes each hostile text at its least disturbed time, then keeps the slowest text.
        // Variants without a usable time are passed over, and on a tie the first name stays
        // because the comparison is strict.
        for (const std::string& name : sortedByName(lookup.named(kDomainHostile))) {
            const auto ns = lookup.timeNs(name);
            if (ns && (!worst || *ns > *worst)) {
                worst = ns;
                // Cutting off the common prefix leaves the part of the name that tells the
                // variants apart.
                worstName
                    = QString::fromStdString(name.substr(std::char_traits<char>::length(kDomainHostile)));
            }
        }
        const auto valid = lookup.timeNs(kDomainValid);
        if (worst && valid) {
            // Only the absolute time decides: below 1e6 ns, which is 1 ms. The ratio to the valid
            // name is shown for information.
            result.push_back(
                { QStringLiteral("Domain check, hostile 20,000-character text (worst: %1)").arg(worstName),
                    duration(*worst), duration(*valid),
                    QStringLiteral("%1 (%2 the valid name)").arg(duration(*worst), times(*worst / *valid)),
                    goal, *worst < 1e6 });
        } else {
            result.push_back(
                notMeasured(QStringLiteral("Domain check on a hostile 20,000-character text"), goal));
        }
    }

    result.push_back(
        timeRatio(lookup, QStringLiteral("Decoding an 8 MB code page 936 page"), kDecode, kIconv, 1.5));

    result.push_back(
        timeRatio(lookup, QStringLiteral("History of a site with twenty runs opened, trend chart drawn"),
            kHistoryWithChart, kHistoryTableAlone, 1.5));

    {
        const QString name = QStringLiteral("Start-up to the main window shown (IP service local)");
        constexpr double kGoal = 1.4;
        const QString goal = QStringLiteral("≤ %1 ×").arg(kGoal, 0, 'f', 1);
        const auto marovia = lookup.counter(kStartPairs, kStartMaroviaMs, false);
        const auto bare = lookup.counter(kStartPairs, kStartBareMs, false);
        // The ratio is a counter of its own, taken here as the median over the repetitions. It
        // decides the goal, and the quotient of the two medians is printed only for comparison.
        const auto ratio = lookup.counter(kStartPairs, kStartRatio, false);
        if (marovia && bare && ratio) {
            result.push_back({ name, duration(*marovia * 1e6), duration(*bare * 1e6),
                QStringLiteral("%1 (median of the pairs; of the medians %2)")
                    .arg(times(*ratio), times(*marovia / *bare)),
                goal, *ratio <= kGoal });
        } else {
            result.push_back(notMeasured(name, goal));
        }
    }

    {
        constexpr double kGoal = 1.3;
        const QString goal = QStringLiteral("≤ %1 ×").arg(kGoal, 0, 'f', 1);
        const auto marovia = lookup.counter(kRssMarovia, kRssKb, false);
        const auto bare = lookup.counter(kRssBare, kRssKb, false);
        // The two sizes come from separate benchmarks, so there are no pairs: median is divided by
        // median, after making sure the divisor is above zero.
        if (marovia && bare && *bare > 0) {
            result.push_back({ QStringLiteral("Resident memory after one query run"), megabytes(*marovia),
                megabytes(*bare), times(*marovia / *bare), goal, *marovia / *bare <= kGoal });
        } else {
            result.push_back(notMeasured(QStringLiteral("Resident memory after one query run"), goal));
        }
    }
    batchFigures(lookup, result);
    return result;
}

QString figureTable(const std::vector<Figure>& figures)
{
    QString table = QStringLiteral("| figure | measured | baseline (same run) | result | goal | met |\n"
                                   "|---|---:|---:|---:|---|---|\n");
    for (const Figure& figure : figures) {
        // This form of arg fills all six places in one pass, so a percent sign followed by a digit
        // inside a cell is not taken for another place.
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                     .arg(figure.name, figure.measured, figure.baseline, figure.result, figure.goal,
                         figure.met ? QStringLiteral("yes") : QStringLiteral("**no**"));
    }
    return table;
}

namespace {

// A file that cannot be opened reads as empty text, which lets the descriptions below fall back
// instead of failing.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of the first "key: value" (or "key=value") line with that key.
QString field(const QString& text, const QString& key, QChar separator)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Splits at the first separator, so further ones stay in the value. "MemTotal:  16384000
        // kB" gives "16384000 kB"; a line that starts with the separator has no key and is
        // skipped.
        const qsizetype at = line.indexOf(separator);
        if (at > 0 && line.left(at).trimmed() == key)
            return line.mid(at + 1).trimmed().remove(QLatin1Char('"'));
    }
    return {};
}

QString cpuDescription()
{
    const QString cpuinfo = fileText(QStringLiteral("/proc/cpuinfo"));
    QString model = field(cpuinfo, QStringLiteral("model name"), QLatin1Char(':'));
    // Some architectures have no "model name" line in /proc/cpuinfo.
    if (model.isEmpty())
        model = QSysInfo::currentCpuArchitecture();
    // Logical CPUs that share a core repeat the same pair of ids, and the set counts each pair
    // once. The package id is part of the entry because core ids start again in each package:
    // "0/1" and "1/1" are two cores.
    QSet<QString> cores;
    QString physical;
    for (const QString& line : cpuinfo.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1Char(':'));
        if (at < 0)
            continue;
        const QString key = line.left(at).trimmed();
        // Within a CPU's block this line comes before "core id", so the remembered package belongs
        // to the core that follows.
        if (key == QLatin1String("physical id"))
            physical = line.mid(at + 1).trimmed();
        else if (key == QLatin1String("core id"))
            cores.insert(physical + QLatin1Char('/') + line.mid(at + 1).trimmed());
    }
    const unsigned logical = std::thread::hardware_concurrency();
    QString text = QStringLiteral("%1; %2 logical CPUs").arg(model).arg(logical);
    if (!cores.isEmpty())
        text += QStringLiteral(", %1 cores").arg(cores.size());
    return text;
}

QString memoryDescription()
{
    const QString total
        = field(fileText(QStringLiteral("/proc/meminfo")), QStringLiteral("MemTotal"), QLatin1Char(':'));
    bool ok = false;
    // Works on a copy, since remove changes the string. Two divisions by 1024 take kilobytes to
    // gigabytes: 16,384,000 prints as "15.6 GB". A missing field is empty text, fails the
    // conversion and gives "unknown".
    const double kb = QString(total).remove(QStringLiteral("kB")).trimmed().toDouble(&ok);
    return ok ? QStringLiteral("%1 GB").arg(kb / 1024 / 1024, 0, 'f', 1) : QStringLiteral("unknown");
}

QString osDescription()
{
    QString name
        = field(fileText(QStringLiteral("/etc/os-release")), QStringLiteral("PRETTY_NAME"), QLatin1Char('='));
    // Falls back to Qt's own name for the system when the file or its field is missing.
    if (name.isEmpty())
        name = QSysInfo::prettyProductName();
    return QStringLiteral("%1, kernel %2 %3").arg(name, QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

} // namespace

QString machineDescription(const QString& childPlatform)
{
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // Sections 0 to 2 are the three load averages; the process counts after them are left out.
    const QString load = fileText(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 2);
    // The text is built in two parts because each numbers its places from %1. The wording before
    // the load values must stay identical to startLine in loadAtTheEnd, which searches for it.
    return QStringLiteral("- CPU: %1\n- Memory: %2\n- OS: %3\n- Compiler: %4, build type %5\n"
                          "- Qt %6, libcurl %7, RE2 %8\n")
               .arg(cpuDescription(), memoryDescription(), osDescription(), QStringLiteral(MAROVIA_COMPILER),
                   QStringLiteral(MAROVIA_BUILD_TYPE), QString::fromLatin1(qVersion()),
                   QString::fromLatin1(curl->version), QStringLiteral(MAROVIA_RE2_VERSION))
        + QStringLiteral("- Platform: in-process figures on offscreen, started programs on %1\n"
                         "- Load average at the start (1, 5, 15 min): %2\n")
              .arg(childPlatform, load);
}

QString loadAtTheEnd(const QString& machineAtTheStart)
{
    const QString load = fileText(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 2);
    const QString startLine = QStringLiteral("- Load average at the start (1, 5, 15 min): ");
    // If the line is not found, start stays empty and converts to 0, so the load at the end alone
    // decides what is reported.
    const qsizetype at = machineAtTheStart.indexOf(startLine);
    const QString start
        = at < 0 ? QString() : machineAtTheStart.mid(at + startLine.size()).section(QLatin1Char('\n'), 0, 0);
    // Kept as a double so that half of an odd number of CPUs is not rounded down in the comparison
    // below.
    const double cpus = std::thread::hardware_concurrency();
    const double loadAtStart = start.section(QLatin1Char(' '), 0, 0).toDouble();
    const double loadAtEnd = load.section(QLatin1Char(' '), 0, 0).toDouble();
    // The higher of the two 1-minute loads decides. With 1.5 at the start and 3.2 at the end the
    // machine counts as shared; on 4 CPUs it is also "busy", as 3.2 exceeds 2, while on 8 CPUs it
    // is not.
    const double most = std::max(loadAtStart, loadAtEnd);
    QString text = QStringLiteral("- Load average at the end (1, 5, 15 min): %1\n").arg(load);
    // The run itself keeps about two CPUs busy: more is other work.
    if (most > 2) {
        text += QStringLiteral("- The machine was shared with other work while measured%1 (a 1-minute load "
                               "of %2 at the start and %3 at the end on %4 logical CPUs): the ratios carry "
                               "that noise, which their interquartile ranges show\n")
                    .arg(most > cpus / 2 ? QStringLiteral(" and busy") : QString())
                    .arg(loadAtStart, 0, 'f', 2)
                    .arg(loadAtEnd, 0, 'f', 2)
                    .arg(cpus, 0, 'f', 0);
    }
    return text;
}

} // namespace marovia::bench
