/*
 * Answers the four rank lookups by passing a lookup id, the settings and the domain to runLookup.
 * Text ranks come straight from rankText, while number ranks go on through asNumber. Each plain
 * Get function calls its Outcome twin and keeps only the value, so a caller that must tell a real
 * 0 from a failure needs the twin and its reason.
 */
#include "lookups/ranklookups.h"

#include "lookups/sources/lookuprunner.h"

namespace marovia::lookups {
namespace {

Outcome<QString> rankText(
    const char* id, const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return runLookup(
        QString::fromLatin1(id), { .settings = settings, .processMessages = processMessages }, domain);
}

Outcome<qint32> rankNumber(
    const char* id, const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    // The answer is fetched as text first and converted afterwards, so both kinds of rank share
    // one path to the runner.
    return asNumber(rankText(id, settings, domain, processMessages));
}

} // namespace

Outcome<qint32> pageRankOutcome(const Settings& settings, const QString& domain)
{
    // The caller cannot choose the pump here: the platform's own is passed, where the other three
    // take it as a parameter.
    return rankNumber("GetPageRank", settings, domain, platform::processMessages);
}

Outcome<qint32> sogouRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return rankNumber("GetSogouRank", settings, domain, processMessages);
}

Outcome<QString> alexaRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return rankText("GetAlexaRank", settings, domain, processMessages);
}

Outcome<QString> chinaRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return rankText("GetChinaRank", settings, domain, processMessages);
}

qint32 GetPageRank(const Settings& settings, const QString& domain)
{
    return pageRankOutcome(settings, domain).value;
}

qint32 GetSogouRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return sogouRankOutcome(settings, domain, processMessages).value;
}

QString GetAlexaRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return alexaRankOutcome(settings, domain, processMessages).value;
}

QString GetChinaRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return chinaRankOutcome(settings, domain, processMessages).value;
}

} // namespace marovia::lookups
