#pragma once
// What a page says beyond its count: that there are really no results (a verified zero), or
// that the engine sent a verification page or a refusal instead of results (blocked), which
// must never be read as 0.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace marovia::lookups {

// A lookup's optional verdict lists; empty lists never match.
struct Verdicts {
    QStringList zeroPhrases; // the page says there are no results
    QStringList blockedLocations; // a redirect whose Location contains one of these (host or path)
    QList<int> blockedStatuses; // such as 403 or 429
    QStringList blockedPhrases; // such as "百度安全验证" or "请输入验证码"
    std::optional<qsizetype> blockedShorterThan; // a page shorter than this with no result marker
};

// What the fetch saw of the final answer.
struct AnswerSeen {
    int status = 200;
    QString location; // of a redirect that was not followed, or the last followed one
    QString text; // the decoded page; empty when the fetch failed
    bool markerFound = false; // the scrape found its opening and closing literals
};

enum class VerdictKind {
    Count, // the scrape's value stands (or fails as the scrape says)
    Zero, // a real "0" with no failure mark
    Blocked, // fails with the reason; never a count
};

struct Verdict {
    VerdictKind kind = VerdictKind::Count;
    QString reason; // for Blocked: "被拦截：搜索引擎要求人机验证" or "被拦截：HTTP 429，请稍后再试"
};

Verdict classify(const Verdicts& verdicts, const AnswerSeen& answer);

// Engines that sent a verification page are left alone for a while within one batch.
class EngineSuspensions {
public:
    static constexpr int kSuspensionMinutes = 30;

    void block(const QString& engine, const QDateTime& now);
    // Whole minutes left, rounded up; none when the engine may be asked.
    std::optional<int> minutesLeft(const QString& engine, const QDateTime& now) const;
    // "暂停查询：搜索引擎要求人机验证，N 分钟后再试"
    static QString suspendedReason(int minutesLeft);

private:
    QHash<QString, QDateTime> blockedAt_;
};

} // namespace marovia::lookups
