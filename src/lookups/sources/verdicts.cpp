#include "lookups/sources/verdicts.h"

#include <algorithm>

namespace marovia::lookups {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kSuspensionMs = EngineSuspensions::kSuspensionMinutes * kMinuteMs;

// An empty entry would match every page, so it never matches.
bool containsAny(const QString& text, const QStringList& parts, Qt::CaseSensitivity sensitivity)
{
    return std::any_of(parts.cbegin(), parts.cend(),
        [&](const QString& part) { return !part.isEmpty() && text.contains(part, sensitivity); });
}

QString verificationReason()
{
    return QStringLiteral("被拦截：搜索引擎要求人机验证");
}

} // namespace

Verdict classify(const Verdicts& verdicts, const AnswerSeen& answer)
{
    if (verdicts.blockedStatuses.contains(answer.status)) {
        return { VerdictKind::Blocked,
            answer.status == 429 ? QStringLiteral("被拦截：HTTP 429，请稍后再试") : verificationReason() };
    }
    // Hosts are not case-sensitive, and a verification path written in other case is still one.
    if (!answer.location.isEmpty()
        && containsAny(answer.location, verdicts.blockedLocations, Qt::CaseInsensitive))
        return { VerdictKind::Blocked, verificationReason() };
    if (containsAny(answer.text, verdicts.blockedPhrases, Qt::CaseSensitive))
        return { VerdictKind::Blocked, verificationReason() };
    // An empty text is a fetch that failed, which keeps its own reason; a short page is a shell.
    if (verdicts.blockedShorterThan && !answer.markerFound && !answer.text.isEmpty()
        && answer.text.size() < *verdicts.blockedShorterThan) {
        return { VerdictKind::Blocked, verificationReason() };
    }
    if (!answer.markerFound && containsAny(answer.text, verdicts.zeroPhrases, Qt::CaseSensitive))
        return { VerdictKind::Zero, {} };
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
    // A clock set back never makes the pause longer than a whole suspension.
    const qint64 left = std::min(kSuspensionMs, kSuspensionMs - found.value().msecsTo(now));
    if (left <= 0)
        return std::nullopt;
    return static_cast<int>((left + kMinuteMs - 1) / kMinuteMs);
}

QString EngineSuspensions::suspendedReason(int minutesLeft)
{
    return QStringLiteral("暂停查询：搜索引擎要求人机验证，%1 分钟后再试").arg(minutesLeft);
}

} // namespace marovia::lookups
