#pragma once
// The four rank lookups: the PageRank from the maker's service, the Sogou rating,
// the Alexa traffic rank and the ChinaRank. None raises: a failure gives 0 or "0".

#include "lookups/outcome.h"
#include "platform/platform.h"
#include "settings/settings.h"

#include <QString>

namespace marovia::lookups {

// 0 or greater; no upper bound.
qint32 GetPageRank(const Settings& settings, const QString& domain);
// Not clamped.
qint32 GetSogouRank(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
// The rank as the service wrote it, thousands separators kept.
QString GetAlexaRank(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
QString GetChinaRank(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);

// The same four, with the reason when the answer is the fallback.
Outcome<qint32> pageRankOutcome(const Settings& settings, const QString& domain);
Outcome<qint32> sogouRankOutcome(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
Outcome<QString> alexaRankOutcome(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);
Outcome<QString> chinaRankOutcome(const Settings& settings, const QString& domain,
    const MessagePump& processMessages = platform::processMessages);

} // namespace marovia::lookups
