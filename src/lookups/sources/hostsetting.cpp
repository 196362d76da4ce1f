/*
 * Maps the host names of a source definition to members of Settings and builds the host text to
 * ask. requestHost looks the name up through hostSetting and reads that member; a name not in the
 * table is taken as the host itself.
 */
#include "lookups/sources/hostsetting.h"

#include <array>
#include <utility>

namespace marovia::lookups {

HostSetting hostSetting(const QString& name)
{
    // Members are stored, not values, so one static table serves whichever Settings object is
    // passed in.
    static const std::array<std::pair<QLatin1StringView, HostSetting>, 11> kSettings { {
        { QLatin1StringView("baiduHost"), &Settings::baiduHost },
        { QLatin1StringView("googleHost"), &Settings::googleHost },
        { QLatin1StringView("yahooHost"), &Settings::yahooHost },
        { QLatin1StringView("sogouHost"), &Settings::sogouHost },
        { QLatin1StringView("sosoHost"), &Settings::sosoHost },
        { QLatin1StringView("youdaoHost"), &Settings::youdaoHost },
        { QLatin1StringView("bingHost"), &Settings::bingHost },
        { QLatin1StringView("alexaHost"), &Settings::alexaHost },
        { QLatin1StringView("chinaRankHost"), &Settings::chinaRankHost },
        { QLatin1StringView("whoisHost"), &Settings::whoisHost },
        { QLatin1StringView("makerHost"), &Settings::makerHost },
    } };
    for (const auto& [settingName, member] : kSettings) {
        if (name == settingName)
            return member;
    }
    return nullptr;
}

QString requestHost(const Settings& settings, const QString& host, const QString& scheme)
{
    const HostSetting member = hostSetting(host);
    const QString text = member ? settings.*member : host;
    const bool hasScheme = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!hasScheme && scheme == QLatin1String("https"))
        return QStringLiteral("https://") + text;
    return text;
}

} // namespace marovia::lookups
