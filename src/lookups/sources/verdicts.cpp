// Stand-in until the verdicts' own implementation is merged; removed then.
#include "lookups/sources/verdicts.h"

namespace marovia::lookups {

Verdict classify(const Verdicts& verdicts, const AnswerSeen& answer)
{
    const QString verification = QStringLiteral("被拦截：搜索引擎要求人机验证");
    if (!answer.location.isEmpty()) {
        for (const QString& sign : verdicts.blockedLocations)
            if (answer.location.contains(sign))
                return { VerdictKind::Blocked, verification };
    }
    if (verdicts.blockedStatuses.contains(answer.status))
        return { VerdictKind::Blocked, QStringLiteral("被拦截：HTTP %1，请稍后再试").arg(answer.status) };
    if (answer.markerFound)
        return {};
    for (const QString& phrase : verdicts.blockedPhrases)
        if (answer.text.contains(phrase))
            return { VerdictKind::Blocked, verification };
    for (const QString& phrase : verdicts.zeroPhrases)
        if (answer.text.contains(phrase))
            return { VerdictKind::Zero, {} };
    if (verdicts.blockedShorterThan && answer.status / 100 == 2
        && answer.text.size() < *verdicts.blockedShorterThan)
        return { VerdictKind::Blocked, verification };
    return {};
}

void EngineSuspensions::block(const QString& engine, const QDateTime& now)
{
    blockedAt_.insert(engine, now);
}

std::optional<int> EngineSuspensions::minutesLeft(const QString& engine, const QDateTime& now) const
{
    const auto found = blockedAt_.constFind(engine);
    if (found == blockedAt_.cend())
        return std::nullopt;
    const qint64 leftMs = qint64(kSuspensionMinutes) * 60'000 - found->msecsTo(now);
    if (leftMs <= 0)
        return std::nullopt;
    return int((leftMs + 59'999) / 60'000);
}

QString EngineSuspensions::suspendedReason(int minutesLeft)
{
    return QStringLiteral("暂停查询：搜索引擎要求人机验证，%1 分钟后再试").arg(minutesLeft);
}

} // namespace marovia::lookups
