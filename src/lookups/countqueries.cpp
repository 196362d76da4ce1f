/*
 * Offers the count queries in two forms: a table of rows describing each query, and functions that
 * run one. The table is filled from the described source set, while every run goes by name through
 * runLookup with the caller's settings. A row's markers therefore inform its readers but do not
 * steer the lookup.
 */
#include "lookups/countqueries.h"

#include "lookups/sources/builtinsources.h"
#include "lookups/sources/hostsetting.h"
#include "lookups/sources/lookuprunner.h"

namespace marovia::lookups {
namespace {

// Owns the text that the rows' name pointers and target views refer to. QByteArray and QString
// keep their characters on the heap, so those references survive the storage being returned by
// value.
struct RowStorage {
    std::array<QByteArray, kCountQueryCount> names;
    std::array<QString, kCountQueryCount> prefixes;
    std::array<QString, kCountQueryCount> suffixes;
    std::array<CountQueryRow, kCountQueryCount> rows;
};

RowStorage rowsOfTheDescribedSet()
{
    RowStorage storage;
    const SourceSet& set = *describedSources();
    for (std::size_t i = 0; i < storage.rows.size(); ++i) {
        // Relies on the described set defining each of the first kCountQueryCount ids of the
        // source table, whose order becomes the row order.
        const SourceDefinition& definition = *set.find(sourceTable()[i].id.toString());
        storage.names[i] = definition.id.toLatin1();
        const QString& target = definition.request.target;
        const qsizetype site = target.indexOf(QLatin1String("{site}"));
        storage.prefixes[i] = target.left(site);
        // 6 is the length of "{site}": for "a?q={site}&n=1" the marker is at 4, so the prefix is
        // "a?q=" and the suffix, from 10, is "&n=1".
        storage.suffixes[i] = target.mid(site + 6);
        CountQueryRow& row = storage.rows[i];
        row.name = storage.names[i].constData();
        row.host = hostSetting(definition.request.host);
        row.targetPrefix = storage.prefixes[i];
        row.targetSuffix = storage.suffixes[i];
        row.decoding = definition.request.decoding;
        // Unlike the target parts, these views and the removed texts refer to strings outside the
        // storage, so they need the set's definitions to stay alive.
        row.opening = definition.scrape.opening;
        row.closing = definition.scrape.closing;
        for (qsizetype step = 0;
             step < definition.scrape.clean.size() && step < qsizetype(row.removed.size()); ++step)
            row.removed[std::size_t(step)] = definition.scrape.clean[step].text;
        row.processMessagesAfter = definition.request.processMessagesAfter;
    }
    return storage;
}

Outcome<QString> countByName(
    const char* name, const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return runLookup(
        QString::fromLatin1(name), { .settings = settings, .processMessages = processMessages }, domain);
}

} // namespace

const std::array<CountQueryRow, kCountQueryCount>& countQueryRows()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the rows.
    static const RowStorage storage = rowsOfTheDescribedSet();
    return storage.rows;
}

Outcome<QString> countQueryOutcome(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages)
{
    // Only the name is taken from the row; changing other fields in a copy has no effect on the
    // lookup.
    return countByName(row.name, settings, domain, processMessages);
}

QString runCountQuery(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages)
{
    return countQueryOutcome(row, settings, domain, processMessages).value;
}

// The function's own name, turned into a string, is the id looked up, so renaming a function here
// changes which source it asks.
#define MAROVIA_COUNT_QUERY(name)                                                                            \
    QString name(const Settings& settings, const QString& domain, const MessagePump& processMessages)        \
    {                                                                                                        \
        return countByName(#name, settings, domain, processMessages).value;                                  \
    }

MAROVIA_COUNT_QUERY(BaiduSiteCount)
MAROVIA_COUNT_QUERY(BaiduDomainCount)
MAROVIA_COUNT_QUERY(GoogleSiteCount)
MAROVIA_COUNT_QUERY(GoogleLinkCount)
MAROVIA_COUNT_QUERY(YahooSiteCount)
MAROVIA_COUNT_QUERY(YahooLinkCount)
MAROVIA_COUNT_QUERY(SogouSiteCount)
MAROVIA_COUNT_QUERY(SogouLinkCount)
MAROVIA_COUNT_QUERY(SosoSiteCount)
MAROVIA_COUNT_QUERY(SosoLinkCount)
MAROVIA_COUNT_QUERY(YoudaoSiteCount)
MAROVIA_COUNT_QUERY(YoudaoLinkCount)
MAROVIA_COUNT_QUERY(BingSiteCount)
MAROVIA_COUNT_QUERY(BingLinkCount)

#undef MAROVIA_COUNT_QUERY

} // namespace marovia::lookups
