/*
 * Runs the lookups of the requested sites one after another and renders the answers as JSON lines
 * or as one CSV file. querySite drives a single run and builds a record line from its answers;
 * both formats are made from that line, so the output goes through the same parsing as stored
 * records. runQuery adds up the lookups over the sites and derives one exit status, where an
 * invalid site, a failed record write or an unreadable sites list outweighs the counts.
 */
#include "cli/querycommand.h"

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/recordline.h"
#include "run/queryrun.h"
#include "text/textfile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace marovia::cli {

namespace {

QByteArray jsonLine(const QString& site, const QString& line, const data::RunFailures& reasons)
{
    return QJsonDocument(runJsonObject(site, line, reasons)).toJson(QJsonDocument::Compact) + '\n';
}

// Each site's row as the export writes it; the failure column when any site has one.
QByteArray csvFile(const QList<data::HistoryCsvTable>& tables)
{
    data::HistoryCsvTable file;
    file.header = data::historyCsvHeader();
    // The widest header has to be known before rows are added. If one site gives 12 columns and
    // another 11, the shorter row gains one empty cell, so rows stay aligned with the header.
    for (const data::HistoryCsvTable& table : tables) {
        if (table.header.size() > file.header.size())
            file.header = table.header;
    }
    for (const data::HistoryCsvTable& table : tables) {
        for (QStringList row : table.rows) {
            while (row.size() < file.header.size())
                row << QString();
            file.rows << row;
        }
    }
    return data::historyCsvFile(file);
}

} // namespace

QStringList listedSites(const data::DataFolder& folder)
{
    if (!QFileInfo::exists(folder.sitesListPath()))
        return {};
    return text::readLines(folder.sitesListPath());
}

int failedCount(const data::RunFailures& failures)
{
    return int(std::count_if(failures.reasons.cbegin(), failures.reasons.cend(),
        [](const QString& reason) { return !reason.isEmpty(); }));
}

QString failedLookupsMessage(const QString& site, int failed)
{
    // Total failure is tested first, because the next condition would match it too.
    if (failed == lookups::kLookupCount)
        return QStringLiteral("%1：%2 项查询全部失败").arg(site).arg(failed);
    if (failed > 0)
        return QStringLiteral("%1：%2 项查询中 %3 项失败").arg(site).arg(lookups::kLookupCount).arg(failed);
    return {};
}

QJsonObject runJsonObject(const QString& site, const QString& line, const data::RunFailures& reasons)
{
    // Parsing the line together with its reasons gives each reading a failure, a number or plain
    // text. The names are matched by index, so valueReadings must keep the order of runValueNames.
    const data::HistoryRun run = data::readHistoryRun(line, reasons);
    const std::vector<const data::Reading*> readings = data::valueReadings(run);
    const auto& names = data::runValueNames();
    QJsonObject values;
    QJsonObject failures;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const data::Reading& reading = *readings[k];
        // Failure is tested before the value, so a failed lookup is null whatever else its reading
        // holds. A key appears under "reasons" only when its lookup failed.
        if (!reading.failure.isEmpty()) {
            values.insert(names[k], QJsonValue());
            failures.insert(names[k], reading.failure);
        } else if (reading.value) {
            values.insert(names[k], *reading.value);
        } else {
            values.insert(names[k], reading.text);
        }
    }
    QJsonObject object;
    object.insert(QStringLiteral("site"), site);
    object.insert(QStringLiteral("time"), run.timeText);
    object.insert(QStringLiteral("values"), values);
    object.insert(QStringLiteral("reasons"), failures);
    return object;
}

SiteQuery querySite(const Settings& settings, const data::DataFolder& folder, const QString& site,
    const QStringList& listed, const std::function<QDateTime()>& now,
    const std::function<void(run::QueryRun*)>& running)
{
    SiteQuery query;
    run::QueryRun queryRun(settings, folder, site, listed, now);
    // An invalid site returns before the run starts: valid stays false, end stays Rejected and
    // running is not called.
    if (!queryRun.siteIsValid()) {
        query.messages << QStringLiteral("不是有效的域名：%1").arg(site);
        return query;
    }
    query.valid = true;
    run::QueryRunSink sink;
    if (running)
        running(&queryRun);
    // Declared after queryRun, so it fires before that object is destroyed. It covers exceptions
    // as well, which keeps the caller from holding a pointer to a run that is gone.
    const auto ended = qScopeGuard([&running] {
        if (running)
            running(nullptr);
    });
    try {
        query.end = queryRun.run(sink);
    } catch (const text::FileError& error) {
        // A failed write does not discard the lookups: the run counts as finished and its answers
        // are still used below, with recordProblem carrying the error to the exit status.
        query.end = run::QueryRunEnd::Finished;
        query.recordProblem = true;
        query.messages << QStringLiteral("%1：无法写入查询记录：%2").arg(site, error.message());
    }
    const run::RunAnswers& answers = queryRun.answers();
    query.reasons = answers.reasons;
    query.failed = failedCount(answers.reasons);
    if (query.failed > 0)
        query.messages << failedLookupsMessage(site, query.failed);
    // The values are copied so that the query time can be set from now() after the run has ended.
    // The same text goes into the line and into queryTime, under which runQuery files the reasons.
    data::RecordValues values = answers.values;
    values.queryTime = data::dateTimeText(now(), QLocale::system());
    query.queryTime = values.queryTime;
    query.line = data::buildRecordLine(values);
    query.recorded = queryRun.recorded();
    return query;
}

QueryOutcome runQuery(const Settings& settings, const data::DataFolder& folder, const QueryRequest& request,
    const std::function<QDateTime()>& now)
{
    QueryOutcome outcome;
    int answered = 0;
    int failed = 0;
    bool invalid = false;
    QList<data::HistoryCsvTable> tables;
    QStringList listed;
    if (request.record) {
        try {
            listed = listedSites(folder);
        } catch (const text::FileError& error) {
            // An unreadable list does not stop the command. The sites are still asked, with an
            // empty list, but the status ends as Failed.
            outcome.messages << QStringLiteral("无法读取站点列表：%1").arg(error.message());
            invalid = true;
        }
    }
    for (const QString& site : request.sites) {
        // Without --record the run is given no listed site, so it writes nothing.
        const SiteQuery query = querySite(settings, folder, site, listed, now);
        outcome.messages << query.messages;
        if (!query.valid || query.recordProblem)
            invalid = true;
        if (!query.valid)
            continue;
        // Sites that were asked count even if their record was not written. With two failures at
        // one of two sites, failed is 2 and answered is 2 * kLookupCount - 2, which gives
        // SomeFailed.
        failed += query.failed;
        answered += lookups::kLookupCount - query.failed;
        if (request.format == QueryFormat::Json)
            outcome.output += jsonLine(site, query.line, query.reasons);
        else
            tables << data::historyCsvTable({ query.line }, { { query.queryTime, query.reasons } });
    }
    // CSV has to wait until the last site, since its header depends on all the tables; without a
    // valid site the header is still passed on, with no rows.
    if (request.format == QueryFormat::Csv)
        outcome.output = csvFile(tables);
    outcome.status = invalid ? ExitStatus::Failed : lookupsStatus(answered, failed);
    return outcome;
}

} // namespace marovia::cli
