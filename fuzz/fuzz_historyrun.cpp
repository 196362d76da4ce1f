// A record line read as a run's values and moment, and written as a CSV row: the values
// are never negative, and the row parses back (RFC 4180) into its twenty fields, the
// query time as written among them.

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/trendseries.h"
#include "fuzzcheck.h"

#include <cmath>

using namespace marovia;

namespace {

// The fields of CSV records, RFC 4180; false when the text is not well formed.
bool parseCsv(const QString& text, QList<QStringList>& records)
{
    QStringList record;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        }
        while (i < text.size() && text[i] != u',' && text[i] != u'\r') {
            if (text[i] == u'"' || text[i] == u'\n')
                return false;
            field += text[i++];
        }
        if (i >= text.size())
            return false;
        record << field;
        field.clear();
        if (text[i] == u',') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || text[i + 1] != u'\n')
            return false;
        i += 2;
        records << record;
        record.clear();
    }
    return record.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::bytesOf(data, size));
    const data::HistoryRun run = data::readHistoryRun(line);
    for (const auto* readings : { &run.pages, &run.links }) {
        for (const data::Reading& reading : *readings)
            FUZZ_CHECK(!reading.value || (*reading.value >= 0 && std::isfinite(*reading.value)));
    }

    const QByteArray csv = data::historyCsv({ line });
    FUZZ_CHECK(csv.startsWith("\xEF\xBB\xBF"));
    QList<QStringList> records;
    FUZZ_CHECK(parseCsv(QString::fromUtf8(csv.mid(3)), records));
    FUZZ_CHECK(records.size() == 2);
    FUZZ_CHECK(records[0] == data::historyCsvHeader());
    FUZZ_CHECK(records[1].size() == records[0].size());
    // A text a spreadsheet would read as a formula is written after an apostrophe.
    const bool formula = !run.timeText.isEmpty() && QStringLiteral("=+-@\t\r").contains(run.timeText.front());
    FUZZ_CHECK(records[1][1] == (formula ? QLatin1Char('\'') + run.timeText : run.timeText));

    const data::TrendChartData chart = data::trendChartData({ run, run }, data::TrendView::Pages);
    FUZZ_CHECK(chart.msecs.size() == 2 && chart.lines.size() == data::kEngineCount);
    return 0;
}
