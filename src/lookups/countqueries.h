#pragma once
// The fourteen search-engine count queries: each asks one engine how many pages of
// a site it has indexed, or how many back-links it knows, and returns the number as
// the engine printed it without markers and separators; "0" on any failure. How each asks
// and reads is its definition in the settings' source set.

#include "lookups/outcome.h"
#include "lookups/sourcetable.h"
#include "net/pagefetch.h"
#include "platform/platform.h"
#include "settings/settings.h"

#include <QString>
#include <QStringView>

#include <array>

namespace marovia::lookups {

// A count query of the described set in the form its callers read markers from (the
// scripted engines' pages of the tests, the fuzz target); its definition is the set's.
struct CountQueryRow {
    const char* name;
    QString Settings::*host;
    QStringView targetPrefix; // the domain follows unchanged
    QStringView targetSuffix;
    net::Decoding decoding;
    QStringView opening;
    QStringView closing;
    std::array<QStringView, 4> removed; // deleted from the match, in this order; empty slots unused
    bool processMessagesAfter;
};

// In the order the query run asks them: row by row of the result grid, the page
// count before the back-link count.
const std::array<CountQueryRow, kCountQueryCount>& countQueryRows();

// Runs the row's lookup, as the settings' set defines it, for the domain. Never raises.
QString runCountQuery(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
// The same, with the reason when the answer is the fallback "0".
Outcome<QString> countQueryOutcome(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);

QString BaiduSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString BaiduDomainCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString GoogleSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString GoogleLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString YahooSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString YahooLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString SogouSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString SogouLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString SosoSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString SosoLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString YoudaoSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString YoudaoLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString BingSiteCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString BingLinkCount(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);

} // namespace marovia::lookups
